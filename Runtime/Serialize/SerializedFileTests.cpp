/*
 * Tests SerializedFile by building byte images with SerializedFileWriter, opening them from memory
 * blocks or from a file on disk, and checking the metadata, the log, and the objects that
 * ProduceSerializedObject reads back. Each test's fixture installs TablePersistentManager as the
 * global persistent manager and registers the test classes, so object references read from a file
 * turn into predictable instance IDs. LogCapture collects messages, which lets each case demand
 * either a specific report or silence. Most tests run a table of cases, each under SCOPED_TRACE so
 * that a failure names its case.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "Runtime/Serialize/ByteBuilder.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Testing/LogCapture.h"
#include "Testing/SerializeTestClasses.h"
#include "Testing/TemporaryFolder.h"

namespace
{
// File references become fileID * 1000 + pathID * 2.
class TablePersistentManager : public PersistentManager
{
public:
    // Installing itself here and clearing the slot in the destructor ties the global manager to
    // one fixture's lifetime, so no test sees another test's manager.
    TablePersistentManager() { SetPersistentManagerInstance(this); }
    ~TablePersistentManager() override { SetPersistentManagerInstance(nullptr); }
    SInt32 LocalFileReferenceToInstanceID(const LocalSerializedObjectIdentifier& identifier) override
    {
        // Worked example: file index 0 and path ID 3 give 0 * 1000 + 3 * 2 = 6, the instance ID
        // the version test expects for its target.
        return identifier.localSerializedFileIndex * 1000 + identifier.localIdentifierInFile * 2;
    }
    void InstanceIDToLocalFileReference(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier) override
    {
        // Inverse of the mapping above: 6 / 1000 = 0 is the file index, and (6 % 1000) / 2 = 3 is
        // the path ID; this only round-trips for path IDs below 500.
        identifier.localSerializedFileIndex = instanceID / 1000;
        identifier.localIdentifierInFile = (instanceID % 1000) / 2;
    }
};

// The bytes of a TestMixedObject as its transfer lays them out.
std::vector<UInt8> MixedObjectBytes(int count, const std::string& name, SInt32 fileID, SInt32 pathID)
{
    // The double is copied bit for bit into a UInt64, so the builder writes its raw bits rather
    // than a converted integer.
    double time = 0.5;
    UInt64 timeBits;
    std::memcpy(&timeBits, &time, 8);
    ByteBuilder bytes;
    bytes.S32(count).F32(1.5f).U32(0xABCD).F32(2).S16(-2).U8(7).U8(1).S32(3).U64(timeBits);
    // S32(2) followed by two floats is the vector's count and its elements, read back as m_Values
    // {10, 20}; the last two S32s are the file ID and path ID of the reference. With count 5 and
    // "name", the record comes to 32 + 8 + 20 = 60 bytes.
    bytes.String(name).S32(2).F32(10).F32(20).S32(fileID).S32(pathID);
    return bytes.Get();
}

// Memory blocks of the reader's block size over a byte vector.
struct MemoryBlocks
{
    // Each pointer marks the start of one kMemoryBlockSize slice of the vector, so the last block
    // may be short. The pointers refer to the vector's storage, so the vector must outlive any
    // reading from it.
    explicit MemoryBlocks(std::vector<UInt8>& bytes)
    {
        for (size_t offset = 0; offset < bytes.size(); offset += SerializedFile::kMemoryBlockSize)
            pointers.push_back(bytes.data() + offset);
        // An empty vector still yields one entry, so OpenMemory never receives an empty block
        // array.
        if (pointers.empty())
            pointers.push_back(bytes.data());
    }
    std::vector<UInt8*> pointers;
};

bool OpenBytes(SerializedFile& file, std::vector<UInt8>& bytes, TransferInstructionFlags flags = 0,
               size_t baseOffset = 0)
{
    MemoryBlocks blocks(bytes);
    return file.OpenMemory(blocks.pointers.data(), bytes.size(), baseOffset, flags);
}

// The object has path ID 1, count 5 and name "name", and targets file 0, path 3, which the manager
// maps to instance 6. The writer is returned unbuilt so that a case can edit fields before calling
// Build.
SerializedFileWriter OneObjectFile(UInt32 version)
{
    SerializedFileWriter builder;
    builder.version = version;
    builder.AddObject(1, TestMixedObject::GetClassIDStatic(), MixedObjectBytes(5, "name", 0, 3));
    return builder;
}

class SerializedFileTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterSerializeTestClasses(); }
    TablePersistentManager manager;
};
} // namespace

TEST_F(SerializedFileTest, EveryAcceptedVersionOpensAndReadsItsObject)
{
    // Versions before 7 carry no engine version, so their objects can only pass with type trees.
    for (UInt32 version : {0u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u})
    {
        SCOPED_TRACE(version);
        LogCapture log;
        SerializedFileWriter builder = OneObjectFile(version);
        // Only versions below 7 get a type tree; the test's comment explains why they need one,
        // and the reader warns that it ignores it.
        builder.typeTreeCount = version < 7 ? 1 : 0;
        // The fields are extraPath "extra", GUID {1,2,3,4}, type 3 and pathName. The checks below
        // show which of these each version keeps.
        builder.externals.push_back({"extra", {1, 2, 3, 4}, 3, "library/other.assets"});
        std::vector<UInt8> bytes = builder.Build();
        SerializedFile file;
        ASSERT_TRUE(OpenBytes(file, bytes));
        if (version < 7)
        {
            // Take removes the type tree warning from the capture, so the empty-log check at the
            // end of the loop sees only later messages.
            EXPECT_NE(log.Take().find(
                          "Serialized file contains typetree's but the target can't use them. Will ignore typetrees."),
                      std::string::npos);
        }
        ASSERT_EQ(file.GetExternalCount(), 1u);
        EXPECT_EQ(file.GetExternal(0).pathName, "library/other.assets");
        // Versions below 6 lose extraPath, versions below 5 also lose the type and GUID, and only
        // versions from 8 onwards carry a target platform.
        EXPECT_EQ(file.GetExternal(0).extraPath, version >= 6 ? "extra" : "");
        EXPECT_EQ(file.GetExternal(0).type, version >= 5 ? 3 : 0);
        EXPECT_EQ(file.GetExternal(0).guid.data[3], version >= 5 ? 4u : 0u);
        EXPECT_EQ(file.GetTargetPlatform(), version >= 8 ? 9u : 0u);
        ASSERT_TRUE(file.IsAvailable(1));
        EXPECT_EQ(file.GetClassIDOfPathID(1), TestMixedObject::GetClassIDStatic());

        Object* object = nullptr;
        file.ProduceSerializedObject(1, 0, kCreateObjectDefault, true, object);
        ASSERT_NE(object, nullptr);
        TestMixedObject* mixed = static_cast<TestMixedObject*>(object);
        EXPECT_TRUE(mixed->IsPersistent());
        EXPECT_EQ(mixed->m_Count, 5);
        EXPECT_EQ(mixed->m_Name, "name");
        EXPECT_EQ(mixed->m_Values, (std::vector<float>{10, 20}));
        EXPECT_EQ(mixed->m_Target.GetInstanceID(), 6); // (0, 3) through the manager
        EXPECT_EQ(log.Text(), "");
        // Each iteration produces a new object, so it is destroyed here before the next version
        // runs.
        Object::DestroyLocked(object);
    }
}

// Each case fails to open and logs nothing. Only the later metadata stage reports a corrupted
// file.
TEST_F(SerializedFileTest, HeaderRefusalsAreSilent)
{
    struct Case
    {
        const char* name;
        std::function<std::vector<UInt8>()> make;
    };
    std::vector<Case> cases = {
        {"19 bytes", [] { return std::vector<UInt8>(19, 0); }},
        {"version 1",
         []
         {
             // Versions 1 and 10 fall outside the accepted range of 0 and 2 through 9.
             auto b = OneObjectFile(9);
             b.version = 1;
             return b.Build();
         }},
        {"version 10",
         []
         {
             auto b = OneObjectFile(9);
             b.version = 10;
             return b.Build();
         }},
        {"metadata size -1",
         []
         {
             auto b = OneObjectFile(9);
             b.metadataSize = 0xFFFFFFFFu;
             return b.Build();
         }},
        {"v9 file beyond stream",
         []
         {
             auto b = OneObjectFile(9);
             // Build runs once to learn the image's length; the rebuilt image then declares a file
             // size one byte longer than the stream holds.
             b.fileSize = UInt32(b.Build().size() + 1);
             return b.Build();
         }},
        {"v9 data offset beyond file",
         []
         {
             auto b = OneObjectFile(9);
             b.dataOffset = UInt32(b.Build().size() + 1);
             return b.Build();
         }},
        {"v9 endianness 2",
         []
         {
             auto b = OneObjectFile(9);
             // The byte-order field accepts only 0 and 1.
             b.endianness = 2;
             return b.Build();
         }},
        {"v8 metadata size 0",
         []
         {
             // The version 8 cases cover that version's own size checks: an empty metadata block,
             // metadata larger than the file, and a file size past the stream.
             auto b = OneObjectFile(8);
             b.metadataSize = 0;
             return b.Build();
         }},
        {"v8 metadata larger than file",
         []
         {
             auto b = OneObjectFile(8);
             auto size = UInt32(b.Build().size());
             b.metadataSize = size + 1;
             return b.Build();
         }},
        {"v8 file beyond stream",
         []
         {
             auto b = OneObjectFile(8);
             b.fileSize = UInt32(b.Build().size() + 4);
             return b.Build();
         }},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::vector<UInt8> bytes = c.make();
        SerializedFile file;
        EXPECT_FALSE(OpenBytes(file, bytes));
        EXPECT_EQ(log.Text(), "");
    }
}

// Each case opens past the header but fails on its metadata, and the log must name the corrupted
// file. A memory-backed file reports its path as 'none'.
TEST_F(SerializedFileTest, MetadataRefusalsReportTheCorruptedFile)
{
    const std::string corrupted = "Failed to read file 'none' because it is corrupted.";
    struct Case
    {
        const char* name;
        std::function<void(SerializedFileWriter&)> edit;
        std::string firstMessage;
    };
    std::vector<Case> cases = {
        {"platform 8", [](SerializedFileWriter& b) { b.targetPlatform = 8; },
         "The file can not be loaded because it was created for another build target that is not compatible with "
         "this platform.\nPlease make sure to build asset bundles using the build target platform that it is used "
         "by.\nFile's Build target is: 8\n"},
        {"version string", [](SerializedFileWriter& b) { b.engineVersion = "3.5.1f1"; },
         "Invalid serialized file version. File: \"none\". Expected version: 3.5.2f2. Actual version: 3.5.1f1."},
        {"record one byte past the data",
         [](SerializedFileWriter& b) { b.objects[0].byteSize = UInt32(b.objects[0].data.size() + 1); }, ""},
        {"negative byte size", [](SerializedFileWriter& b) { b.objects[0].byteSize = 0x80000000u; }, ""},
        {"start overflowing 31 bits", [](SerializedFileWriter& b) { b.objects[0].byteStart = 0x7FFFFFF0u; }, ""},
        {"object count beyond the block", [](SerializedFileWriter& b) { b.objectCount = 0x10000000u; }, ""},
        {"duplicate path IDs", [](SerializedFileWriter& b) { b.AddObject(1, 216, MixedObjectBytes(1, "", 0, 0)); }, ""},
        {"metadata overlapping the data", [](SerializedFileWriter& b) { b.dataOffset = 40; }, ""},
        {"huge metadata size", [](SerializedFileWriter& b) { b.metadataSize = 0xFFFFFF00u; }, ""},
        {"empty metadata",
         [](SerializedFileWriter& b)
         {
             // No objects, zero metadata size and data at offset 20, just past the header.
             b.objects.clear();
             b.metadataSize = 0;
             b.dataOffset = 20;
         },
         ""},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        SerializedFileWriter builder = OneObjectFile(9);
        c.edit(builder);
        std::vector<UInt8> bytes = builder.Build();
        SerializedFile file;
        EXPECT_FALSE(OpenBytes(file, bytes));
        std::string text = log.Take();
        // Cases with a first message require the log to begin with that message's line. Every case
        // requires the corruption report somewhere in the log.
        std::string expected = (c.firstMessage.empty() ? "" : c.firstMessage + "\n");
        EXPECT_EQ(text.substr(0, expected.size()), expected);
        EXPECT_NE(text.find(corrupted), std::string::npos) << text;
    }
}

// Each case opens without logging anything, at the edge of a refusal checked above.
TEST_F(SerializedFileTest, BoundaryCasesThatOpen)
{
    struct Case
    {
        const char* name;
        std::function<void(SerializedFileWriter&)> edit;
    };
    std::vector<Case> cases = {
        {"data offset equal to file size",
         [](SerializedFileWriter& b)
         {
             // With no objects, the data offset and file size are both set to the built length,
             // giving an empty data region.
             b.objects.clear();
             auto size = UInt32(b.Build().size());
             b.dataOffset = size;
             b.fileSize = size;
         }},
        {"no objects skip the version check",
         [](SerializedFileWriter& b)
         {
             b.objects.clear();
             // With no records, an engine version that would otherwise be refused passes, as the
             // case name says.
             b.engineVersion = "1.0";
         }},
        {"text after the newline is 1", [](SerializedFileWriter& b) { b.engineVersion = "anything\n1"; }},
        {"record ending at the data bound", [](SerializedFileWriter&) {}},
        {"unsorted records are sorted", [](SerializedFileWriter& b)
         { b.AddObject(0x100000000ull | 0, 216, MixedObjectBytes(1, "", 0, 0)).pathID = 0; }},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        SerializedFileWriter builder = OneObjectFile(9);
        c.edit(builder);
        std::vector<UInt8> bytes = builder.Build();
        SerializedFile file;
        EXPECT_TRUE(OpenBytes(file, bytes));
        EXPECT_EQ(log.Text(), "");
    }
    // The built-in resources file skips the version check and hides its objects.
    LogCapture log;
    SerializedFileWriter builder = OneObjectFile(9);
    // Version "2.0" would fail the version check without the built-in resources flag. With the
    // flag the file opens, and the object's hide flags read back as 0xF.
    builder.engineVersion = "2.0";
    std::vector<UInt8> bytes = builder.Build();
    SerializedFile file;
    ASSERT_TRUE(OpenBytes(file, bytes, kFileFlagBuiltinResources));
    Object* object = nullptr;
    file.ProduceSerializedObject(1, 0, kCreateObjectDefault, true, object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetHideFlags(), 0xF);
    Object::DestroyLocked(object);
}

TEST_F(SerializedFileTest, LongPathIDsKeepTheLow32BitsAndRecordsAreSorted)
{
    SerializedFileWriter builder = OneObjectFile(9);
    builder.longPathIDs = true;
    // Only the low 32 bits of 0x500000007 survive, giving path 7. Added after it, path 3 still
    // comes first in the sorted result {3, 7}.
    builder.objects[0].pathID = 0x500000007ull;
    builder.AddObject(3, 216, MixedObjectBytes(2, "b", 0, 0));
    std::vector<UInt8> bytes = builder.Build();
    SerializedFile file;
    ASSERT_TRUE(OpenBytes(file, bytes));
    std::vector<SInt32> ids;
    file.GetAllLoadablePathIDs(ids);
    EXPECT_EQ(ids, (std::vector<SInt32>{3, 7}));
}

TEST_F(SerializedFileTest, DestroyObjectAndUnknownClasses)
{
    SerializedFileWriter builder = OneObjectFile(9);
    // Class 150 is not registered, and record 5 is marked destroyed, so path 1 is the only
    // loadable ID.
    builder.AddObject(4, 150, {}); // not registered
    builder.AddObject(5, 216, MixedObjectBytes(1, "", 0, 0)).isDestroyed = 1;
    std::vector<UInt8> bytes = builder.Build();
    SerializedFile file;
    ASSERT_TRUE(OpenBytes(file, bytes));
    std::vector<SInt32> ids;
    file.GetAllLoadablePathIDs(ids);
    EXPECT_EQ(ids, (std::vector<SInt32>{1}));
    EXPECT_FALSE(file.IsAvailable(5));

    // Destroying a path ID that has no record returns false. Destroying path 1 succeeds, after
    // which producing it leaves the pointer null.
    EXPECT_FALSE(file.DestroyObject(2));
    EXPECT_FALSE(file.IsAvailable(2));
    EXPECT_TRUE(file.DestroyObject(1));
    EXPECT_FALSE(file.IsAvailable(1));
    Object* object = nullptr;
    file.ProduceSerializedObject(1, 0, kCreateObjectDefault, true, object);
    EXPECT_EQ(object, nullptr);

    LogCapture log;
    // The unknown class is logged and the pointer stays null.
    file.ProduceSerializedObject(4, 0, kCreateObjectDefault, true, object);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(log.Contains("Could not produce class with ID 150"));
}

TEST_F(SerializedFileTest, ShortObjectIsKeptWithTheMismatchMessage)
{
    SerializedFileWriter builder = OneObjectFile(9);
    // Eight zero bytes make the record 68 bytes, while the transfer reads 60. The object is still
    // produced, with its fields read and the mismatch reported.
    builder.objects[0].data.resize(builder.objects[0].data.size() + 8, 0);
    std::vector<UInt8> bytes = builder.Build();
    SerializedFile file;
    ASSERT_TRUE(OpenBytes(file, bytes));
    LogCapture log;
    Object* object = nullptr;
    file.ProduceSerializedObject(1, 0, kCreateObjectDefault, false, object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<TestMixedObject*>(object)->m_Count, 5);
    EXPECT_TRUE(log.Contains("Mismatched serialization in the builtin class 'TestMixedObject'. (Read 60 bytes but "
                             "expected 68 bytes)"));
    Object::DestroyLocked(object);
}

TEST_F(SerializedFileTest, TruncatedObjectReadsZerosAfterOneReport)
{
    SerializedFileWriter builder = OneObjectFile(9);
    // Ten bytes leave only the count intact, so m_Count is 5 and every later field reads as zero.
    builder.objects[0].data.resize(10);
    // Not the last bytes of the stream: only the object's range is left.
    builder.AddObject(2, 216, MixedObjectBytes(1, "", 0, 0));
    std::vector<UInt8> bytes = builder.Build();
    SerializedFile file;
    ASSERT_TRUE(OpenBytes(file, bytes));
    LogCapture log;
    Object* object = nullptr;
    file.ProduceSerializedObject(1, 0, kCreateObjectDefault, false, object);
    ASSERT_NE(object, nullptr);
    TestMixedObject* mixed = static_cast<TestMixedObject*>(object);
    EXPECT_EQ(mixed->m_Count, 5);
    EXPECT_EQ(mixed->m_Weight, 0.0f);
    EXPECT_EQ(mixed->m_Name, "");
    std::string text = log.Take();
    const std::string report =
        "The file 'none' is corrupted! Remove it and launch vezud again!\n[Position out of bounds!]";
    // Finding the report again after its first position must fail, so the out-of-bounds report is
    // logged once, not once per read past the end.
    size_t first = text.find(report);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(report, first + 1), std::string::npos) << text;
    EXPECT_NE(text.find("Mismatched serialization in the builtin class 'TestMixedObject'. (Read "), std::string::npos);
    Object::DestroyLocked(object);
}

TEST_F(SerializedFileTest, ByteSwappedFileProducesDefaultObjects)
{
    SerializedFileWriter builder = OneObjectFile(9);
    // Byte order 1 marks the metadata as swapped. The GUID bytes still read correctly, but the
    // object is produced with default fields, so its count is 0 rather than 5.
    builder.endianness = 1;
    builder.externals.push_back({"", {1, 2, 3, 4}, 0, "other"});
    std::vector<UInt8> bytes = builder.Build();
    SerializedFile file;
    ASSERT_TRUE(OpenBytes(file, bytes));
    EXPECT_TRUE(file.IsSwapped());
    EXPECT_EQ(file.GetExternal(0).guid.data[1], 2u);
    Object* object = nullptr;
    file.ProduceSerializedObject(1, 0, kCreateObjectDefault, true, object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<TestMixedObject*>(object)->m_Count, 0);
    Object::DestroyLocked(object);
}

TEST_F(SerializedFileTest, ReadsFromMemoryAtAnUnalignedBaseOffset)
{
    // A file inside a web stream begins wherever the stream's directory ends; strings align from the object.
    SerializedFileWriter builder;
    // Names of 1 to 6 characters vary the padding after each string. At base offset 39, which is
    // not a multiple of 4, any alignment error would shift the later fields.
    for (int i = 1; i <= 6; ++i)
        builder.AddObject(i, 216, MixedObjectBytes(i, std::string(size_t(i), 'x'), 0, i));
    builder.baseOffset = 39;
    std::vector<UInt8> bytes = builder.Build();
    SerializedFile file;
    ASSERT_TRUE(OpenBytes(file, bytes, 0, 39));
    LogCapture log;
    for (int i = 1; i <= 6; ++i)
    {
        Object* object = nullptr;
        file.ProduceSerializedObject(i, 0, kCreateObjectDefault, true, object);
        ASSERT_NE(object, nullptr);
        TestMixedObject* mixed = static_cast<TestMixedObject*>(object);
        EXPECT_EQ(mixed->m_Name, std::string(size_t(i), 'x'));
        // File 0 and path i map to i * 2 through the manager.
        EXPECT_EQ(mixed->m_Target.GetInstanceID(), i * 2);
        Object::DestroyLocked(object);
    }
    EXPECT_EQ(log.Text(), "");
}

TEST_F(SerializedFileTest, OpensFromDiskAtABaseOffsetAcrossCacheBlocks)
{
    SerializedFileWriter builder;
    // Three hundred objects with names up to 49 characters span many 7168-byte cache blocks, so
    // objects cross block boundaries. The file starts 64 bytes into what is written to disk.
    for (int i = 1; i <= 300; ++i)
        builder.AddObject(i, 216, MixedObjectBytes(i, std::string(size_t(i % 50), 'x'), 0, i));
    builder.baseOffset = 64;
    std::vector<UInt8> bytes = builder.Build();
    const TemporaryFolder folder("vezud-serialized-file");
    const std::string path = folder.File("data");
    // The image is written with POSIX calls, and the full length is checked so that a short write
    // fails the test.
    int descriptor = open(path.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(write(descriptor, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(descriptor);

    SerializedFile file;
    ASSERT_TRUE(
        file.OpenFile(path, nullptr, SerializedFile::kFileCacheBlockSize, SerializedFile::kFileCacheBlockCount, 0, 64));
    LogCapture log;
    for (int i = 1; i <= 300; ++i)
    {
        Object* object = nullptr;
        file.ProduceSerializedObject(i, 0, kCreateObjectDefault, true, object);
        ASSERT_NE(object, nullptr);
        TestMixedObject* mixed = static_cast<TestMixedObject*>(object);
        EXPECT_EQ(mixed->m_Count, i);
        EXPECT_EQ(mixed->m_Name.size(), size_t(i % 50));
        EXPECT_EQ(mixed->m_Target.GetInstanceID(), i * 2);
        Object::DestroyLocked(object);
    }
    EXPECT_EQ(log.Text(), "");

    LogCapture missing;
    SerializedFile absent;
    // A path that cannot be opened makes OpenFile return false and log the path.
    EXPECT_FALSE(absent.OpenFile("/nonexistent/file", nullptr, 7168, 2, 0));
    EXPECT_TRUE(missing.Contains("Could not open file /nonexistent/file for read"));
}
