/*
 * Expands one X-macro label list into an index enum and into a normal and a temporary constant for
 * each label, and the source file expands the same list into the name table. Normal labels take
 * indices 0 to 72, index 73 is the separator, and each temporary constant is kFirstTempLabel plus
 * the normal index.
 */
#pragma once

#include "Runtime/Utilities/Types.h"

// Every allocation names one of these labels. Labels 74 to 146 are the temporary twins of 0 to 72,
// served by the calling thread's stack allocator.
typedef SInt32 MemoryLabel;

// clang-format off
#define VEZUD_MEMORY_LABELS(X)                                                                                      \
    X(Default) X(Permanent) X(NewDelete) X(MallocFree) X(PVS) X(DynamicGeometry) X(VertexData)                     \
    X(ImmediateGeometry) X(Geometry) X(BatchedGeometry) X(Particles) X(Texture) X(TextureCache) X(Animation)       \
    X(Audio) X(AudioData) X(AudioProcessing) X(Font) X(Physics) X(Serialization) X(IO) X(IO2) X(ThreadStack)       \
    X(TextAsset) X(GarbageCollector) X(GLib) X(GLibImage) X(Mono) X(MonoCode) X(BaseObject) X(Resource)            \
    X(Renderer) X(Transform) X(File) X(TempOverflow) X(Network) X(WebCam) X(Profiler) X(MemoryProfiler)            \
    X(MemoryProfilerString) X(Skinning) X(Terrain) X(Shadow) X(STL) X(DynamicArray) X(UTF16String) X(Utility)      \
    X(PoolAlloc) X(Navigation) X(AssetServerCache) X(TypeTree) X(ScriptManager) X(EditorGui) X(EditorUtility)      \
    X(VersionControl) X(UndoBuffer) X(AssetDatabase) X(WiiDefault1) X(WiiDefault2) X(WiiRVLAux1) X(WiiRVLAux2)    \
    X(WiiRenderTexture) X(WiiStrapReminder) X(WiiHBM) X(WiiMovie) X(WiiInput) X(WiiNand) X(WiiVI) X(WiiSkinning)  \
    X(WiiPThreads) X(PS3VideoMemory) X(PS3RingBuffers) X(PS3RSXBuffers)
// clang-format on

namespace MemoryLabelIndex
{
// Counts the list, so the static assert below catches a label added or removed without updating
// the separator, the first temporary index and the total count.
enum
{
#define VEZUD_LABEL_INDEX(name) k##name,
    VEZUD_MEMORY_LABELS(VEZUD_LABEL_INDEX)
#undef VEZUD_LABEL_INDEX
        kCount
};
} // namespace MemoryLabelIndex

constexpr MemoryLabel kMemLabelSeparator = 73;
constexpr MemoryLabel kFirstTempLabel = 74;
constexpr MemoryLabel kMemLabelCount = 147;
static_assert(MemoryLabelIndex::kCount == 73, "73 labels before the separator");

// For example, Default gives kMemDefault 0 and kMemDefaultTemp 74, and the last entry,
// PS3RSXBuffers, gives 72 and 146.
#define VEZUD_LABEL_CONSTANT(name)                                                                                     \
    constexpr MemoryLabel kMem##name = MemoryLabelIndex::k##name;                                                      \
    constexpr MemoryLabel kMem##name##Temp = kFirstTempLabel + MemoryLabelIndex::k##name;
VEZUD_MEMORY_LABELS(VEZUD_LABEL_CONSTANT)
#undef VEZUD_LABEL_CONSTANT

inline bool IsTempLabel(MemoryLabel label)
{
    // The separator, 73, is neither a normal nor a temporary label.
    return label >= kFirstTempLabel && label < kMemLabelCount;
}

// "Default", ... "MemLabelSeperator", "DefaultTemp", ...; null above 146.
const char* GetMemoryLabelName(MemoryLabel label);
