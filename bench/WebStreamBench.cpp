// A 32 MiB decoded web stream of serialized-file-like bytes, fed compressed in 16 KiB chunks from another thread
// to an in-memory stream until it finishes, against one LZMA decode of the same bytes into one buffer.

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/WebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamHeader.h"
#include "Runtime/Serialize/ByteBuilder.h"
#include "Tools/DataBuilder/WebStreamWriter.h"
#include "bench/BenchRatio.h"

#include <LzmaDec.h>

namespace
{
// Fixture is built once. It writes a one-member web stream from generated record bytes and keeps
// both the whole file and the LZMA bytes after its header. StreamFedInChunks creates a stream per
// pass and feeds it the file from a second thread in 16 KiB pieces, marking only the last as
// final. It then joins and waits for the stream to report one ready level. OneLzmaDecode decodes
// the LZMA bytes into one buffer. Both count DecodedSize bytes per pass in real time.
size_t DecodedSize()
{
    static const size_t size = BenchWorkload<size_t>(32u << 20, 1u << 20);
    return size;
}
constexpr size_t kChunk = 16384;

// Object records as serialized files hold them: IDs, class numbers, names, float fields, padding.
std::vector<UInt8> SerializedLikeBytes(size_t size)
{
    ByteBuilder bytes(false);
    // Fixed seed, so the bytes are the same on every run.
    UInt32 state = 12345;
    float walk = 0;
    for (UInt32 id = 1; bytes.Size() < size; ++id)
    {
        state = state * 1664525u + 1013904223u;
        // state >> 20 is 0 to 4095, so each step adds a value in [-0.5, 0.5).
        walk += float(state >> 20) / 4096.0f - 0.5f;
        // Per record: id * 2, a number 4 to 19 from the top four bits, a name ending in id % 97,
        // ten floats, one word and 12 zero bytes.
        bytes.U32(id * 2).U32(4 + (state >> 28)).String(std::string("Object") + std::to_string(id % 97));
        for (int i = 0; i < 10; ++i)
            bytes.F32(walk + float(i));
        bytes.U32(state >> 8).Zeros(12);
    }
    std::vector<UInt8> result = bytes.Get();
    // Truncated to exactly size bytes, so the last record may be cut.
    result.resize(size);
    return result;
}

struct Fixture
{
    std::vector<UInt8> file;
    std::vector<UInt8> lzma; // the file's LZMA stream alone
    Fixture()
    {
        WebStreamLayout layout;
        layout.compressionLevel = 1;
        layout.levelMemberCounts = {1};
        std::vector<WebStreamMember> members = {{"data.assets", {}}};
        members[0].bytes = SerializedLikeBytes(DecodedSize() - 4 - 12 - 8);
        std::string error;
        WriteWebStream(layout, members, file, error);
        VezudWebStreamHeader header;
        VezudWebStreamHeader::Read(header, file.data(), file.data() + file.size());
        // Drops headerSize bytes, leaving only what OneLzmaDecode reads.
        lzma.assign(file.begin() + header.headerSize, file.end());
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void* Alloc(void*, size_t size)
{
    return ::operator new(size);
}
void Free(void*, void* address)
{
    ::operator delete(address);
}
// Callbacks LzmaDecode uses to get and release its working memory.
ISzAlloc s_Allocator = {Alloc, Free};

void StreamFedInChunks(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        VezudWebStream* stream = new VezudWebStream(std::string(), 0);
        std::thread feeder(
            [&]
            {
                for (size_t position = 0; position < fixture.file.size(); position += kChunk)
                {
                    // The last piece is whatever remains, and only it carries the final flag.
                    size_t part = std::min(kChunk, fixture.file.size() - position);
                    stream->FeedData(fixture.file.data() + position, part, position + part == fixture.file.size());
                }
            });
        // Joined before waiting, so all data has been fed when WaitAndUpdate runs.
        feeder.join();
        stream->WaitAndUpdate();
        if (!stream->GetError().empty() || stream->GetReadyLevels() != 1)
            state.SkipWithError("the stream did not finish");
        stream->Release();
    }
    state.SetBytesProcessed(SInt64(state.iterations()) * SInt64(DecodedSize()));
}
BENCHMARK(StreamFedInChunks)->Unit(benchmark::kMillisecond)->UseRealTime();

void OneLzmaDecode(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        std::vector<UInt8> output(DecodedSize());
        SizeT outputSize = output.size();
        // Input starts 13 bytes in: the LZMA_PROPS_SIZE (5) property bytes passed separately
        // below, then an 8-byte field, as in the .lzma header.
        SizeT inputSize = fixture.lzma.size() - 13;
        ELzmaStatus status;
        SRes result = LzmaDecode(output.data(), &outputSize, fixture.lzma.data() + 13, &inputSize, fixture.lzma.data(),
                                 LZMA_PROPS_SIZE, LZMA_FINISH_END, &status, &s_Allocator);
        if (result != SZ_OK || outputSize != DecodedSize())
            state.SkipWithError("the decode failed");
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(SInt64(state.iterations()) * SInt64(DecodedSize()));
}
BENCHMARK(OneLzmaDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

VEZUD_BENCH_RATIO("32 MiB web stream fed in 16 KiB chunks from a thread / one LZMA decode",
                  "StreamFedInChunks/real_time", "OneLzmaDecode/real_time", 1.15, true);
} // namespace
