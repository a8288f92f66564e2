/*
 * Exercises the header reader, the SHA-1 hex helper and VezudWebStream end to end. Fixture-built
 * streams are fed in chunks, decoding is finished with WaitAndUpdate, and the test then checks the
 * resulting files, ready levels, processed byte counts and error texts. Broken streams are made by
 * cutting the bytes or patching single bytes, at offsets found by first reading the real header.
 * The registration tests install a fresh PathNamePersistentManager for each test, so the files a
 * stream opens can be checked by name and seen to close with the stream. One test holds decoding
 * process-wide to watch the feeding limit.
 */
#include "PlatformDependent/CommonWebPlugin/WebStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "PlatformDependent/CommonWebPlugin/Sha1HexDigest.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamHeader.h"
#include "Runtime/Serialize/ByteBuilder.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Word.h"
#include "Testing/LogCapture.h"
#include "Testing/SerializeTestClasses.h"
#include "Testing/WebStreamFixtures.h"

using namespace WebStreamFixtures;

namespace
{
// Releases the creator's reference.
struct StreamHandle
{
    // The handle owns one reference; tests reach the stream through operator-> or, for fixtures
    // that take a reference, through this pointer.
    VezudWebStream* stream;
    explicit StreamHandle(const std::string& url = std::string(), int version = 0)
        : stream(new VezudWebStream(url, version))
    {
    }
    ~StreamHandle() { stream->Release(); }
    VezudWebStream* operator->() const { return stream; }
};

// One member is empty, so a zero-length entry goes through the directory and the stored data; the
// two larger ones span many chunks at the sizes the tests feed.
std::vector<WebStreamMember> SmallMembers()
{
    return {{"first.assets", Blob(150000, 1)}, {"second", Blob(70000, 2)}, {"empty", {}}, {"third", Blob(300, 3)}};
}

// A header for the table: signature, version 3, two levels, one before streaming.
ByteBuilder HeaderBytes(const char* signature, UInt32 version, UInt32 before, UInt32 count, UInt32 headerSize)
{
    ByteBuilder header(true);
    header.CString(signature)
        .U32(version)
        .CString("3.x.x")
        .CString("3.5.2f2")
        .U32(0)
        .U32(headerSize)
        .U32(before)
        .U32(count);
    // Level i is written as (100 + i, 200 + i), which is the pair the complete read expects back.
    for (UInt32 i = 0; i < count; ++i)
        header.U32(100 + i).U32(200 + i);
    // Version 2 and up write a complete file size of headerSize + 1000, which the cases compare
    // against; version 1 writes none, so the reader leaves it at 0.
    if (version >= 2)
        header.U32(headerSize + 1000);
    // The zero written for version 3 is the data header size field, which the reader reads and
    // drops.
    if (version >= 3)
        header.U32(0);
    return header;
}

// The byte count HeaderBytes writes: 9 for the signature and its zero, 4 for the version, 6 and 8
// for the two version texts with their zeros, 16 for the four U32s, 8 per level, then the
// version's tail. For version 3 with two levels that is 9 + 4 + 6 + 8 + 16 + 16 + 4 + 4 = 67.
UInt32 HeaderSizeOf(UInt32 version, UInt32 count)
{
    return 9 + 4 + 6 + 8 + 16 + 8 * count + (version >= 2 ? 4 : 0) + (version >= 3 ? 4 : 0);
}

// Reads only the first length bytes, and copies the header out whatever the result, so a failed
// read still shows what it had filled in.
int Read(const std::vector<UInt8>& bytes, size_t length, VezudWebStreamHeader* out = nullptr)
{
    VezudWebStreamHeader header;
    int result = VezudWebStreamHeader::Read(header, bytes.data(), bytes.data() + length);
    if (out != nullptr)
        *out = header;
    return result;
}
} // namespace

TEST(WebStreamHeader, AnswersCompleteNeedsMoreOrNever)
{
    std::vector<UInt8> full = HeaderBytes("VezudWeb", 3, 1, 2, HeaderSizeOf(3, 2)).Get();
    // The header size field equals the number of bytes written, so the length alone decides
    // between "more needed" and "complete".
    ASSERT_EQ(HeaderSizeOf(3, 2), full.size());
    // Cut anywhere before the last field's end: more bytes are needed.
    for (size_t length = 0; length < full.size(); ++length)
        EXPECT_EQ(1, Read(full, length)) << "cut at " << length;
    VezudWebStreamHeader header;
    ASSERT_EQ(0, Read(full, full.size(), &header));
    EXPECT_TRUE(header.compressed);
    EXPECT_EQ("3.5.2f2", header.engineVersion);
    EXPECT_EQ((std::vector<std::pair<UInt32, UInt32>>{{100, 200}, {101, 201}}), header.levels);

    struct Case
    {
        const char* name;
        std::vector<UInt8> bytes;
        int expected;
        UInt32 completeSize;
    };
    const UInt32 v1 = HeaderSizeOf(1, 2);
    // Each case changes one thing from a valid header. For "level table past the header size" the
    // field says 59, while the table and tail end at 43 + 16 + 8 = 67. For "stored data without a
    // size", version 1 leaves the complete size at 0, which is below the header size that a
    // VezudRaw stream needs.
    const Case cases[] = {
        {"version 1 has no size", HeaderBytes("VezudWeb", 1, 1, 2, v1).Get(), 0, 0},
        {"version 2", HeaderBytes("VezudWeb", 2, 1, 2, HeaderSizeOf(2, 2)).Get(), 0, HeaderSizeOf(2, 2) + 1000},
        {"version 3 skips one more", HeaderBytes("VezudRaw", 3, 2, 2, HeaderSizeOf(3, 2)).Get(), 0,
         HeaderSizeOf(3, 2) + 1000},
        {"wrong signature", HeaderBytes("VezudZip", 3, 1, 2, HeaderSizeOf(3, 2)).Get(), 2, 0},
        {"fewer levels than before streaming", HeaderBytes("VezudRaw", 3, 3, 2, HeaderSizeOf(3, 2)).Get(), 2, 0},
        {"level table past the header size", HeaderBytes("VezudWeb", 3, 1, 2, HeaderSizeOf(3, 2) - 8).Get(), 2, 0},
        {"stored data without a size", HeaderBytes("VezudRaw", 1, 1, 2, v1).Get(), 2, 0},
    };
    for (const Case& test : cases)
    {
        VezudWebStreamHeader read;
        EXPECT_EQ(test.expected, Read(test.bytes, test.bytes.size(), &read)) << test.name;
        // The complete size is only meaningful for headers that read.
        if (test.expected == 0)
        {
            EXPECT_EQ(test.completeSize, read.completeFileSize) << test.name;
        }
    }
    // No zero byte after eight letters, or a version text without end: never a web stream.
    std::vector<UInt8> noZero(40, 'V');
    // The signature scan looks at nine bytes and finds no zero; with more than eight bytes at hand
    // it answers invalid instead of waiting.
    EXPECT_EQ(2, Read(noZero, noZero.size()));
    ByteBuilder endless(true);
    // Thirteen bytes of signature and version, then 2000 bytes with no zero to end the player
    // version text.
    endless.CString("VezudWeb").U32(3).Bytes(std::vector<UInt8>(2000, 'x'));
    // All 2000 bytes are at hand, more than the 1024 limit, so the text can never end in time:
    // invalid.
    EXPECT_EQ(2, Read(endless.Get(), endless.Size()));
    // At 500 bytes only 487 follow the version, which is under the limit, so the text may still
    // end: more data needed.
    EXPECT_EQ(1, Read(endless.Get(), 500));

    // A level count of billions is refused from the header size, before anything is allocated.
    std::vector<UInt8> huge = HeaderBytes("VezudWeb", 3, 0, 0, 64).Get();
    // Offset 39 is the level count, after the signature, version, texts, reserved size, header
    // size and levels before streaming. Setting its first and last bytes gives 0xff0000ff, about
    // 4.28 billion; levels before streaming is 0, so the count check passes.
    huge[9 + 4 + 6 + 8 + 12 + 3] = 0xff;
    huge[9 + 4 + 6 + 8 + 12] = 0xff;
    // Padding to the declared 64 bytes gets past the header-size wait, so the level-table bound is
    // what refuses the header: 43 + 8 × count + 8 is far over 64.
    huge.resize(64, 0);
    EXPECT_EQ(2, Read(huge, huge.size()));
}

TEST(WebStream, Sha1HexDigestIsLowerCaseHex)
{
    // Both digests are 40 lower-case hex characters, for a three-byte input and an empty one.
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", Sha1HexDigest("abc", 3));
    EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", Sha1HexDigest("", 0));
}

TEST(WebStream, ChunkSizesGiveTheSameFiles)
{
    const std::vector<WebStreamMember> members = SmallMembers();
    for (bool compressed : {true, false})
    {
        // The split {2, 2} gives two levels of two members each, so two levels must be ready at
        // the end.
        std::vector<UInt8> bytes = Stream(members, compressed, {2, 2});
        ASSERT_FALSE(bytes.empty());
        // One byte, an odd 13, 16384, and everything at once: every split of the same bytes must
        // give the same files.
        for (size_t chunk : {size_t(1), size_t(13), size_t(16384), bytes.size()})
        {
            SCOPED_TRACE(Format("%s, chunks of %zu", compressed ? "compressed" : "raw", chunk));
            StreamHandle stream;
            FeedInChunks(*stream.stream, bytes, chunk);
            // Runs decoding to its end before anything is checked.
            stream->WaitAndUpdate();
            ASSERT_EQ("", stream->GetError());
            EXPECT_TRUE(stream->IsFinished());
            EXPECT_TRUE(stream->IsPlayable());
            EXPECT_EQ(2, stream->GetReadyLevels());
            EXPECT_EQ(bytes.size(), stream->GetProcessedBytes());
            FileStream* files = stream->GetFileStream();
            ASSERT_NE(nullptr, files);
            // The file stream's type follows the signature: compressed memory for VezudWeb,
            // uncompressed memory for VezudRaw.
            EXPECT_EQ(compressed ? FileStream::kCompressedMemory : FileStream::kUncompressedMemory, files->GetType());
            ASSERT_EQ(members.size(), files->GetFiles().size());
            for (size_t i = 0; i < members.size(); ++i)
            {
                EXPECT_EQ(members[i].name, files->GetFiles()[i].name);
                EXPECT_TRUE(EntryBytes(files->GetFiles()[i]) == members[i].bytes) << members[i].name;
            }
        }
    }
}

TEST(WebStream, BrokenStreamsFailWithTheirMessage)
{
    const std::vector<WebStreamMember> members = SmallMembers();
    // The split {4} puts all four members into one level.
    std::vector<UInt8> compressed = Stream(members, true, {4});
    std::vector<UInt8> raw = Stream(members, false, {4});
    VezudWebStreamHeader header;
    ASSERT_EQ(0, VezudWebStreamHeader::Read(header, compressed.data(), compressed.data() + compressed.size()));
    // The header size is where the data after the header starts; the compressed cases patch bytes
    // at offsets from it.
    const size_t lzma = header.headerSize;

    // The header plus 12 bytes of data: one byte short of the 13 that the expected message says
    // the LZMA header needs.
    std::vector<UInt8> shortLzma(compressed.begin(), compressed.begin() + lzma + 12);
    std::vector<UInt8> badProperties = compressed;
    // This becomes the first LZMA header byte; the message shows it as e1, followed by the next
    // four bytes in hex.
    badProperties[lzma] = 225;
    std::vector<UInt8> overCap = compressed; // decoded length 3 GiB
    overCap[lzma + 8] = 0xc0;
    std::vector<UInt8> badSignature = compressed;
    // Index 5 lies inside the eight-letter signature.
    badSignature[5] = 'Z';
    // The first entry's size reaches past the decoded length.
    std::vector<UInt8> pastEnd = raw;
    ASSERT_EQ(0, VezudWebStreamHeader::Read(header, raw.data(), raw.data() + raw.size()));
    // After the header come a 4-byte field, the first name with its zero, another 4-byte field,
    // and then the first entry's size field.
    size_t sizeField = header.headerSize + 4 + members[0].name.size() + 1 + 4;
    // Setting the size field's first byte to 0x7f makes the size far larger than the stored data.
    pastEnd[sizeField] = 0x7f;

    struct Case
    {
        const char* name;
        std::vector<UInt8> bytes;
        std::string error;
    };
    // "only the header" ends just after the header and fails on length, while "half a header" ends
    // inside it and fails on parsing; once a stream has ended it cannot wait for more bytes.
    const Case cases[] = {
        {"cut short", std::vector<UInt8>(compressed.begin(), compressed.end() - 100), "Bad file length."},
        {"raw cut short", std::vector<UInt8>(raw.begin(), raw.end() - 1), "Bad file length."},
        {"only the header", std::vector<UInt8>(compressed.begin(), compressed.begin() + lzma), "Bad file length."},
        {"half a header", std::vector<UInt8>(compressed.begin(), compressed.begin() + 20),
         "Invalid Vezud Web File (Can't parse header)."},
        {"wrong signature", badSignature, "Invalid Vezud Web File (Can't parse header)."},
        {"12-byte first piece", shortLzma, "Invalid Vezud Web File (LZMA header to short, got 12, needed 13)."},
        {"refused properties", badProperties,
         Format("Invalid Vezud Web File (Couldn't Decode LZMA Header, Error 4, props: e1%02x%02x%02x%02x)",
                compressed[lzma + 1], compressed[lzma + 2], compressed[lzma + 3], compressed[lzma + 4])},
        {"decoded length over the limit", overCap, "Invalid Vezud Web File (Can't parse header)."},
        {"entry past the end", pastEnd, "Invalid Vezud Web File (Can't read Directory)."},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        StreamHandle stream;
        // Every case is fed in 5000-byte chunks and must fail with no level ready.
        FeedInChunks(*stream.stream, test.bytes, 5000);
        stream->WaitAndUpdate();
        EXPECT_TRUE(stream->IsFailed());
        EXPECT_EQ(test.error, stream->GetError());
        EXPECT_EQ(0, stream->GetReadyLevels());
    }
}

TEST(WebStream, DirectoryNotStoredYetLeavesTheErrorEmpty)
{
    // Only the stored data is fed, straight into an UncompressedFileStream with no web stream
    // header.
    std::vector<UInt8> data = BuildWebStreamData(SmallMembers());
    UncompressedFileStream files;
    files.SetExpectedLength(data.size());
    // 20 bytes hold no complete directory.
    files.ProcessData(data.data(), 20);
    size_t valid = 0;
    const UInt8* first = files.GetFirstBlock(&valid);
    EXPECT_EQ(20u, valid);
    // With true, a directory that is not yet stored only returns false and leaves no error; with
    // false, the same bytes are an error.
    EXPECT_FALSE(files.ReadDirectory(first, valid, true));
    EXPECT_EQ("", files.GetError());
    EXPECT_FALSE(files.ReadDirectory(first, valid, false));
    EXPECT_EQ("Invalid Vezud Web File (Can't read Directory).", files.GetError());

    // Entries whose bytes are not all stored yet are left out; the excess past the length is dropped.
    UncompressedFileStream partial;
    partial.SetExpectedLength(data.size());
    // 160000 bytes cover the first member but not the second.
    partial.ProcessData(data.data(), 160000);
    first = partial.GetFirstBlock(&valid);
    ASSERT_TRUE(partial.ReadDirectory(first, valid, true));
    ASSERT_EQ(1u, partial.GetFiles().size());
    EXPECT_EQ("first.assets", partial.GetFiles()[0].name);
    LogCapture log;
    partial.ProcessData(data.data() + 160000, data.size() - 160000);
    std::vector<UInt8> extra(10, 0xee);
    // Ten bytes past the expected length are logged and dropped, so the last entry's bytes still
    // match.
    partial.ProcessData(extra.data(), extra.size());
    EXPECT_TRUE(log.Contains(Format("Processing more than expected, %zu < %zu", data.size() + 10, data.size())));
    first = partial.GetFirstBlock(&valid);
    ASSERT_TRUE(partial.ReadDirectory(first, valid, true));
    ASSERT_EQ(4u, partial.GetFiles().size());
    EXPECT_TRUE(EntryBytes(partial.GetFiles()[3]) == SmallMembers()[3].bytes);
}

class WebStreamRegistrationTest : public ::testing::Test
{
protected:
    // Each test gets its own manager, and TearDown restores the previous one.
    void SetUp() override
    {
        RegisterSerializeTestClasses();
        m_Previous = PersistentManagerInstance();
        m_Manager = new PathNamePersistentManager();
        SetPersistentManagerInstance(m_Manager);
    }
    void TearDown() override
    {
        // Destroys the objects at every even instance ID up to the highest one the remapper handed
        // out, before the old manager is swapped back and this one is deleted.
        SInt32 highest = m_Manager->GetRemapper().GetHighestID();
        for (SInt32 id = 2; id <= highest; id += 2)
            Object::DestroyLocked(InstanceIDToObject(id));
        SetPersistentManagerInstance(m_Previous);
        delete m_Manager;
    }

    // A serialized file with one object at path ID 1; its first integer is what the loaded
    // TestAwakeObject later shows as m_Value.
    static std::vector<UInt8> SerializedFile(SInt32 value)
    {
        SerializedFileWriter builder;
        ByteBuilder object;
        object.S32(value).S32(0).S32(0).S32(0).S32(0);
        builder.AddObject(1, 219, object.Get());
        return builder.Build();
    }

    PersistentManager* m_Previous = nullptr;
    PathNamePersistentManager* m_Manager = nullptr;
};

TEST_F(WebStreamRegistrationTest, LevelsArePublishedOneByOneAndOpened)
{
    // Level 0: a file and padding; level 1: another file and padding.
    std::vector<WebStreamMember> members = {{"bundle-a", SerializedFile(5)},
                                            {"padding-a", Blob(400000, 4)},
                                            {"bundle-b", SerializedFile(6)},
                                            {"padding-b", Blob(400000, 5)}};
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "compressed" : "raw");
        std::vector<UInt8> bytes = Stream(members, compressed, {2, 2});
        VezudWebStreamHeader header;
        ASSERT_EQ(0, VezudWebStreamHeader::Read(header, bytes.data(), bytes.data() + bytes.size()));
        {
            StreamHandle stream;
            stream->SetRegisterFiles(true);
            // Whole buffers past the first level's stored end.
            size_t firstPart = (header.levels[0].first / VezudWebStream::kBufferSize + 1) * VezudWebStream::kBufferSize;
            ASSERT_LT(firstPart, bytes.size());
            stream->FeedData(bytes.data(), firstPart, false);
            // Polls up to 400 times, 5 ms apart (about two seconds), for the first level to be
            // published.
            for (int i = 0; i < 400 && stream->GetReadyLevels() == 0; ++i)
            {
                UpdateAllWebStreams();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_EQ(1, stream->GetReadyLevels());
            EXPECT_TRUE(stream->IsPlayable());
            // Only the first level's file is open; the second level's bytes have not all arrived
            // yet.
            EXPECT_TRUE(m_Manager->IsStreamLoaded("bundle-a"));
            EXPECT_FALSE(m_Manager->IsStreamLoaded("bundle-b"));

            // The remaining bytes are passed with true, which marks the end of the download.
            stream->FeedData(bytes.data() + firstPart, bytes.size() - firstPart, true);
            stream->WaitAndUpdate();
            EXPECT_EQ(2, stream->GetReadyLevels());
            // A finished stream no longer counts as live, even though the handle still holds it.
            EXPECT_EQ(0u, GetLiveWebStreamCount());
            TestAwakeObject* object = dynamic_cast<TestAwakeObject*>(
                m_Manager->LoadObject(m_Manager->InstanceIDForPathAndPathID("bundle-b", 1)));
            ASSERT_NE(nullptr, object);
            EXPECT_EQ(6, object->m_Value);
            Object::DestroyLocked(object);
        }
        // The stream's files close with it.
        EXPECT_FALSE(m_Manager->IsStreamLoaded("bundle-a"));
        EXPECT_FALSE(m_Manager->IsStreamLoaded("bundle-b"));
    }
}

TEST_F(WebStreamRegistrationTest, NamesOfTheBuiltDataAreNeverOpened)
{
    std::vector<WebStreamMember> members = {{"level3", SerializedFile(1)},
                                            {"sharedassets0.assets", SerializedFile(2)},
                                            {"MainData", SerializedFile(3)},
                                            {"library/vezud default resources", SerializedFile(4)},
                                            {"Level2Bundle", SerializedFile(5)}};
    // All five members go into one level.
    std::vector<UInt8> bytes = Stream(members, false, {5});
    LogCapture log;
    StreamHandle stream;
    stream->SetRegisterFiles(true);
    FeedInChunks(*stream.stream, bytes, bytes.size());
    stream->WaitAndUpdate();
    // Only Level2Bundle is opened; the other four names match files of the player's data and are
    // refused, with a log line for each.
    EXPECT_EQ(1, stream->GetReadyLevels());
    EXPECT_TRUE(m_Manager->IsStreamLoaded("Level2Bundle"));
    for (const char* name : {"level3", "sharedassets0.assets", "MainData", "library/vezud default resources"})
    {
        EXPECT_FALSE(m_Manager->IsStreamLoaded(name)) << name;
        EXPECT_TRUE(log.Contains(Format("The web stream file '%s' has the name of a file of the player's data", name)))
            << name;
    }
}

TEST_F(WebStreamRegistrationTest, TheBuiltContentStreamOpensItsLevel)
{
    std::string bytes;
    // A stream produced by the build, read from the build data directory.
    ASSERT_TRUE(ReadFileIntoString(bytes, VEZUD_BUILD_DATA "/Raw/Level2Stream.vezud"));
    StreamHandle stream;
    stream->SetRegisterFiles(true);
    FeedInChunks(*stream.stream, std::vector<UInt8>(bytes.begin(), bytes.end()), 16384);
    stream->WaitAndUpdate();
    ASSERT_EQ("", stream->GetError());
    EXPECT_TRUE(stream->GetHeader().compressed);
    EXPECT_EQ(1, stream->GetReadyLevels());
    EXPECT_TRUE(m_Manager->IsStreamLoaded("DownloadedLevel2"));
    EXPECT_EQ(bytes.size(), stream->GetProcessedBytes());
}

TEST(WebStream, FeedingHoldsAtMostNineBuffersAndThePoolFour)
{
    // One member twenty buffers long in one level, so feeding produces far more buffers than the
    // limit allows.
    std::vector<UInt8> bytes = Stream({{"big", Blob(20 * VezudWebStream::kBufferSize, 7)}}, false, {1});
    StreamHandle stream;
    // The hold is process-wide; it must be lifted before join, or the feeder stays blocked and
    // join never returns.
    VezudWebStream::SetDecodingHeldForTests(true);
    // FeedData runs on its own thread because it blocks once the outstanding-buffer limit is
    // reached.
    std::thread feeder([&] { stream->FeedData(bytes.data(), bytes.size(), true); });
    for (int i = 0; i < 400 && stream->GetOutstandingBuffers() < VezudWebStream::kMaxOutstandingBuffers; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // After the limit is seen, waits 120 ms more to show that the count does not grow past it.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(9, stream->GetOutstandingBuffers());
    // The feeder is still blocked, so the last bytes have not been handed over yet.
    EXPECT_FALSE(stream->IsDownloadComplete());
    VezudWebStream::SetDecodingHeldForTests(false);
    feeder.join();
    stream->WaitAndUpdate();
    EXPECT_EQ("", stream->GetError());
    EXPECT_EQ(1, stream->GetReadyLevels());
    // The peak stays at the limit, and once decoding is done no buffer is outstanding.
    EXPECT_EQ(9, stream->GetMostOutstandingBuffers());
    EXPECT_EQ(0, stream->GetOutstandingBuffers());
    // The pool keeps at most four spare buffers after the run.
    EXPECT_LE(VezudWebStream::GetPooledBufferCount(), 4u);
}
