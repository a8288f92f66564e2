#pragma once

#include <cstddef>
#include <cstdint>

// Precomputed visibility for a level: our own kit and block format. A block lists occlusion objects and gates
// (each a user index and bounds) and view cells (bounds, the bit set of objects visible from the cell and, per
// gate, the objects the gate hides while it is closed). Little-endian, behind a magic and a version. A query
// takes the cell holding the camera (no cell: every object) minus what closed gates hide.
namespace Occlusion
{
struct Data;
struct Query;

constexpr uint32_t kMagic = 0x434F5A56; // "VZOC"
constexpr uint32_t kVersion = 1;
// The bytes a query object needs and the scratch memory of one query.
constexpr size_t kQueryStorageSize = 0x1D000;
constexpr size_t kScratchSize = 0x8800;
// Planes a camera carries besides its frustum.
constexpr int kMaxExtraPlanes = 4;

// A plane (nx, ny, nz, d): p is inside when n.p + d >= 0.
struct Camera
{
    float planes[6 + kMaxExtraPlanes][4];
    int planeCount;
    float position[3];
};

// Null for a block that is not ours, of another version, or damaged in any way.
Data* LoadData(const void* bytes, size_t size);
size_t GetDataSize(const Data* data);
// The block as loaded, GetDataSize bytes.
const void* GetDataBytes(const Data* data);
void ReleaseData(Data* data);
int GetObjectCount(const Data* data);
int GetGateCount(const Data* data);
// Out-of-range numbers answer -1.
int GetObjectUserIndex(const Data* data, int object);
int GetGateUserIndex(const Data* data, int gate);
// ((gates + 31) / 32) * 4.
size_t GetGateStateSize(const Data* data);

// The query lives in the caller's storage (at least kQueryStorageSize bytes); null when it does not fit.
Query* CreateQuery(void* storage, size_t storageSize, const Data* data);
void DestroyQuery(Query* query);
// One bit per gate, 1 = open; the query reads the caller's buffer (null: every gate closed).
void SetGateStates(Query* query, const uint32_t* states);
void SetGateBit(uint32_t* states, int gate, bool open);

// The frustum from a view-projection matrix (column-major), extra planes first, and the eye position.
void SetupCamera(Camera& camera, const float (*extraPlanes)[4], int extraPlaneCount, const float* viewProjection,
                 const float* position);
// Prepares kScratchSize bytes of scratch; false when the size is too small.
bool InitScratch(void* scratch, size_t size);
// Null detaches.
void AttachScratch(Query* query, void* scratch);
// Writes the object numbers that may be visible, ascending, at most capacity; answers their count.
int QueryVisible(Query* query, uint32_t mode, int* results, int capacity, const Camera& camera);
// False: the caller tests the results against its frustum itself.
bool ResultsNeedNoFrustumTest(const Query* query);
// Whether a box may be visible after the last query with this scratch (its frustum).
bool IsBoxVisible(const void* scratch, const float* boxMin, const float* boxMax);
} // namespace Occlusion
