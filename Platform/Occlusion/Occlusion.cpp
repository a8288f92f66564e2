/*
 * Loads a precomputed visibility block into an owned copy after checking its header and exact
 * size, then answers queries from it. QueryVisible finds the first view cell that contains the
 * camera and lists each object in that cell's bit set that no closed gate hides. Gate states come
 * from a caller-owned bit buffer that the Query only points to, and the Query itself lives in
 * caller storage, so the Data and that buffer must outlive it. An optional scratch, prepared by
 * InitScratch and attached to a query, receives each query's frustum planes so IsBoxVisible can
 * later test boxes against them.
 */
#include "Platform/Occlusion/Occlusion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace Occlusion
{
namespace
{
// Six u32 fields: magic, version, object count, gate count, cell count and a word that must be
// zero.
constexpr size_t kHeaderSize = 24;
// One u32 user index followed by a box of six floats.
constexpr size_t kEntrySize = 28;
// A cell's box of six floats; its bit sets follow it.
constexpr size_t kCellBoundsSize = 24;
// These caps keep the size arithmetic in LoadData well inside 64 bits, so an absurd count fails
// the size check instead of wrapping.
constexpr uint32_t kMaxObjects = 1u << 16;
constexpr uint32_t kMaxGates = 1u << 12;
constexpr uint32_t kMaxCells = 1u << 16;
constexpr uint32_t kScratchMagic = 0x5343524Du;

uint32_t ReadU32(const uint8_t* p)
{
    // Assembles the value little-endian byte by byte, so the result does not depend on the host's
    // byte order or on alignment.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

float ReadFloat(const uint8_t* p)
{
    const uint32_t bits = ReadU32(p);
    float value;
    // memcpy reinterprets the bits without breaking aliasing rules.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

struct Box
{
    float min[3];
    float max[3];
};

// The three minimum coordinates come first, then the three maximum ones, matching the writer's
// PutBox.
Box ReadBox(const uint8_t* p)
{
    Box box;
    for (int i = 0; i < 3; ++i)
    {
        box.min[i] = ReadFloat(p + 4 * i);
        box.max[i] = ReadFloat(p + 12 + 4 * i);
    }
    return box;
}

bool Contains(const Box& box, const float* point)
{
    for (int i = 0; i < 3; ++i)
        if (!(point[i] >= box.min[i] && point[i] <= box.max[i]))
            return false;
    return true;
}

// The magic marks memory that InitScratch has prepared; IsBoxVisible checks it before trusting the
// planes.
struct Scratch
{
    uint32_t magic;
    int planeCount;
    float planes[6 + kMaxExtraPlanes][4];
};
static_assert(sizeof(Scratch) <= kScratchSize, "the frustum fits the scratch");
} // namespace

// Owns a copy of the block; the offsets locate the object entries, gate entries and cells within
// it.
struct Data
{
    std::vector<uint8_t> bytes;
    uint32_t objectCount = 0;
    uint32_t gateCount = 0;
    uint32_t cellCount = 0;
    // Words of one object bit set.
    uint32_t words = 0;
    size_t objectsAt = 0;
    size_t gatesAt = 0;
    size_t cellsAt = 0;
    // Bytes per cell: the box plus one visible set and one hidden set per gate.
    size_t cellSize = 0;
};

// Only pointers: the data, the caller's gate bits and an optional scratch, none of them owned.
struct Query
{
    const Data* data;
    const uint32_t* gateStates;
    Scratch* scratch;
};
static_assert(sizeof(Query) <= kQueryStorageSize, "the query fits its storage");

Data* LoadData(const void* bytes, size_t size)
{
    if (bytes == nullptr || size < kHeaderSize)
        return nullptr;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (ReadU32(p) != kMagic || ReadU32(p + 4) != kVersion || ReadU32(p + 20) != 0)
        return nullptr;
    const uint32_t objects = ReadU32(p + 8);
    const uint32_t gates = ReadU32(p + 12);
    const uint32_t cells = ReadU32(p + 16);
    if (objects > kMaxObjects || gates > kMaxGates || cells > kMaxCells)
        return nullptr;
    // Worked example for 3 objects, 1 gate, 1 cell: words = 1, cellSize = 24 + 1 * 4 * 2 = 32,
    // total = 24 + 4 * 28 + 32 = 168.
    const uint64_t words = (uint64_t(objects) + 31) / 32;
    const uint64_t cellSize = kCellBoundsSize + words * 4 * (1 + uint64_t(gates));
    const uint64_t total = kHeaderSize + (uint64_t(objects) + gates) * kEntrySize + uint64_t(cells) * cellSize;
    // The size must match exactly, so both a truncated block and one with trailing bytes are
    // refused.
    if (total != size)
        return nullptr;
    Data* data = new (std::nothrow) Data;
    if (data == nullptr)
        return nullptr;
    // Copies the bytes, so the caller may free its buffer once this returns.
    data->bytes.assign(p, p + size);
    data->objectCount = objects;
    data->gateCount = gates;
    data->cellCount = cells;
    data->words = uint32_t(words);
    data->objectsAt = kHeaderSize;
    data->gatesAt = kHeaderSize + size_t(objects) * kEntrySize;
    data->cellsAt = data->gatesAt + size_t(gates) * kEntrySize;
    data->cellSize = size_t(cellSize);
    return data;
}

size_t GetDataSize(const Data* data)
{
    return data != nullptr ? data->bytes.size() : 0;
}

const void* GetDataBytes(const Data* data)
{
    return data != nullptr ? data->bytes.data() : nullptr;
}

void ReleaseData(Data* data)
{
    delete data;
}

int GetObjectCount(const Data* data)
{
    return data != nullptr ? int(data->objectCount) : 0;
}

int GetGateCount(const Data* data)
{
    return data != nullptr ? int(data->gateCount) : 0;
}

int GetObjectUserIndex(const Data* data, int object)
{
    if (data == nullptr || object < 0 || uint32_t(object) >= data->objectCount)
        return -1;
    return int(ReadU32(data->bytes.data() + data->objectsAt + size_t(object) * kEntrySize));
}

int GetGateUserIndex(const Data* data, int gate)
{
    if (data == nullptr || gate < 0 || uint32_t(gate) >= data->gateCount)
        return -1;
    return int(ReadU32(data->bytes.data() + data->gatesAt + size_t(gate) * kEntrySize));
}

size_t GetGateStateSize(const Data* data)
{
    // Rounds up to whole 32-bit words: 1 gate gives 4 bytes, 33 gates give 8.
    return data != nullptr ? (size_t(data->gateCount) + 31) / 32 * 4 : 0;
}

Query* CreateQuery(void* storage, size_t storageSize, const Data* data)
{
    if (storage == nullptr || storageSize < kQueryStorageSize || data == nullptr)
        return nullptr;
    // Gate states and scratch start unset: every gate reads as closed and no frustum is recorded
    // until they are attached.
    return new (storage) Query{data, nullptr, nullptr};
}

void DestroyQuery(Query* query)
{
    if (query != nullptr)
        query->~Query();
}

void SetGateStates(Query* query, const uint32_t* states)
{
    if (query != nullptr)
        query->gateStates = states;
}

void SetGateBit(uint32_t* states, int gate, bool open)
{
    if (states == nullptr || gate < 0)
        return;
    // Writes word gate / 32 of the caller's buffer, which must hold GetGateStateSize bytes.
    const uint32_t bit = 1u << (gate & 31);
    if (open)
        states[gate / 32] |= bit;
    else
        states[gate / 32] &= ~bit;
}

void SetupCamera(Camera& camera, const float (*extraPlanes)[4], int extraPlaneCount, const float* m,
                 const float* position)
{
    int count = 0;
    // Extra planes beyond kMaxExtraPlanes are ignored, so the total never exceeds the array.
    for (int i = 0; i < extraPlaneCount && i < kMaxExtraPlanes; ++i, ++count)
        std::memcpy(camera.planes[count], extraPlanes[i], sizeof(camera.planes[count]));
    // Rows of the column-major matrix: left, right, bottom, top, near, far.
    for (int k = 0; k < 6; ++k, ++count)
    {
        const int row = k / 2;
        // Even k adds row k / 2 to the fourth row, odd k subtracts it; with an identity matrix, k
        // = 0 gives (1, 0, 0, 1), the plane x >= -1.
        const float sign = (k % 2) == 0 ? 1.0f : -1.0f;
        float* plane = camera.planes[count];
        for (int c = 0; c < 4; ++c)
            plane[c] = m[3 + 4 * c] + sign * m[row + 4 * c];
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // Dividing by the normal's length makes plane distances metric; a degenerate plane with a
        // zero normal is left as it is.
        if (length > 0.0f)
            for (float& value : camera.planes[count])
                value /= length;
    }
    camera.planeCount = count;
    for (int i = 0; i < 3; ++i)
        camera.position[i] = position[i];
}

bool InitScratch(void* scratch, size_t size)
{
    if (scratch == nullptr || size < kScratchSize)
        return false;
    Scratch* s = new (scratch) Scratch;
    s->magic = kScratchMagic;
    s->planeCount = 0;
    return true;
}

void AttachScratch(Query* query, void* scratch)
{
    if (query != nullptr)
        query->scratch = static_cast<Scratch*>(scratch);
}

int QueryVisible(Query* query, uint32_t /*mode*/, int* results, int capacity, const Camera& camera)
{
    if (query == nullptr || query->data == nullptr)
        return 0;
    if (Scratch* scratch = query->scratch)
    {
        // A negative plane count is clamped to zero and a large one to the array size, so the copy
        // stays inside the scratch.
        scratch->planeCount = camera.planeCount < 0 ? 0 : std::min(camera.planeCount, 6 + kMaxExtraPlanes);
        std::memcpy(scratch->planes, camera.planes, sizeof(float) * 4 * size_t(scratch->planeCount));
    }
    const Data& data = *query->data;
    const uint8_t* cell = nullptr;
    // The first cell whose box holds the camera wins; later cells that also contain it are never
    // consulted.
    for (uint32_t i = 0; i < data.cellCount && cell == nullptr; ++i)
    {
        const uint8_t* candidate = data.bytes.data() + data.cellsAt + size_t(i) * data.cellSize;
        if (Contains(ReadBox(candidate), camera.position))
            cell = candidate;
    }
    int count = 0;
    for (uint32_t object = 0; object < data.objectCount && count < capacity; ++object)
    {
        // With no containing cell the test is skipped and every object is listed, up to capacity.
        if (cell != nullptr)
        {
            const size_t word = object / 32;
            const uint32_t bit = 1u << (object % 32);
            const uint8_t* sets = cell + kCellBoundsSize;
            if ((ReadU32(sets + word * 4) & bit) == 0)
                continue;
            bool hidden = false;
            for (uint32_t gate = 0; gate < data.gateCount && !hidden; ++gate)
            {
                const bool open = query->gateStates != nullptr && (query->gateStates[gate / 32] >> (gate % 32)) & 1u;
                if (!open)
                    hidden = (ReadU32(sets + (size_t(1 + gate) * data.words + word) * 4) & bit) != 0;
            }
            if (hidden)
                continue;
        }
        results[count++] = int(object);
    }
    return count;
}

bool ResultsNeedNoFrustumTest(const Query*)
{
    return false;
}

bool IsBoxVisible(const void* scratch, const float* boxMin, const float* boxMax)
{
    const Scratch* s = static_cast<const Scratch*>(scratch);
    // Unprepared scratch cannot reject anything, so the box is reported as possibly visible.
    if (s == nullptr || s->magic != kScratchMagic)
        return true;
    for (int i = 0; i < s->planeCount; ++i)
    {
        const float* plane = s->planes[i];
        float distance = plane[3];
        for (int a = 0; a < 3; ++a)
        {
            const float center = (boxMin[a] + boxMax[a]) * 0.5f;
            const float extent = (boxMax[a] - boxMin[a]) * 0.5f;
            // Adds the box's extent projected onto the normal, giving the distance of the corner
            // farthest along the plane's inside direction.
            distance += plane[a] * center + std::fabs(plane[a]) * extent;
        }
        // Even that farthest corner is outside this plane, so the whole box is.
        if (distance < 0.0f)
            return false;
    }
    return true;
}
} // namespace Occlusion
