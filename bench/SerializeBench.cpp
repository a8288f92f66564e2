// Binary read of objects through the transfer system against plain decoders written here that read
// the same bytes into plain structs; and the open-and-read of a 64 MiB serialized file from memory
// blocks, object production included.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Testing/SerializeTestClasses.h"
#include "bench/BenchRatio.h"

namespace
{
// ---- plain decoders --------------------------------------------------------------------------

struct PlainCursor
{
    // Decodes the same bytes two ways and times them. One way goes through the engine's binary
    // read transfer into produced objects; the other uses the PlainCursor decoders here to fill
    // plain structs. The same comparison is then repeated for a whole serialized file opened from
    // memory blocks. Each fixture serializes test objects once, on first use, and keeps the
    // contiguous bytes plus pointers to each SerializedFile::kMemoryBlockSize block of them. The
    // Read methods follow the writer's field order exactly and skip the second 32-bit word after
    // each object reference. Any layout change in the test classes must be mirrored in them.
    const UInt8* p;
    template <class T> T Get()
    {
        T value;
        // memcpy reads the value whatever the pointer's alignment, then the cursor advances by the
        // value's size.
        std::memcpy(&value, p, sizeof(T));
        p += sizeof(T);
        return value;
    }
    // Rounds the offset from base up to a multiple of 4: offset 13 becomes 16, and 16 stays 16.
    void Align(const UInt8* base) { p = base + ((size_t(p - base) + 3) & ~size_t(3)); }
    // Reads a 32-bit length, that many bytes, then padding to 4 from base. For example, "object
    // 12" takes 4 + 9 = 13 bytes, padded to 16.
    std::string String(const UInt8* base)
    {
        SInt32 size = Get<SInt32>();
        std::string text(reinterpret_cast<const char*>(p), size_t(size));
        p += size;
        Align(base);
        return text;
    }
    // Reads a 32-bit element count and then the raw elements, with no padding afterwards.
    // PlainBlob aligns explicitly after its byte vector.
    template <class T> void Vector(std::vector<T>& out)
    {
        SInt32 size = Get<SInt32>();
        out.resize(size_t(size));
        std::memcpy(out.data(), p, size_t(size) * sizeof(T));
        p += size_t(size) * sizeof(T);
    }
};

struct PlainMixed
{
    int count;
    float speed;
    UInt32 mask;
    float weight;
    SInt16 small;
    UInt8 byte;
    bool enabled;
    int layer;
    double time;
    std::string name;
    std::vector<float> values;
    SInt32 target;

    void Read(PlainCursor& in, const UInt8* base)
    {
        count = in.Get<int>();
        speed = in.Get<float>();
        mask = in.Get<UInt32>();
        weight = in.Get<float>();
        small = in.Get<SInt16>();
        byte = in.Get<UInt8>();
        enabled = in.Get<bool>();
        // Four 4-byte fields plus 2 + 1 + 1 bytes end 20 bytes in. This alignment therefore moves
        // the cursor only when the object itself does not start on a multiple of 4 from base.
        in.Align(base);
        layer = in.Get<int>();
        time = in.Get<double>();
        name = in.String(base);
        in.Vector(values);
        target = in.Get<SInt32>();
        // The second 32-bit word after the target is read and dropped. The nested reader does the
        // same after each entry's object and after owner.
        in.Get<SInt32>();
    }
};

struct PlainEntry
{
    std::string key;
    int value;
    SInt32 object;
};

struct PlainNested
{
    std::vector<PlainEntry> entries;
    std::vector<std::vector<int>> grid;
    SInt32 owner;

    void Read(PlainCursor& in, const UInt8* base)
    {
        // Reads an entry count, then each entry's key, value, object and the word after it. Next
        // come a row count and each row as a vector.
        entries.resize(size_t(in.Get<SInt32>()));
        for (PlainEntry& entry : entries)
        {
            entry.key = in.String(base);
            entry.value = in.Get<int>();
            entry.object = in.Get<SInt32>();
            in.Get<SInt32>();
        }
        grid.resize(size_t(in.Get<SInt32>()));
        for (std::vector<int>& row : grid)
            in.Vector(row);
        owner = in.Get<SInt32>();
        in.Get<SInt32>();
    }
};

struct PlainBlob
{
    std::string name;
    std::vector<UInt8> bytes;
    std::vector<UInt8> blob;

    void Read(PlainCursor& in, const UInt8* base)
    {
        name = in.String(base);
        in.Vector(bytes);
        // The byte vector's length need not be a multiple of 4, so padding follows it, and padding
        // follows the blob as well.
        in.Align(base);
        SInt32 size = in.Get<SInt32>();
        blob.assign(in.p, in.p + size);
        in.p += size;
        in.Align(base);
    }
};

// ---- fixtures --------------------------------------------------------------------------------

constexpr int kMixedCount = 100000;

void FillMixed(TestMixedObject& object, int i)
{
    object.m_Count = i;
    object.m_Speed = float(i) * 0.5f;
    // Unsigned multiplication wraps modulo 2^32, so this never overflows into undefined behaviour.
    object.m_Mask = UInt32(i) * 2654435761u;
    // Using i + 1 keeps i = 0 from dividing by zero.
    object.m_Weight = 1.0f / float(i + 1);
    object.m_Small = SInt16(i);
    object.m_Byte = UInt8(i);
    object.m_Enabled = (i & 1) != 0;
    object.m_Layer = i % 32;
    object.m_Time = i * 0.01;
    object.m_Name = "object " + std::to_string(i);
    // Between 0 and 7 values, so the serialized size varies with i.
    object.m_Values.assign(size_t(i % 8), 1.5f);
    object.m_Target = PPtr<Object>(i * 2);
}

struct MixedFixture
{
    SerializeBuffer bytes;
    std::vector<size_t> offsets;
    std::vector<size_t> sizes;
    std::vector<UInt8*> blocks;
    // Both kinds of destination are created up front, one per serialized object, so the timed
    // reads only fill storage that already exists.
    std::vector<TestMixedObject*> objects;
    // Separately allocated, like the objects the transfer reads into.
    std::vector<std::unique_ptr<PlainMixed>> plain;

    MixedFixture()
    {
        RegisterSerializeTestClasses();
        TestMixedObject* source = ProduceObject<TestMixedObject>();
        SerializeBuffer one;
        // One source object is refilled and written each time. Its bytes are appended to one
        // buffer, and the offset and size of each object are recorded.
        for (int i = 0; i < kMixedCount; ++i)
        {
            FillMixed(*source, i);
            WriteObjectToBuffer(*source, one);
            offsets.push_back(bytes.size());
            sizes.push_back(one.size());
            bytes.insert(bytes.end(), one.begin(), one.end());
            objects.push_back(ProduceObject<TestMixedObject>());
            plain.emplace_back(new PlainMixed());
        }
        Object::DestroyLocked(source);
        // One pointer every kMemoryBlockSize bytes into the contiguous buffer; the last block may
        // be shorter. These are taken after all appends, so no later growth of the buffer moves
        // them.
        for (size_t offset = 0; offset < bytes.size(); offset += SerializedFile::kMemoryBlockSize)
            blocks.push_back(bytes.data() + offset);
    }
};

MixedFixture& GetMixed()
{
    static MixedFixture fixture;
    return fixture;
}

void TransferReadMixedObjects(benchmark::State& state)
{
    MixedFixture& fixture = GetMixed();
    // The transfer sees the bytes only through these block pointers, the same form the file
    // benchmark hands to OpenMemory.
    MemoryCacherReadBlocks source(fixture.blocks.data(), fixture.bytes.size(), SerializedFile::kMemoryBlockSize);
    // One transfer reads object after object, as a loader does.
    BinaryReadTransfer transfer;
    for (auto _ : state)
    {
        for (int i = 0; i < kMixedCount; ++i)
        {
            // Points the cached reader at one object's bytes before each ReadBinary. EndReading's
            // result is kept visible to the optimizer.
            transfer.GetCachedReader().InitRead(source, fixture.offsets[i], fixture.sizes[i]);
            fixture.objects[i]->ReadBinary(transfer);
            benchmark::DoNotOptimize(transfer.GetCachedReader().EndReading());
        }
    }
    state.SetBytesProcessed(state.iterations() * SInt64(fixture.bytes.size()));
}
BENCHMARK(TransferReadMixedObjects);

void PlainReadMixedObjects(benchmark::State& state)
{
    MixedFixture& fixture = GetMixed();
    const UInt8* base = fixture.bytes.data();
    for (auto _ : state)
    {
        for (int i = 0; i < kMixedCount; ++i)
        {
            // Each object gets a fresh cursor at its own offset, but alignment is still measured
            // from the start of the buffer.
            PlainCursor in{base + fixture.offsets[i]};
            fixture.plain[i]->Read(in, base);
            benchmark::DoNotOptimize(in.p);
        }
    }
    state.SetBytesProcessed(state.iterations() * SInt64(fixture.bytes.size()));
}
BENCHMARK(PlainReadMixedObjects);

void MemcpyMixedObjects(benchmark::State& state)
{
    MixedFixture& fixture = GetMixed();
    // The destination is allocated once, outside timing, and the clobber makes each copy count as
    // observable.
    std::vector<UInt8> copy(fixture.bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), fixture.bytes.data(), fixture.bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SInt64(fixture.bytes.size()));
}
BENCHMARK(MemcpyMixedObjects);

VEZUD_BENCH_RATIO("binary read of 100,000 12-field objects / plain decoder", "TransferReadMixedObjects",
                  "PlainReadMixedObjects", 1.5, true);
// Copying the bytes is the lower bound of any read: how far the read is from it, with nothing to meet.
VEZUD_BENCH_REFERENCE("binary read of 100,000 12-field objects / memcpy of the bytes (the limit)",
                      "TransferReadMixedObjects", "MemcpyMixedObjects");

// ---- the 64 MiB file -------------------------------------------------------------------------

int FileObjectCount()
{
    // Computed once and cached, so the fixture loop, the reserve and the timed loop all use the
    // same count.
    static const int count = BenchWorkload(200000, 6000);
    return count;
}

struct FileFixture
{
    std::vector<UInt8> bytes;
    std::vector<UInt8*> blocks;

    FileFixture()
    {
        RegisterSerializeTestClasses();
        TestMixedObject* mixed = ProduceObject<TestMixedObject>();
        TestNestedObject* nested = ProduceObject<TestNestedObject>();
        TestBlobObject* blob = ProduceObject<TestBlobObject>();
        SerializedFileWriter builder;
        SerializeBuffer one;
        for (int i = 0; i < FileObjectCount(); ++i)
        {
            Object* object;
            // Cycles through mixed, nested and blob objects, so each kind makes up about a third
            // of the file. The three source objects are refilled and reused each time.
            switch (i % 3)
            {
            case 0:
                FillMixed(*mixed, i);
                mixed->m_Name = std::string(32, char('a' + i % 26));
                mixed->m_Values.assign(40, float(i));
                object = mixed;
                break;
            case 1:
                nested->m_Entries.assign(4, TestEntry{std::string(12, 'k'), i, PPtr<Object>()});
                nested->m_Grid.assign(3, std::vector<int>(10, i));
                object = nested;
                break;
            default:
                blob->m_Name = std::string(16, 'b');
                blob->m_Bytes.assign(200, UInt8(i));
                blob->m_Blob.assign(276, UInt8(i >> 3));
                object = blob;
                break;
            }
            WriteObjectToBuffer(*object, one);
            // Path IDs start at 1 (i + 1). The class ID is stored as 16 bits, and the plain reader
            // compares against that value.
            builder.AddObject(UInt64(i + 1), SInt16(object->GetClassID()), std::vector<UInt8>(one.begin(), one.end()));
        }
        Object::DestroyLocked(mixed);
        Object::DestroyLocked(nested);
        Object::DestroyLocked(blob);
        bytes = builder.Build();
        // The same block split as the mixed fixture, taken after Build so the pointers refer to
        // the final bytes.
        for (size_t offset = 0; offset < bytes.size(); offset += SerializedFile::kMemoryBlockSize)
            blocks.push_back(bytes.data() + offset);
    }
};

FileFixture& GetFile()
{
    static FileFixture fixture;
    return fixture;
}

void OpenAndReadFileFromMemory(benchmark::State& state)
{
    FileFixture& fixture = GetFile();
    std::vector<Object*> objects;
    // Reserved once, so the pushes during timing never reallocate.
    objects.reserve(FileObjectCount());
    for (auto _ : state)
    {
        SerializedFile file;
        // A fresh SerializedFile is opened on every iteration, so opening the file is timed along
        // with object production.
        if (!file.OpenMemory(fixture.blocks.data(), fixture.bytes.size(), 0, 0))
        {
            state.SkipWithError("open failed");
            break;
        }
        std::vector<SInt32> pathIDs;
        file.GetAllLoadablePathIDs(pathIDs);
        for (SInt32 pathID : pathIDs)
        {
            Object* object = nullptr;
            file.ProduceSerializedObject(pathID, 0, kCreateObjectDefault, true, object);
            objects.push_back(object);
        }
        // Destroying the produced objects is kept out of the timing; clear keeps the vector's
        // capacity for the next pass.
        state.PauseTiming();
        for (Object* object : objects)
            Object::DestroyLocked(object);
        objects.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * SInt64(fixture.bytes.size()));
}
BENCHMARK(OpenAndReadFileFromMemory)->Unit(benchmark::kMillisecond);

UInt32 BigEndian(const UInt8* p)
{
    // The most significant byte comes first: bytes 00 00 01 00 give 256.
    return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | UInt32(p[3]);
}

void PlainReadFile(benchmark::State& state)
{
    FileFixture& fixture = GetFile();
    const UInt8* base = fixture.bytes.data();
    std::vector<std::unique_ptr<PlainMixed>> mixed;
    std::vector<std::unique_ptr<PlainNested>> nested;
    std::vector<std::unique_ptr<PlainBlob>> blobs;
    for (auto _ : state)
    {
        // The data offset is a big-endian 32-bit value at byte 12. The metadata starts at byte 20
        // with a zero-terminated string, which is skipped here.
        UInt32 dataOffset = BigEndian(base + 12);
        PlainCursor meta{base + 20};
        while (*meta.p != 0)
            ++meta.p;
        ++meta.p;
        meta.Get<UInt32>(); // platform
        meta.Get<UInt32>(); // type trees
        meta.Get<UInt32>(); // long IDs
        UInt32 count = meta.Get<UInt32>();
        // Each object entry is 20 bytes: a skipped word, the start offset within the data section,
        // two skipped words, the 16-bit class ID and a skipped 16-bit value.
        for (UInt32 i = 0; i < count; ++i)
        {
            meta.Get<UInt32>();
            UInt32 start = meta.Get<UInt32>();
            meta.Get<UInt32>();
            meta.Get<UInt32>();
            SInt16 classID = meta.Get<SInt16>();
            meta.Get<UInt16>();
            PlainCursor in{base + dataOffset + start};
            // Dispatches on class ID; any class other than mixed or nested is read as a blob.
            if (classID == TestMixedObject::GetClassIDStatic())
            {
                // Allocated inside the timed loop, matching the object production that the engine
                // path times; freed while timing is paused.
                mixed.emplace_back(new PlainMixed());
                mixed.back()->Read(in, base);
            }
            else if (classID == TestNestedObject::GetClassIDStatic())
            {
                nested.emplace_back(new PlainNested());
                nested.back()->Read(in, base);
            }
            else
            {
                blobs.emplace_back(new PlainBlob());
                blobs.back()->Read(in, base);
            }
        }
        state.PauseTiming();
        mixed.clear();
        nested.clear();
        blobs.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * SInt64(fixture.bytes.size()));
}
BENCHMARK(PlainReadFile)->Unit(benchmark::kMillisecond);

VEZUD_BENCH_RATIO("open and read a 64 MiB file of 200,000 objects / plain reader", "OpenAndReadFileFromMemory",
                  "PlainReadFile", 2.0, true);
} // namespace
