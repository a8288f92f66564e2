// The occlusion kit's loader over arbitrary bytes, and a query with every gate open and closed on what loads.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/Occlusion/Occlusion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // Returns null for bytes it refuses, and then nothing else runs.
    Occlusion::Data* data = Occlusion::LoadData(bytes, size);
    if (data == nullptr)
        return 0;
    // Both buffers take the kit's fixed sizes, whatever was loaded.
    std::vector<uint8_t> storage(Occlusion::kQueryStorageSize);
    std::vector<uint8_t> scratch(Occlusion::kScratchSize);
    Occlusion::Query* query = Occlusion::CreateQuery(storage.data(), storage.size(), data);
    // The gate state size in bytes becomes 32-bit words plus one, so the vector is never empty;
    // for example, 6 bytes give 2 words.
    std::vector<uint32_t> gates(Occlusion::GetGateStateSize(data) / 4 + 1, 0u);
    Occlusion::SetGateStates(query, gates.data());
    const int objects = Occlusion::GetObjectCount(data);
    // One slot more than the object count, so zero objects still give a valid pointer.
    std::vector<int> results(size_t(objects) + 1);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float position[3] = {0, 0, 0};
    Occlusion::Camera camera;
    // The camera has an identity matrix, sits at the origin and gets no extra planes.
    Occlusion::SetupCamera(camera, nullptr, 0, identity, position);
    Occlusion::InitScratch(scratch.data(), scratch.size());
    Occlusion::AttachScratch(query, scratch.data());
    // Pass 0 clears every gate and pass 1 sets every gate; any returned index outside 0 to objects
    // - 1 traps.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int gate = 0; gate < Occlusion::GetGateCount(data); ++gate)
            Occlusion::SetGateBit(gates.data(), gate, pass == 1);
        const int found = Occlusion::QueryVisible(query, 1, results.data(), objects, camera);
        for (int i = 0; i < found; ++i)
            if (results[size_t(i)] < 0 || results[size_t(i)] >= objects)
                __builtin_trap();
    }
    // Each object's user index is read and discarded.
    for (int i = 0; i < objects; ++i)
        (void)Occlusion::GetObjectUserIndex(data, i);
    const float low[3] = {-1, -1, -1};
    const float high[3] = {1, 1, 1};
    (void)Occlusion::IsBoxVisible(scratch.data(), low, high);
    // The query was created over the data, so it goes before the data is released.
    Occlusion::DestroyQuery(query);
    Occlusion::ReleaseData(data);
    return 0;
}
