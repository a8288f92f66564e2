#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/SceneRecord.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/LinkedList.h"

class Animation;
class Renderer;
struct CameraCullData;
namespace Occlusion
{
struct Data;
struct Query;
} // namespace Occlusion

// Called for each record that passed every test; answers whether the record counts as visible.
typedef bool (*SceneCullCallback)(void* context, const SceneRecord& record, const AABB& bounds);

namespace Vezud
{
// The per-level culling scene: a record, world bounds and a visibility state per registered renderer, the
// frustum, layer, distance, level-of-detail and occlusion tests of a camera's cull, and the visibility
// callbacks across frames.
class Scene : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(Scene, LevelGameManager, 29, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Bits of a record's visibility state.
    enum
    {
        kSeenThisFrame = 1,
        kVisibleAtFrameStart = 2,
        kBecameVisibleCalled = 4,
    };

    Scene(MemoryLabel label, ObjectCreationMode mode);
    ~Scene() override;

    void OnAfterLoad(int mode) override;

    // Registration. -1 while modifications are locked.
    SceneHandle AddRendererRecord(BaseRenderer& renderer);
    SceneHandle AppendRecord(BaseRenderer* renderer, int layer, const AABB& bounds);
    BaseRenderer* RemoveRecord(SceneHandle handle);
    void MarkBoundsDirty(SceneHandle handle);
    void SetRecordBounds(SceneHandle handle, const AABB& bounds);
    int GetRecordCount() const { return int(m_Records.size()); }
    SceneRecord& GetRecord(SceneHandle handle) { return m_Records[size_t(handle)]; }
    const AABB& GetRecordBounds(SceneHandle handle) const { return m_Bounds[size_t(handle)]; }
    UInt8 GetVisibilityState(SceneHandle handle) const { return m_States[size_t(handle)]; }

    // Per frame and per camera.
    void UpdateVisibilityStates();
    void ClearVisibilityStates();
    void BeginCameraPass();
    void ApplyDeferredRemovals();
    void CullForCamera(CameraCullData& data, SceneCullCallback callback, void* context,
                       const IntermediateRendererList* extra);
    void LockModifications(bool lock);
    bool IsLocked() const { return m_ModificationLock > 0; }
    IntermediateRendererList& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void DropIntermediateRenderers();

    // Animations culled by bounds. A camera's cull makes each one it sees visible (it animates at once); the start
    // of the next frame's scene work hides the ones no camera saw.
    void AddAnimationNode(Animation& animation);
    void CullAnimationNodes(const CameraCullData& data);
    void BeginAnimationCulling();

    // Occlusion data. A block the kit cannot use leaves the scene without data.
    void SetOcclusionData(const std::vector<UInt8>& bytes);
    bool HasOcclusionData() const { return m_OcclusionData != nullptr; }
    int GetOcclusionObjectCount() const;
    // Opens or closes one gate of the loaded data (an occlusion portal's state).
    void SetGateOpen(int gate, bool open);
    void SetOcclusionObjects(const std::vector<PPtr<Renderer>>& renderers);
    void SetOcclusionPortalCount(int count);
    void PrepareOcclusionData();

private:
    void RefreshDirtyBounds();
    void CullRecords(CameraCullData& data, SceneCullCallback callback, void* context);
    void CullExtraRenderers(CameraCullData& data, SceneCullCallback callback, void* context,
                            const IntermediateRendererList& list);
    void NotifyNewlyVisible();
    void DiscardOcclusionQuery();
    void ReleaseOcclusionData();
    void SwapRecords(int a, int b);
    bool BoundsPassVisibility(const CameraCullData& data, const AABB& bounds) const;
    bool RecordPassesCameraTests(const SceneRecord& record, const AABB& bounds, const CameraCullData& data) const;

    template <class T> using Array = std::vector<T, STLAllocator<T, kMemRenderer>>;

    IntermediateRendererList m_IntermediateRenderers;
    Array<SceneHandle> m_DeferredRemovals;
    Array<PPtr<Renderer>> m_PVSObjectsArray;
    Array<PPtr<Object>> m_PVSPortalsArray;
    Array<SceneRecord> m_Records;
    Array<AABB> m_Bounds;
    Array<UInt8> m_States;
    Array<SceneHandle> m_DirtyBounds;
    // Candidate buffers of a cull, kept between culls.
    Array<int> m_Candidates;
    Array<int> m_OcclusionResults;
    Occlusion::Query* m_OcclusionQuery;
    void* m_QueryStorage;
    Array<UInt32> m_PortalStates;
    Occlusion::Data* m_OcclusionData;
    std::vector<UInt8> m_PVSData;
    UInt32 m_QueryMode;
    int m_ModificationLock;
    bool m_OcclusionDirty;
    ListHead<Animation> m_AnimationNodes;
};
} // namespace Vezud

// The current level's culling scene (manager slot 18); null when none.
Vezud::Scene* GetCullingScene();
