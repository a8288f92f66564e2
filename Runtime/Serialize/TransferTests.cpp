/*
 * Tests the binary read and write transfers, the cached block reader and writer, and the file
 * block cache. It also covers reference encoding and remapping, type tree building, the rename
 * registry and resource images. WriteValue and ReadValue push a single field named "value" through
 * a memory buffer, so byte counts and layouts can be checked exactly. The value types here repeat
 * the engine's math layouts. The test classes used by the object tests come from the shared test
 * header, and the fixture registers them.
 */
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string>
#include <unistd.h>

#include "Runtime/Serialize/FileCache.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/Word.h"

#include "Testing/LogCapture.h"
#include "Testing/SerializeTestClasses.h"
#include "Testing/TemporaryFolder.h"

namespace
{
// Value types with the layouts and transfers the engine's math types use.
struct Vector3f
{
    // This declaration makes the type tree flag the Vector3f node as an animation channel. Its
    // floats inherit that flag, as the FixedValueTypes dump shows.
    DECLARE_SERIALIZE_ANIMATION_CHANNEL(Vector3f)
    float x = 0, y = 0, z = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
    }
    bool operator==(const Vector3f&) const = default;
};

struct Rectf
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(Rectf)
    float x = 0, y = 0, width = 0, height = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version appears as " v2" on the Rectf node in the dumped tree.
        transfer.SetVersion(2);
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(width);
        TRANSFER(height);
    }
    bool operator==(const Rectf&) const = default;
};

struct AABB
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(AABB)
    Vector3f m_Center, m_Extent;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Center);
        TRANSFER(m_Extent);
    }
    bool operator==(const AABB&) const = default;
};

struct Matrix4x4f
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(Matrix4x4f)
    float m_Data[16] = {};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Elements are stored column by column at row + 4 * column but visited row by row. So the
        // second value written is m_Data[4], named e01.
        static const char* const names[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                              "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(m_Data[row + 4 * column], names[row * 4 + column]);
    }
};

// The 4-byte colour: one UInt32 "rgba", version 2.
struct ColorRGBA32
{
    // The traits are given by hand here rather than through a declaration macro. Their type string
    // is "ColorRGBA", not the struct name.
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool IsAnimationChannel() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    UInt8 r = 0, g = 0, b = 0, a = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // The channels pack low byte first, so {1, 2, 3, 4} becomes 0x04030201 and writes 4 bytes.
        UInt32 rgba = UInt32(r) | UInt32(g) << 8 | UInt32(b) << 16 | UInt32(a) << 24;
        transfer.Transfer(rgba, "rgba", kHideInEditorMask);
        // Only reading needs to unpack. Writing and tree building just use the packed word built
        // above.
        if (transfer.IsReading())
        {
            r = UInt8(rgba);
            g = UInt8(rgba >> 8);
            b = UInt8(rgba >> 16);
            a = UInt8(rgba >> 24);
        }
    }
    bool operator==(const ColorRGBA32&) const = default;
};

// Built on the stack: not registered.
class SerializeTestObject : public Object
{
    typedef Object Super;

public:
    static const char* GetClassStringStatic() { return "SerializeTestObject"; }

    DECLARE_OBJECT_SERIALIZE()
public:
    SerializeTestObject(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    float m_Float = 0;
    int m_Int = 0;
    bool m_Bool = false;
};

template <class TransferFunction> void SerializeTestObject::Transfer(TransferFunction& transfer)
{
    // The expected tree in ObjectTreesOffsetsAndExcludedIndices has just these three children, so
    // Super adds no nodes there.
    Super::Transfer(transfer);
    TRANSFER(m_Float);
    TRANSFER(m_Int);
    TRANSFER(m_Bool);
}
IMPLEMENT_OBJECT_SERIALIZE(SerializeTestObject)

// Runs one visitor over a single field through a memory buffer.
template <class T> SerializeBuffer WriteValue(T& value, TransferInstructionFlags flags = 0)
{
    SerializeBuffer buffer;
    MemoryCacheWriter sink(buffer);
    BinaryWriteTransfer transfer(flags);
    transfer.SetWriter(sink);
    transfer.Transfer(value, "value");
    transfer.CompleteWriting();
    return buffer;
}

// Returns EndReading's result, which the tests compare with the number of bytes the value took.
template <class T> size_t ReadValue(const SerializeBuffer& buffer, T& value, TransferInstructionFlags flags = 0)
{
    MemoryCacheReader source(buffer);
    BinaryReadTransfer transfer(flags);
    transfer.GetCachedReader().InitRead(source, 0, buffer.size());
    transfer.Transfer(value, "value");
    return transfer.GetCachedReader().EndReading();
}

// The check covers the written length, the consumed length and equality with a default-built value
// after reading.
template <class T> void ExpectRoundTrip(T value, size_t expectedBytes)
{
    SerializeBuffer bytes = WriteValue(value);
    EXPECT_EQ(bytes.size(), expectedBytes);
    T back{};
    EXPECT_EQ(ReadValue(bytes, back), expectedBytes);
    EXPECT_TRUE(back == value);
}
} // namespace

// Strings and arrays are a 4-byte count, then their data, padded to 4: "hello" takes 4 + 5 + 3 =
// 12. The string vector takes 4 + (4+1+3) + 4 + (4+4) = 24. The nested byte vector takes 4 +
// (4+3+1) + 4 = 16.
TEST(BinaryTransfer, BasicAndFixedValueTypesRoundTrip)
{
    ExpectRoundTrip<float>(-1.5f, 4);
    ExpectRoundTrip<double>(1e300, 8);
    ExpectRoundTrip<int>(-123456789, 4);
    ExpectRoundTrip<UInt32>(0xDEADBEEFu, 4);
    ExpectRoundTrip<SInt16>(-30000, 2);
    ExpectRoundTrip<UInt16>(65000, 2);
    ExpectRoundTrip<UInt8>(200, 1);
    ExpectRoundTrip<char>('q', 1);
    ExpectRoundTrip<bool>(true, 1);
    ExpectRoundTrip<SInt64>(-(SInt64(1) << 40), 8);
    ExpectRoundTrip(Vector3f{1, 2, 3}, 12);
    ExpectRoundTrip(Rectf{1, 2, 3, 4}, 16);
    ExpectRoundTrip(AABB{{1, 2, 3}, {4, 5, 6}}, 24);
    ExpectRoundTrip(ColorRGBA32{1, 2, 3, 4}, 4);
    GUID guid;
    guid.data[0] = 1;
    guid.data[3] = 0xFFFFFFFF;
    ExpectRoundTrip(guid, 16);
    ExpectRoundTrip(std::string("hello"), 12);
    ExpectRoundTrip(std::vector<int>{1, -2, 3}, 16);
    ExpectRoundTrip(std::vector<std::string>{"a", "", "abcd"}, 4 + 8 + 4 + 8);
    ExpectRoundTrip(std::vector<std::vector<UInt8>>{{1, 2, 3}, {}}, 4 + 8 + 4);
}

namespace
{
class TransferObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterSerializeTestClasses(); }
};
} // namespace

TEST_F(TransferObjectTest, MixedObjectRoundTripsWithRawInstanceIDs)
{
    TestMixedObject* source = ProduceObject<TestMixedObject>();
    source->m_Count = 7;
    source->m_Speed = 2.5f;
    source->m_Mask = 0xF0F0F0F0u;
    source->m_Weight = -1;
    source->m_Small = -3;
    source->m_Byte = 9;
    source->m_Enabled = true;
    source->m_Layer = 31;
    source->m_Time = 0.125;
    source->m_Name = "abcde";
    source->m_Values = {1, 2, 3};
    // A negative raw instance ID survives because no serialized-file flag is set, so no file-pair
    // conversion happens.
    source->m_Target = PPtr<Object>(-4242);
    SerializeBuffer bytes;
    WriteObjectToBuffer(*source, bytes);
    // 4+4+4+4 + 2+1+1 + 4 + 8 + (4+5+3) + (4+12) + 8
    EXPECT_EQ(bytes.size(), 68u);

    TestMixedObject* copy = ProduceObject<TestMixedObject>();
    EXPECT_TRUE(ReadObjectFromBuffer(*copy, bytes.data(), bytes.size()));
    EXPECT_EQ(copy->m_Count, 7);
    EXPECT_EQ(copy->m_Speed, 2.5f);
    EXPECT_EQ(copy->m_Mask, 0xF0F0F0F0u);
    EXPECT_EQ(copy->m_Small, -3);
    EXPECT_EQ(copy->m_Byte, 9);
    EXPECT_TRUE(copy->m_Enabled);
    EXPECT_EQ(copy->m_Layer, 31);
    EXPECT_EQ(copy->m_Time, 0.125);
    EXPECT_EQ(copy->m_Name, "abcde");
    EXPECT_EQ(copy->m_Values, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(copy->m_Target.GetInstanceID(), -4242);
    Object::DestroyLocked(source);
    Object::DestroyLocked(copy);
}

// ---- layout edge cases -----------------------------------------------------------------------

namespace
{
struct Bools
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(Bools)
    int count = 1;
    bool a = true, b = false;
    // count decides how many "flag" fields are written: the first is a, any later one is b.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        for (int i = 0; i < count; ++i)
            transfer.Transfer(i == 0 ? a : b, "flag");
        transfer.Align();
    }
};
} // namespace

// An empty string is just its zero count, with no padding. One or two bools both pad out to 4
// bytes, because Align follows them.
TEST(BinaryTransfer, StringsAndByteRunsAreAligned)
{
    std::string empty;
    EXPECT_EQ(WriteValue(empty), (SerializeBuffer{0, 0, 0, 0}));
    std::string five = "abcde";
    EXPECT_EQ(WriteValue(five), (SerializeBuffer{5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}));
    Bools one;
    EXPECT_EQ(WriteValue(one), (SerializeBuffer{1, 0, 0, 0}));
    Bools two;
    two.count = 2;
    EXPECT_EQ(WriteValue(two), (SerializeBuffer{1, 0, 0, 0}));
    std::vector<UInt8> bytes = {9};
    EXPECT_EQ(WriteValue(bytes), (SerializeBuffer{1, 0, 0, 0, 9, 0, 0, 0}));
}

TEST(BinaryTransfer, MatrixIsWrittenRowByRow)
{
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = float(i); // element (row R, column C) at R + 4C
    SerializeBuffer bytes = WriteValue(matrix);
    ASSERT_EQ(bytes.size(), 64u);
    float written[16];
    std::memcpy(written, bytes.data(), 64);
    EXPECT_EQ(written[1], 4.0f); // e01: row 0, column 1
    EXPECT_EQ(written[4], 1.0f); // e10
    Matrix4x4f back;
    ReadValue(bytes, back);
    EXPECT_EQ(std::memcmp(back.m_Data, matrix.m_Data, 64), 0);
}

// With lead from 248 to 256 the word starts inside the first block, then across its end, then at
// the next block. The double that follows shifts through the same range. A lock count of 0 shows
// that every block locked during reading was released.
TEST(BinaryTransfer, ValuesStraddlingWriterBlocksRoundTrip)
{
    // Every offset of a 4- and an 8-byte value around the 256-byte block boundary.
    for (int lead = 248; lead <= 256; ++lead)
    {
        std::vector<UInt8> prefix(size_t(lead), 0xAA);
        SerializeBuffer buffer;
        MemoryCacheWriter sink(buffer);
        BinaryWriteTransfer writer;
        writer.SetWriter(sink);
        writer.GetCachedWriter().Write(prefix.data(), prefix.size());
        UInt32 word = 0x01020304;
        double number = -2.25;
        writer.Transfer(word, "word");
        writer.Transfer(number, "number");
        writer.CompleteWriting();
        ASSERT_EQ(buffer.size(), size_t(lead) + 12);

        MemoryCacheReader source(buffer);
        BinaryReadTransfer reader;
        reader.GetCachedReader().InitRead(source, 0, buffer.size());
        reader.GetCachedReader().Skip(size_t(lead));
        UInt32 wordBack = 0;
        double numberBack = 0;
        reader.Transfer(wordBack, "word");
        reader.Transfer(numberBack, "number");
        EXPECT_EQ(reader.GetCachedReader().EndReading(), buffer.size());
        EXPECT_EQ(wordBack, word) << lead;
        EXPECT_EQ(numberBack, number) << lead;
        EXPECT_EQ(source.GetLockCount(), 0);
    }
}

// The byte pattern i * 7 makes any misplaced block show up in the comparison. Start 3 is
// unaligned, and 256 and 300 begin past the first block.
TEST(CachedReader, LargeReadsCrossBlocksDirectly)
{
    SerializeBuffer data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = UInt8(i * 7);
    MemoryCacheReader source(data);
    for (size_t start : {0u, 3u, 256u, 300u})
    {
        CachedReader reader;
        reader.InitRead(source, 0, data.size());
        reader.SetPosition(start);
        std::vector<UInt8> out(4000);
        reader.ReadDirect(out.data(), out.size());
        EXPECT_EQ(reader.GetPosition(), start + 4000);
        EXPECT_EQ(std::memcmp(out.data(), data.data() + start, out.size()), 0) << start;
        EXPECT_FALSE(reader.HasError());
        reader.EndReading();
    }
}

// Reading 4 bytes at 22 runs past the range end at 24. The value becomes 0, the reader is marked,
// and the report is logged exactly once. Later reads inside the range at 8 still deliver zeros and
// log nothing more: the error state persists.
TEST(CachedReader, OutOfRangeReadReportsOnceAndDeliversZeros)
{
    SerializeBuffer data(64, 0x11);
    MemoryCacheReader source(data);
    LogCapture log;
    CachedReader reader;
    reader.InitRead(source, 8, 16); // range [8, 24) inside a longer source
    reader.SetPosition(22);
    UInt32 value = 0xFFFFFFFF;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.HasError());
    std::string text = log.Take();
    const std::string report =
        "The file 'MemoryStream' is corrupted! Remove it and launch vezud again!\n[Position "
        "out of bounds!]\n \n(Filename: Runtime/Serialize/TransferFunctions/CacheWrap.cpp Line: ";
    EXPECT_EQ(text.find(report), 0u) << text;
    EXPECT_EQ(text.find(report, 1), std::string::npos) << text;
    reader.SetPosition(8);
    UInt16 small = 1;
    reader.Read(small);
    UInt8 bytes[3] = {1, 1, 1};
    reader.ReadDirect(bytes, 3);
    EXPECT_EQ(small, 0);
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2], 0);
    reader.EndReading();
    EXPECT_EQ(log.Text(), "");
}

// Align moves from 3 to 4. Typeless data with a null pointer only advances. A size of 0 leaves the
// position at 5 without aligning, while a size of 2 goes to 7 and then aligns to 8.
TEST(CachedReader, AlignAndTypelessData)
{
    SerializeBuffer data(16, 1);
    MemoryCacheReader source(data);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(source, 0, data.size());
    UInt8 three[3];
    transfer.ReadDirect(three, 3);
    transfer.Align();
    EXPECT_EQ(transfer.GetCachedReader().GetPosition(), 4u);
    transfer.ReadDirect(three, 1);
    transfer.TransferTypelessData(0, nullptr);
    EXPECT_EQ(transfer.GetCachedReader().GetPosition(), 5u);
    transfer.TransferTypelessData(2, nullptr);
    EXPECT_EQ(transfer.GetCachedReader().GetPosition(), 8u);
    transfer.GetCachedReader().EndReading();
}

// Bytes other than 0 and 1 read as true: a bool never holds another value.
TEST(BinaryTransfer, StoredBoolBytesReadAsFalseOrTrue)
{
    SerializeBuffer data = {0, 1, 33, 255};
    MemoryCacheReader source(data);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(source, 0, data.size());
    for (bool expected : {false, true, true, true})
    {
        // Starting from the opposite value forces the read to overwrite it.
        bool value = !expected;
        transfer.Transfer(value, "value");
        UInt8 byte = 0;
        // The raw byte is inspected because comparing as bool would hide a stored byte other than
        // 0 or 1.
        std::memcpy(&byte, &value, 1);
        EXPECT_EQ(byte, expected ? 1 : 0);
    }
    transfer.GetCachedReader().EndReading();
}

TEST(CachedWriter, OutputIsExactlyTheWrittenLength)
{
    // The lengths sit around the 256-byte block size, and 0 checks that an empty write still
    // completes.
    for (size_t length : {0u, 1u, 255u, 256u, 257u, 1000u})
    {
        SerializeBuffer buffer;
        MemoryCacheWriter sink(buffer);
        CachedWriter writer;
        writer.InitWrite(sink);
        std::vector<UInt8> bytes(length, 5);
        writer.Write(bytes.data(), bytes.size());
        EXPECT_TRUE(writer.CompleteWriting());
        EXPECT_EQ(buffer.size(), length);
        EXPECT_EQ(std::vector<UInt8>(buffer.begin(), buffer.end()), bytes);
    }
}

TEST(BinaryTransfer, SizesFromDataAreBoundedBeforeAllocation)
{
    struct Case
    {
        const char* name;
        SInt32 count;
    };
    // The 8 bytes after the count hold two ints, so -1, a huge count and 3 ints (12 bytes) must
    // all be rejected. The vector is emptied rather than left with its old five values.
    for (Case c : {Case{"negative", -1}, Case{"huge", 0x7FFFFFFF}, Case{"one more than the bytes", 3}})
    {
        SCOPED_TRACE(c.name);
        // A count, then 8 bytes: room for two ints.
        SerializeBuffer bytes(12, 0);
        std::memcpy(bytes.data(), &c.count, 4);
        LogCapture log;
        std::vector<int> values = {1, 2, 3, 4, 5};
        ReadValue(bytes, values);
        EXPECT_TRUE(values.empty());
        EXPECT_TRUE(log.Contains("is corrupted! Remove it and launch vezud again!"));
        // A string of count 3 needs only 3 bytes, so only the other two counts are checked against
        // strings.
        if (c.count != 3) // three chars fit in the eight bytes
        {
            std::string text = "old";
            ReadValue(bytes, text);
            EXPECT_EQ(text, "");
            EXPECT_TRUE(log.Contains("is corrupted!"));
        }
        // Composite elements are bounded by their smallest binary size (a string, an int, a reference).
        std::vector<TestEntry> entries(2);
        ReadValue(bytes, entries);
        EXPECT_TRUE(entries.empty());
        EXPECT_TRUE(log.Contains("is corrupted!"));
    }
    // A string count of 4, an int of 4 and a reference of 8 give 16. A count of 3 entries would
    // need 48 bytes against the 8 left.
    EXPECT_EQ(MinimumSerializedSize<TestEntry>(), 16u);
}

TEST(FileCacherRead, StraddlingReadsAndLeastRecentlyUsedEviction)
{
    const TemporaryFolder folder("vezud-file-cacher");
    const std::string path = folder.File("data");
    int descriptor = open(path.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    std::vector<UInt8> data(100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = UInt8(i);
    ASSERT_EQ(write(descriptor, data.data(), data.size()), 100);
    close(descriptor);
    {
        // 16-byte blocks with room for two, so block n covers bytes 16n to 16n + 15.
        FileCacherRead cache(path, 16, 2);
        EXPECT_EQ(cache.GetFileLength(), 100u);
        CachedReader reader;
        reader.InitRead(cache, 0, 100);
        reader.SetPosition(14);
        UInt32 value;
        reader.Read(value); // bytes 14..17 across blocks 0 and 1
        // The read is little-endian bytes 14, 15, 16 and 17, so the value is 0x11100F0E.
        EXPECT_EQ(value, 0x11100F0Eu);
        EXPECT_TRUE(cache.IsBlockCached(0));
        EXPECT_TRUE(cache.IsBlockCached(1));
        // Moving to position 40 loads block 2 and drops block 0, which was used before block 1.
        reader.SetPosition(40); // block 2: block 0 was used least recently
        EXPECT_FALSE(cache.IsBlockCached(0));
        EXPECT_TRUE(cache.IsBlockCached(1));
        EXPECT_TRUE(cache.IsBlockCached(2));
        EXPECT_EQ(cache.GetCachedBlockCount(), 2u);
        reader.SetPosition(96);
        reader.Read(value);
        // Block 6 is cut short by the end of the file; bytes 96 to 99 give 0x63626160.
        EXPECT_EQ(value, 0x63626160u);
        EXPECT_EQ(reader.EndReading(), 100u);
        std::vector<UInt8> all(100);
        EXPECT_TRUE(cache.DirectRead(all.data(), 0, 100));
        EXPECT_EQ(all, data);
    }
}

// ---- references ------------------------------------------------------------------------------

namespace
{
// This manager registers itself as the global instance for its whole lifetime, so it must outlive
// the transfers that use it.
class PairPersistentManager : public PersistentManager
{
public:
    PairPersistentManager() { SetPersistentManagerInstance(this); }
    ~PairPersistentManager() override { SetPersistentManagerInstance(nullptr); }
    SInt32 LocalFileReferenceToInstanceID(const LocalSerializedObjectIdentifier& identifier) override
    {
        // Maps file index F and local ID L to F * 1000 + 2L. The inverse below turns 2014 into
        // file 2, local 7.
        return identifier.localSerializedFileIndex * 1000 + identifier.localIdentifierInFile * 2;
    }
    void InstanceIDToLocalFileReference(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier) override
    {
        identifier.localSerializedFileIndex = instanceID / 1000;
        identifier.localIdentifierInFile = (instanceID % 1000) / 2;
    }
};
} // namespace

// With the serialized-file flag, a reference is written as the pair (2, 7) and read back to 2014.
// Without it, the raw ID goes in the first word with 0 after, for any sign or size of ID.
TEST_F(TransferObjectTest, ReferencesAsFilePairsOrRawInstanceIDs)
{
    PairPersistentManager manager;
    PPtr<Object> reference(2014);
    SerializeBuffer pair = WriteValue(reference, kReadWriteFromSerializedFile);
    SInt32 words[2];
    std::memcpy(words, pair.data(), 8);
    EXPECT_EQ(words[0], 2);
    EXPECT_EQ(words[1], 7);
    PPtr<Object> back;
    ReadValue(pair, back, kReadWriteFromSerializedFile);
    EXPECT_EQ(back.GetInstanceID(), 2014);

    for (SInt32 id : {0, -12, -10002, 7, 2147483646})
    {
        PPtr<Object> raw(id);
        SerializeBuffer bytes = WriteValue(raw);
        std::memcpy(words, bytes.data(), 8);
        EXPECT_EQ(words[0], id);
        EXPECT_EQ(words[1], 0);
        PPtr<Object> read(99);
        ReadValue(bytes, read);
        EXPECT_EQ(read.GetInstanceID(), id);
    }
    PPtr<Object> null;
    // A null reference writes eight zero bytes. Reading them overwrites the old 5 with 0.
    EXPECT_EQ(WriteValue(null, kReadWriteFromSerializedFile), (SerializeBuffer(8, 0)));
    PPtr<Object> nullBack(5);
    ReadValue(SerializeBuffer(8, 0), nullBack, kReadWriteFromSerializedFile);
    EXPECT_EQ(nullBack.GetInstanceID(), 0);
}

namespace
{
class RecordingFunctor : public GenerateIDFunctor
{
public:
    // Returning the old ID plus 100 makes a write-back visible in the object's fields.
    SInt32 RemapID(SInt32 oldInstanceID, TransferMetaFlags metaFlags) override
    {
        calls.emplace_back(oldInstanceID, metaFlags);
        return oldInstanceID + 100;
    }
    std::vector<std::pair<SInt32, TransferMetaFlags>> calls;
};
} // namespace

// References are visited in field order: both entries, then the owner. Passing false leaves every
// ID unchanged.
TEST_F(TransferObjectTest, RemapVisitsEachReferenceWithItsMetaFlags)
{
    TestNestedObject* object = ProduceObject<TestNestedObject>();
    object->m_Entries.resize(2);
    object->m_Entries[0].m_Object = PPtr<Object>(2);
    object->m_Entries[1].m_Object = PPtr<Object>(4);
    object->m_Owner = PPtr<Object>(6);

    RecordingFunctor functor;
    ReferenceRemapTransfer readOnly(functor, false, 0);
    object->RemapReferences(readOnly);
    typedef std::pair<SInt32, TransferMetaFlags> Call;
    EXPECT_EQ(functor.calls, (std::vector<Call>{{2, kStrongPPtrMask}, {4, kStrongPPtrMask}, {6, kStrongPPtrMask}}));
    EXPECT_EQ(object->m_Owner.GetInstanceID(), 6);
    EXPECT_EQ(readOnly.GetMetaFlags(), 0u);

    functor.calls.clear();
    ReferenceRemapTransfer writeBack(functor, true, 0);
    writeBack.PushMetaFlag(0x800);
    object->RemapReferences(writeBack);
    EXPECT_EQ(functor.calls.size(), 3u);
    // The first call's flags carry the pushed 0x800 together with the field's own flags. Popping
    // restores an empty flag stack.
    EXPECT_EQ(functor.calls[0].second, 0x840u);
    EXPECT_EQ(object->m_Entries[1].m_Object.GetInstanceID(), 104);
    EXPECT_EQ(object->m_Owner.GetInstanceID(), 106);
    writeBack.PopMetaFlag();
    EXPECT_EQ(writeBack.GetMetaFlags(), 0u);
    Object::DestroyLocked(object);
}

TEST_F(TransferObjectTest, NestedCompositesRoundTrip)
{
    TestNestedObject* source = ProduceObject<TestNestedObject>();
    source->m_Entries = {{"one", 1, PPtr<Object>(-20)}, {"", -5, PPtr<Object>()}};
    source->m_Grid = {{1, 2, 3}, {}, {4}};
    source->m_Owner = PPtr<Object>(-22);
    SerializeBuffer bytes;
    WriteObjectToBuffer(*source, bytes);
    TestNestedObject* copy = ProduceObject<TestNestedObject>();
    // Prefilling m_Grid checks that reading replaces its contents instead of appending to them.
    copy->m_Grid = {{9}};
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, bytes.data(), bytes.size()));
    EXPECT_EQ(copy->m_Entries, source->m_Entries);
    EXPECT_EQ(copy->m_Grid, source->m_Grid);
    EXPECT_EQ(copy->m_Owner, source->m_Owner);

    TestBlobObject* blob = ProduceObject<TestBlobObject>();
    blob->m_Name = "n";
    blob->m_Bytes = {1, 2, 3, 4, 5};
    blob->m_Blob = {6, 7, 8};
    WriteObjectToBuffer(*blob, bytes);
    // "n" takes 4 + 1 + 3 = 8, the 5 bytes take 4 + 5 + 3 = 12, and the 3-byte blob takes 4 + 3 +
    // 1 = 8. The buffer holds only the blob object, so writing replaced the earlier contents.
    EXPECT_EQ(bytes.size(), 8u + 12u + 8u);
    TestBlobObject* blobCopy = ProduceObject<TestBlobObject>();
    ASSERT_TRUE(ReadObjectFromBuffer(*blobCopy, bytes.data(), bytes.size()));
    EXPECT_EQ(blobCopy->m_Bytes, blob->m_Bytes);
    EXPECT_EQ(blobCopy->m_Blob, blob->m_Blob);
    for (Object* object : {(Object*)source, (Object*)copy, (Object*)blob, (Object*)blobCopy})
        Object::DestroyLocked(object);
}

// ---- type trees ------------------------------------------------------------------------------

namespace
{
// One line per node: depth, type, name, byte size, index, meta flags (hex), version, array mark.
void Dump(const TypeTree& node, int depth, std::string& out)
{
    // The version is printed only when it is not 1, and the flags are printed in hex.
    out += std::string(size_t(depth) * 2, ' ') +
           Format("%s %s %d %d %x%s%s\n", node.m_Type.c_str(), node.m_Name.c_str(), node.m_ByteSize, node.m_Index,
                  node.m_MetaFlag, node.m_Version != 1 ? Format(" v%d", node.m_Version).c_str() : "",
                  node.m_IsArray ? " array" : "");
    for (const TypeTree& child : node.m_Children)
        Dump(child, depth + 1, out);
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

template <class T> std::string TreeOf(T& value, TransferInstructionFlags flags = 0)
{
    TypeTree tree;
    // With no object address, every node keeps offset -1.
    TypeTreeTransfer transfer(tree, flags, nullptr, 0);
    transfer.Transfer(value, "value");
    std::string out;
    Dump(tree, 0, out);
    return out;
}
} // namespace

// Indices count in visit order from the root at 0. Vector3f's size is the 12 bytes of its three
// floats, and the floats inherit its flags.
TEST(TypeTreeTransfer, FixedValueTypes)
{
    Vector3f vector;
    EXPECT_EQ(TreeOf(vector), "Vector3f value 12 0 200000\n"
                              "  float x 4 1 200000\n"
                              "  float y 4 2 200000\n"
                              "  float z 4 3 200000\n");
    Rectf rect;
    EXPECT_TRUE(StartsWith(TreeOf(rect), "Rectf value 16 0 0 v2\n")) << TreeOf(rect);
    AABB box;
    EXPECT_TRUE(StartsWith(TreeOf(box), "AABB value 24 0 0\n")) << TreeOf(box);
    Matrix4x4f matrix;
    std::string matrixTree = TreeOf(matrix);
    EXPECT_TRUE(StartsWith(matrixTree, "Matrix4x4f value 64 0 0\n  float e00 4 1 0\n"));
    EXPECT_NE(matrixTree.find("  float e01 4 2 0\n"), std::string::npos);
    ColorRGBA32 color;
    EXPECT_EQ(TreeOf(color), "ColorRGBA value 4 0 0 v2\n  UInt32 rgba 4 1 1\n");
    GUID guid;
    EXPECT_TRUE(StartsWith(TreeOf(guid), "GUID value 16 0 0\n  UInt32 data[0] 4 1")) << TreeOf(guid);
}

// The Array node and every ancestor report -1, because the element count is not fixed. The fixed
// "size" and "data" leaves keep their own sizes.
TEST(TypeTreeTransfer, StringsVectorsAndReferences)
{
    std::string text;
    EXPECT_EQ(TreeOf(text), "string value -1 0 8000\n"
                            "  Array Array -1 1 4001 array\n"
                            "    SInt32 size 4 2 1\n"
                            "    char data 1 3 1\n");
    std::vector<float> values;
    EXPECT_EQ(TreeOf(values), "vector value -1 0 0\n"
                              "  Array Array -1 1 0 array\n"
                              "    SInt32 size 4 2 0\n"
                              "    float data 4 3 0\n");
    PPtr<Object> reference;
    EXPECT_EQ(TreeOf(reference), "PPtr<Object> value 8 0 0\n"
                                 "  SInt32 m_FileID 4 1 1\n"
                                 "  SInt32 m_PathID 4 2 1\n");
    EXPECT_EQ(SerializeTraits<PPtr<Object>>::GetTypeString(), SerializeTraits<PPtr<Object>>::GetTypeString());
    std::vector<UInt8> bytes;
    EXPECT_TRUE(StartsWith(TreeOf(bytes), "vector value -1 0 8000")) << TreeOf(bytes);
}

TEST_F(TransferObjectTest, ObjectTreesOffsetsAndExcludedIndices)
{
    SerializeTestObject instance(kMemBaseObject, kCreateObjectDefault);
    SerializeTestObject* object = &instance;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, object, int(sizeof(SerializeTestObject)));
    object->BuildTypeTree(transfer);
    std::string out;
    Dump(tree, 0, out);
    // The root size is 4 + 4 + 1 = 9, and the root address gives offset 0.
    EXPECT_EQ(out, "SerializeTestObject Base 9 0 0\n"
                   "  float m_Float 4 1 0\n"
                   "  int m_Int 4 2 0\n"
                   "  bool m_Bool 1 3 0\n");
    EXPECT_EQ(tree.m_ByteOffset, 0);
    const TypeTree* field = tree.FindChildByPath("m_Int");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->m_ByteOffset, int(reinterpret_cast<char*>(&object->m_Int) - reinterpret_cast<char*>(object)));
    EXPECT_EQ(field->m_DirectPtr, &object->m_Int);

    // A field outside the described object keeps offset -1 but records its address.
    float outside = 0;
    TypeTree other;
    TypeTreeTransfer external(other, 0, object, int(sizeof(SerializeTestObject)));
    external.Transfer(outside, "outside");
    EXPECT_EQ(other.m_ByteOffset, -1);
    EXPECT_EQ(other.m_DirectPtr, &outside);

    // With transfer flag 0x20, fields marked 0x1000 get no index.
    TypeTree excluded;
    TypeTreeTransfer indices(excluded, kIgnoreExcludedFieldIndices, nullptr, 0);
    Vector3f vector;
    indices.BeginTransfer("Base", "Test", nullptr, 0);
    indices.Transfer(vector, "skipped", kIgnoreWithTypeTreeIndex);
    indices.Transfer(object->m_Int, "kept");
    indices.EndTransfer();
    std::string excludedOut;
    Dump(excluded, 0, excludedOut);
    // The skipped node's children inherit the marking flag, so the whole subtree gets index -1.
    // Numbering then resumes at 1 for "kept", and the base size is 12 + 4.
    EXPECT_EQ(excludedOut, "Test Base 16 0 0\n"
                           "  Vector3f skipped 12 -1 201000\n"
                           "    float x 4 -1 201000\n"
                           "    float y 4 -1 201000\n"
                           "    float z 4 -1 201000\n"
                           "  int kept 4 1 0\n");
}

TEST(TypeTreeTransfer, AlignmentMarksTheChainAndPathLookUp)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    AABB box;
    bool flag = false;
    transfer.BeginTransfer("Base", "Outer", nullptr, 0);
    transfer.BeginTransfer("inner", "Inner", nullptr, 0);
    transfer.Transfer(flag, "flag");
    transfer.Align();
    transfer.EndTransfer();
    transfer.Transfer(box, "m_Box");
    transfer.EndTransfer();
    std::string out;
    Dump(tree, 0, out);
    // The Align inside Inner marks flag with the align flag and marks Inner and Outer through
    // EndTransfer. Outer's size is 1 + 24.
    EXPECT_TRUE(StartsWith(out, "Outer Base 25 0 8000\n  Inner inner 1 1 8000\n    bool flag 1 2 4000\n")) << out;
    ASSERT_NE(tree.FindChildByPath("m_Box.m_Center.y"), nullptr);
    EXPECT_EQ(tree.FindChildByPath("m_Box.m_Center.y")->m_Type, "float");
    EXPECT_EQ(tree.FindChildByPath("m_Bo"), nullptr);
    EXPECT_EQ(tree.FindChildByPath("m_Box.m_Cent"), nullptr);
    // "m_Bo" and "m_Cent" fail as partial names. The trailing dot ends in an empty component,
    // which matches no child.
    EXPECT_EQ(tree.FindChildByPath("m_Box."), nullptr);

    // Father pointers in the copy point into the copy at both depths.
    TypeTree copy = tree;
    EXPECT_EQ(copy.m_Children.front().m_Father, &copy);
    EXPECT_EQ(copy.m_Children.front().m_Children.front().m_Father, &copy.m_Children.front());
    TypeTree fresh;
    EXPECT_EQ(fresh.m_ByteSize, -1);
    EXPECT_EQ(fresh.m_Index, -1);
    EXPECT_EQ(fresh.m_Version, 1);
    EXPECT_EQ(fresh.m_ByteOffset, -1);
}

TEST(RenameRegistry, TypeAndFieldRenames)
{
    // Registering the builtins twice still yields single entries in the lists below.
    RegisterBuiltinTypeRenames();
    RegisterBuiltinTypeRenames();
    EXPECT_EQ(GetTypeRenames("PPtr<FileTexture>"), (std::list<std::string>{"PPtr<Texture2D>", "PPtr<Texture>"}));
    EXPECT_EQ(GetTypeRenames("Vector3f"), (std::list<std::string>{"Vector2f", "Vector4f"}));
    EXPECT_EQ(GetTypeRenames("TypelessData"), (std::list<std::string>{"dynamic_array"}));
    EXPECT_TRUE(GetTypeRenames("float").empty());
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    RegisterFieldRename("MeshFilter", "m_LodMesh", "m_Mesh");
    EXPECT_EQ(GetFieldRenames("PhysicsManager", "m_BounceThreshold"), (std::list<std::string>{"m_BounceTreshold"}));
    // Field renames are keyed by the new name, so looking one up by the old name finds nothing.
    EXPECT_TRUE(GetFieldRenames("PhysicsManager", "m_BounceTreshold").empty());
}

TEST(ResourceImage, ArraysReadFromTheActiveImage)
{
    const TemporaryFolder folder("vezud-resource-image");
    const std::string path = folder.File("data");
    int descriptor = open(path.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    const UInt8 payload[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    ASSERT_EQ(write(descriptor, payload, sizeof(payload)), 12);
    close(descriptor);
    ResourceImage image(path, false);
    ASSERT_EQ(image.GetSize(), 12u);
    ResourceImage* images[3] = {nullptr, &image, nullptr};

    // "ri_size" then "ri_offset": 4 bytes at offset 6, then one out of the image.
    SerializeBuffer bytes(16, 0);
    // The first pair asks for 4 bytes at offset 6, giving bytes 6 to 9. The second asks for 4 at
    // offset 10, which runs past the 12-byte image.
    UInt32 fields[4] = {4, 6, 4, 10};
    std::memcpy(bytes.data(), fields, 16);
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    transfer.SetResourceImages(images);
    transfer.SetActiveResourceImage(ResourceImage::kResourceImage);
    std::vector<UInt8> data;
    transfer.Transfer(data, "data");
    EXPECT_EQ(data, (std::vector<UInt8>{6, 7, 8, 9}));
    // The active image is cleared after one array, so it is set again before the second transfer.
    EXPECT_FALSE(transfer.HasActiveResourceImage());
    LogCapture log;
    transfer.SetActiveResourceImage(ResourceImage::kResourceImage);
    std::vector<UInt8> outside = {1};
    transfer.Transfer(outside, "data");
    // A rejected range leaves the vector's old contents and logs the corruption report.
    EXPECT_EQ(outside, (std::vector<UInt8>{1}));
    EXPECT_TRUE(log.Contains("is corrupted!"));
    transfer.GetCachedReader().EndReading();

    LogCapture missing;
    ResourceImage absent("/nonexistent/image.res", false);
    EXPECT_EQ(absent.GetData(), nullptr);
    // A missing image file leaves no data and logs the load failure. The second image, created
    // with true, keeps the path it was given.
    EXPECT_TRUE(missing.Contains("Resource image couldn't be loaded completely"));
    ResourceImage streamed("/nonexistent/image.resS", true);
    EXPECT_EQ(streamed.GetPath(), "/nonexistent/image.resS");
}

TEST_F(TransferObjectTest, GenerateTypeTreeOfALiveObject)
{
    TestMixedObject* object = ProduceObject<TestMixedObject>();
    TypeTree tree;
    GenerateTypeTree(*object, tree, 0);
    EXPECT_EQ(tree.m_Type, "TestMixedObject");
    EXPECT_EQ(tree.m_Name, "Base");
    // The root is -1 because it contains variable-size fields, the string and the vector.
    EXPECT_EQ(tree.m_ByteSize, -1);
    EXPECT_EQ(tree.m_Children.size(), 12u);
    const TypeTree* path = tree.FindChildByPath("m_Target.m_PathID");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->m_Type, "SInt32");
    const TypeTree* enabled = tree.FindChildByPath("m_Enabled");
    ASSERT_NE(enabled, nullptr);
    // m_Enabled carries the align flag, and m_Time's recorded offset matches its real place in the
    // object.
    EXPECT_EQ(enabled->m_MetaFlag & kAlignBytesFlag, kAlignBytesFlag);
    EXPECT_EQ(tree.FindChildByPath("m_Time")->m_ByteOffset,
              int(reinterpret_cast<char*>(&object->m_Time) - reinterpret_cast<char*>(object)));
    Object::DestroyLocked(object);
}

TEST(FileCacherRead, AFileThatShrankReadsZerosAndMarksTheReader)
{
    const TemporaryFolder folder("vezud-file-shrink");
    const std::string path = folder.File("data");
    int descriptor = open(path.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    std::vector<UInt8> data(100, 7);
    ASSERT_EQ(write(descriptor, data.data(), data.size()), 100);
    // The cache is opened while the file is 100 bytes long, and the file is truncated to 40 only
    // afterwards.
    FileCacherRead cache(path, 16, 2);
    ASSERT_EQ(ftruncate(descriptor, 40), 0);
    close(descriptor);

    LogCapture log;
    CachedReader reader;
    reader.InitRead(cache, 0, 100);
    std::vector<UInt8> out(80, 0xFF);
    reader.ReadDirect(out.data(), out.size());
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(out[0], 7);
    // Bytes before 40 read as 7. Byte 79 lies past the new end, so it reads as 0 and the reader is
    // marked.
    EXPECT_EQ(out[79], 0);
    EXPECT_TRUE(log.Contains("is corrupted!"));
    reader.EndReading();
}
