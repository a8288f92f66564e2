/*
 * Keeps the level's culling scene as parallel arrays of records, world bounds and per-frame
 * visibility bits, indexed by each renderer's SceneHandle, plus the baked occlusion data and its
 * query. Removal moves the last record into the hole and tells its renderer the new handle.
 * Removal is deferred while callbacks walk the arrays under the modification lock. Each frame,
 * UpdateVisibilityStates rolls the seen bits over and BeginCameraPass rebuilds occlusion state
 * when dirty. CullForCamera then tests animations, records and intermediate renderers before
 * sending became-visible calls.
 */
#include "Runtime/Camera/VezudScene.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Platform/Occlusion/Occlusion.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/CullingUtility.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Vezud
{
IMPLEMENT_OBJECT_CLASS(Scene)

Scene::Scene(MemoryLabel label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
    , m_OcclusionQuery(nullptr)
    , m_QueryStorage(nullptr)
    , m_OcclusionData(nullptr)
    , m_QueryMode(1)
    , m_ModificationLock(0)
    , m_OcclusionDirty(false)
{
}

Scene::~Scene()
{
    // The occlusion data is released before the loop. Otherwise RemoveRecord(0) would keep a
    // static occlusion slot in place and the loop would never end.
    DeleteIntermediateRenderers(m_IntermediateRenderers);
    ReleaseOcclusionData();
    // Zeroing the lock makes every removal happen at once instead of being queued.
    m_ModificationLock = 0;
    bool hadRenderers = false;
    while (!m_Records.empty())
    {
        if (BaseRenderer* renderer = RemoveRecord(0))
        {
            hadRenderers = true;
            renderer->SetSceneHandle(kInvalidSceneHandle);
        }
    }
    if (hadRenderers)
        ErrorString("Scene is being destroyed while there are hidden renderers that are using it. This is likely an "
                    "editor script creating objects with hideFlags and leaving them enabled.");
}

template <class TransferFunction> void Scene::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsWriting())
    {
        // On writing, the live occlusion data's bytes are copied into the buffer so they are
        // serialized.
        const UInt8* bytes = static_cast<const UInt8*>(Occlusion::GetDataBytes(m_OcclusionData));
        m_PVSData.assign(bytes, bytes + Occlusion::GetDataSize(m_OcclusionData));
    }
    transfer.Transfer(m_PVSData, "m_PVSData");
    transfer.Align();
    TRANSFER(m_QueryMode);
    TRANSFER(m_PVSObjectsArray);
    TRANSFER(m_PVSPortalsArray);
    // On reading, the bytes are loaded into occlusion data, which marks the query for rebuilding.
    if (transfer.IsReading())
        SetOcclusionData(m_PVSData);
    if (transfer.IsReading() || transfer.IsWriting())
        std::vector<UInt8>().swap(m_PVSData);
}
IMPLEMENT_OBJECT_SERIALIZE(Scene)

void Scene::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // The next BeginCameraPass rebuilds the occlusion layout for the loaded level.
    m_OcclusionDirty = true;
}

// ---- registration -------------------------------------------------------------------------------

SceneHandle Scene::AddRendererRecord(BaseRenderer& renderer)
{
    // While locked, registration is refused with an invalid handle rather than queued.
    if (m_ModificationLock > 0)
        return kInvalidSceneHandle;
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    return AppendRecord(&renderer, renderer.GetLayer(), bounds);
}

SceneHandle Scene::AppendRecord(BaseRenderer* renderer, int layer, const AABB& bounds)
{
    SceneRecord record;
    record.renderer = renderer;
    record.layer = layer;
    m_Records.push_back(record);
    m_Bounds.push_back(bounds);
    m_States.push_back(0);
    // The new record is the last, so its handle is size - 1.
    return SceneHandle(m_Records.size() - 1);
}

BaseRenderer* Scene::RemoveRecord(SceneHandle handle)
{
    // Out-of-range handles are logged and give null.
    if (handle < 0 || handle >= int(m_Records.size()))
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneRecord& record = m_Records[size_t(handle)];
    // Every valid call returns the renderer the record held. The destructor uses this to reset
    // that renderer's handle.
    BaseRenderer* removed = record.renderer;
    if (m_ModificationLock > 0)
    {
        // The record is skipped from now on; its renderer may be gone before the removal is applied.
        if (!record.pendingRemoval)
            m_DeferredRemovals.push_back(handle);
        record.pendingRemoval = 1;
        record.renderer = nullptr;
        return removed;
    }
    // With occlusion data loaded, the first GetOcclusionObjectCount records stand in
    // occlusion-object order, so the slot is emptied where it is.
    if (m_OcclusionData != nullptr && handle < GetOcclusionObjectCount())
    {
        // Static occlusion objects keep their place.
        m_States[size_t(handle)] = 0;
        record.renderer = nullptr;
        record.boundsDirty = 0;
        record.pendingRemoval = 0;
        return removed;
    }
    // Swap-remove: with three records, removing handle 0 copies record 2 into index 0, tells its
    // renderer handle 0, then pops the end.
    const size_t last = m_Records.size() - 1;
    if (size_t(handle) != last && m_Records[last].renderer != nullptr)
    {
        m_Records[size_t(handle)] = m_Records[last];
        m_Bounds[size_t(handle)] = m_Bounds[last];
        // Any nonzero state of the moved record collapses to the kSeenThisFrame bit.
        m_States[size_t(handle)] = m_States[last] != 0 ? kSeenThisFrame : 0;
        if (m_Records[size_t(handle)].boundsDirty)
            m_DirtyBounds.push_back(handle);
        m_Records[size_t(handle)].renderer->SetSceneHandle(handle);
    }
    else if (size_t(handle) != last)
    {
        // The last record is a placeholder: it moves too, nobody to tell.
        m_Records[size_t(handle)] = m_Records[last];
        m_Bounds[size_t(handle)] = m_Bounds[last];
        m_States[size_t(handle)] = 0;
    }
    // The three arrays are popped together, so an index names the same record in each.
    m_Records.pop_back();
    m_Bounds.pop_back();
    m_States.pop_back();
    return removed;
}

void Scene::MarkBoundsDirty(SceneHandle handle)
{
    if (handle < 0 || handle >= int(m_Records.size()))
        return;
    SceneRecord& record = m_Records[size_t(handle)];
    if (record.boundsDirty)
        return;
    // The flag keeps a handle from being queued twice before the next refresh.
    record.boundsDirty = 1;
    m_DirtyBounds.push_back(handle);
}

void Scene::SetRecordBounds(SceneHandle handle, const AABB& bounds)
{
    if (handle < 0 || handle >= int(m_Records.size()))
        return;
    m_Bounds[size_t(handle)] = bounds;
    // Clearing the flag makes a queued refresh skip this handle, so the given bounds are not
    // overwritten from the renderer.
    m_Records[size_t(handle)].boundsDirty = 0;
}

void Scene::RefreshDirtyBounds()
{
    for (SceneHandle handle : m_DirtyBounds)
    {
        // Queued handles may have gone past the end or been cleaned since, so both are checked.
        if (handle < 0 || handle >= int(m_Records.size()))
            continue;
        SceneRecord& record = m_Records[size_t(handle)];
        if (!record.boundsDirty)
            continue;
        // Placeholders have no renderer. They keep their bounds and only the flag clears.
        if (record.renderer != nullptr)
            record.renderer->GetWorldAABB(m_Bounds[size_t(handle)]);
        record.boundsDirty = 0;
    }
    m_DirtyBounds.clear();
}

void Scene::ApplyDeferredRemovals()
{
    if (m_DeferredRemovals.empty())
        return;
    Array<SceneHandle> removals;
    removals.swap(m_DeferredRemovals);
    // Handles are sorted and deduplicated, then removed from the highest down, because swap-remove
    // only moves the last record. With five records and {1, 3} pending, removing 3 moves record 4
    // into 3, then removing 1 moves that record into 1.
    std::sort(removals.begin(), removals.end());
    removals.erase(std::unique(removals.begin(), removals.end()), removals.end());
    for (size_t i = removals.size(); i-- > 0;)
    {
        const SceneHandle handle = removals[i];
        if (handle < int(m_Records.size()))
            m_Records[size_t(handle)].pendingRemoval = 0;
        RemoveRecord(handle);
    }
}

void Scene::LockModifications(bool lock)
{
    // Locks nest as a count. An extra unlock stays at zero.
    m_ModificationLock += lock ? 1 : -1;
    if (m_ModificationLock < 0)
        m_ModificationLock = 0;
}

void Scene::DropIntermediateRenderers()
{
    DeleteIntermediateRenderers(m_IntermediateRenderers);
}

// ---- visibility across frames -------------------------------------------------------------------

void Scene::UpdateVisibilityStates()
{
    // Animations no camera saw last frame are made invisible, and their seen flags reset.
    BeginAnimationCulling();
    // The callbacks may not change the arrays under the walk: removals wait until it ends.
    LockModifications(true);
    // A state of only kVisibleAtFrameStart means visible at the last roll-over and not seen by any
    // pass since.
    for (size_t i = 0; i < m_States.size(); ++i)
        if (m_States[i] == kVisibleAtFrameStart && m_Records[i].renderer != nullptr)
            m_Records[i].renderer->RendererBecameInvisible();
    LockModifications(false);
    for (UInt8& state : m_States)
        state = (state & kSeenThisFrame) != 0 ? kVisibleAtFrameStart : 0;
    // Removals queued by the callbacks wait while an outer lock remains.
    if (!IsLocked())
        ApplyDeferredRemovals();
}

void Scene::ClearVisibilityStates()
{
    std::fill(m_States.begin(), m_States.end(), UInt8(0));
}

void Scene::NotifyNewlyVisible()
{
    LockModifications(true);
    for (size_t i = 0; i < m_States.size(); ++i)
        if (m_States[i] == kSeenThisFrame)
        {
            m_States[i] |= kBecameVisibleCalled;
            if (m_Records[i].renderer != nullptr)
                m_Records[i].renderer->RendererBecameVisible();
        }
    LockModifications(false);
}

void Scene::BeginCameraPass()
{
    // The flag is cleared first, so the rebuild runs once per change.
    if (m_OcclusionDirty)
    {
        m_OcclusionDirty = false;
        PrepareOcclusionData();
    }
}

// ---- animations culled by bounds -----------------------------------------------------------------

void Scene::AddAnimationNode(Animation& animation)
{
    animation.SetCullingNodeSeen(false);
    m_AnimationNodes.PushBack(animation.GetCullingNode());
}

void Scene::CullAnimationNodes(const CameraCullData& data)
{
    if (m_AnimationNodes.IsEmpty())
        return;
    // Seen ones are updated after the walk: their event handlers may destroy animations of the list.
    std::vector<std::pair<Animation*, SInt32>> seen;
    // The list is circular, so the walk stops at its root node.
    for (ListNode<Animation>* node = m_AnimationNodes.First(); node != nullptr && node != &m_AnimationNodes.Root();
         node = node->GetNextNode())
    {
        Animation* animation = node->GetData();
        GameObject* gameObject = animation->GetGameObjectPtr();
        if (animation->IsCullingNodeSeen() || gameObject == nullptr)
            continue;
        const int layer = gameObject->GetLayer();
        // Masking the layer with 31 keeps the shift inside the 32-bit culling mask.
        if ((data.cullingMask & (1u << (layer & 31))) == 0)
            continue;
        const AABB bounds = animation->GetCullingWorldBounds();
        if (!IntersectBoundsPlanes(bounds, data.planes, data.planeCount) || IsBeyondLayerDistance(layer, bounds, data))
            continue;
        animation->SetCullingNodeSeen(true);
        seen.emplace_back(animation, animation->GetInstanceID());
    }
    for (const auto& [animation, instanceID] : seen)
        if (InstanceIDToObject(instanceID) == animation && animation->GetCullingNode().IsInList())
            animation->SetVisible(true);
}

void Scene::BeginAnimationCulling()
{
    for (ListNode<Animation>* node = m_AnimationNodes.First(); node != nullptr && node != &m_AnimationNodes.Root();
         node = node->GetNextNode())
    {
        Animation* animation = node->GetData();
        // An animation unseen by every camera since the last reset becomes invisible.
        if (!animation->IsCullingNodeSeen())
            animation->SetVisible(false);
        animation->SetCullingNodeSeen(false);
    }
}

// ---- culling ------------------------------------------------------------------------------------

bool Scene::BoundsPassVisibility(const CameraCullData& data, const AABB& bounds) const
{
    // A camera with an occlusion scratch, attached by CullRecords, uses the occlusion box test
    // instead of the planes.
    if (data.occlusionScratch != nullptr)
    {
        const Vector3f min = bounds.GetMin();
        const Vector3f max = bounds.GetMax();
        return Occlusion::IsBoxVisible(data.occlusionScratch, &min.x, &max.x);
    }
    return IntersectBoundsPlanes(bounds, data.planes, data.planeCount);
}

bool Scene::RecordPassesCameraTests(const SceneRecord& record, const AABB& bounds, const CameraCullData& data) const
{
    // A null renderer marks a placeholder or a record awaiting removal.
    if ((data.cullingMask & (1u << (record.layer & 31))) == 0 || record.renderer == nullptr || record.pendingRemoval)
        return false;
    if (record.lodMask != 0)
    {
        // A LOD-controlled record passes only when its group's active levels overlap its mask.
        // Without computed masks it fails.
        if (data.lodVisibility == nullptr || (data.lodVisibility[record.lodGroupIndex] & record.lodMask) == 0)
            return false;
    }
    return !IsBeyondLayerDistance(record.layer, bounds, data);
}

void Scene::CullForCamera(CameraCullData& data, SceneCullCallback callback, void* context,
                          const IntermediateRendererList* extra)
{
    // First, so that animations coming into view move their renderers before those are culled.
    CullAnimationNodes(data);
    LODGroupManager& lods = GetLODGroupManager();
    // The masks live only for this pass and are cleared below.
    data.lodVisibility = lods.ComputeLODMasks(data);
    CullRecords(data, callback, context);
    CullExtraRenderers(data, callback, context, m_IntermediateRenderers);
    if (extra != nullptr)
        CullExtraRenderers(data, callback, context, *extra);
    data.lodVisibility = nullptr;
    if (data.occlusionScratch != nullptr)
    {
        // The scratch allocated by CullRecords stays until the intermediate renderers have been
        // tested with it.
        std::free(data.occlusionScratch);
        data.occlusionScratch = nullptr;
    }
    // Became-visible calls run after all culling for this camera.
    NotifyNewlyVisible();
}

void Scene::CullRecords(CameraCullData& data, SceneCullCallback callback, void* context)
{
    // Bounds must be current before any test reads m_Bounds.
    RefreshDirtyBounds();
    const int count = int(m_Records.size());
    // After PrepareOcclusionData, the static occlusion objects are the first staticCount records.
    const int staticCount = std::min(GetOcclusionObjectCount(), count);
    m_Candidates.clear();
    m_Candidates.reserve(size_t(count));
    if (m_OcclusionQuery != nullptr && data.occlusionCulling)
    {
        Occlusion::Camera camera;
        // The first six planes form the frustum, and the rest pass as extra planes of normal and
        // distance, at most kMaxExtraPlanes. Eight planes give two extras.
        const int extraPlanes = std::clamp(data.planeCount - 6, 0, Occlusion::kMaxExtraPlanes);
        float planes[Occlusion::kMaxExtraPlanes][4];
        for (int i = 0; i < extraPlanes; ++i)
        {
            const Plane& plane = data.planes[6 + i];
            planes[i][0] = plane.normal.x;
            planes[i][1] = plane.normal.y;
            planes[i][2] = plane.normal.z;
            planes[i][3] = plane.distance;
        }
        Occlusion::SetupCamera(camera, planes, extraPlanes, data.viewProjection.GetPtr(), &data.cameraPosition.x);
        // The scratch is detached from the query afterwards but stays on data, so dynamic records
        // and intermediate renderers see the same occlusion state.
        void* scratch = std::malloc(Occlusion::kScratchSize);
        Occlusion::InitScratch(scratch, Occlusion::kScratchSize);
        Occlusion::AttachScratch(m_OcclusionQuery, scratch);
        data.occlusionScratch = scratch;
        // The result buffer gets at least one slot, even with no static objects.
        m_OcclusionResults.resize(size_t(std::max(staticCount, 1)));
        const int found =
            Occlusion::QueryVisible(m_OcclusionQuery, m_QueryMode, m_OcclusionResults.data(), staticCount, camera);
        Occlusion::AttachScratch(m_OcclusionQuery, nullptr);
        // When the library says its results need no frustum test, the plane test is skipped.
        const bool asIs = Occlusion::ResultsNeedNoFrustumTest(m_OcclusionQuery);
        for (int i = 0; i < found; ++i)
        {
            const int index = m_OcclusionResults[size_t(i)];
            // Returned indices outside the static range name no record here and are dropped.
            if (index < 0 || index >= staticCount)
                continue;
            if (asIs || IntersectBoundsPlanes(m_Bounds[size_t(index)], data.planes, data.planeCount))
                m_Candidates.push_back(index);
        }
        // Dynamic records come after the static ones and take the box test.
        for (int i = staticCount; i < count; ++i)
            if (BoundsPassVisibility(data, m_Bounds[size_t(i)]))
                m_Candidates.push_back(i);
    }
    else
    {
        // Without a query or with occlusion culling off, every record takes the plane test.
        const AABB* bounds = m_Bounds.data();
        for (int i = 0; i < count; ++i)
            if (IntersectBoundsPlanes(bounds[i], data.planes, data.planeCount))
                m_Candidates.push_back(i);
    }
    for (int index : m_Candidates)
    {
        const SceneRecord& record = m_Records[size_t(index)];
        const AABB& bounds = m_Bounds[size_t(index)];
        if (!RecordPassesCameraTests(record, bounds, data))
            continue;
        // Only records the callback accepts are marked seen. The roll-over and NotifyNewlyVisible
        // read that bit.
        if (callback(context, record, bounds))
            m_States[size_t(index)] |= kSeenThisFrame;
    }
}

void Scene::CullExtraRenderers(CameraCullData& data, SceneCullCallback callback, void* context,
                               const IntermediateRendererList& list)
{
    for (IntermediateRenderer* item : list)
    {
        if (item == nullptr)
            continue;
        const AABB& bounds = item->GetWorldBounds();
        // Intermediate renderers have no slot in m_States, so nothing marks them seen.
        if (BoundsPassVisibility(data, bounds) && RecordPassesCameraTests(item->GetRecord(), bounds, data))
            callback(context, item->GetRecord(), bounds);
    }
}

// ---- occlusion data -----------------------------------------------------------------------------

int Scene::GetOcclusionObjectCount() const
{
    return Occlusion::GetObjectCount(m_OcclusionData);
}

void Scene::SetOcclusionData(const std::vector<UInt8>& bytes)
{
    ReleaseOcclusionData();
    // An empty buffer leaves the scene without occlusion data. Either way the layout is rebuilt at
    // the next camera pass.
    if (!bytes.empty())
        m_OcclusionData = Occlusion::LoadData(bytes.data(), bytes.size());
    m_OcclusionDirty = true;
}

void Scene::SetOcclusionObjects(const std::vector<PPtr<Renderer>>& renderers)
{
    m_PVSObjectsArray.assign(renderers.begin(), renderers.end());
    m_OcclusionDirty = true;
}

void Scene::SetOcclusionPortalCount(int count)
{
    // A negative count gives no portals.
    m_PVSPortalsArray.assign(size_t(std::max(count, 0)), PPtr<Object>());
    m_OcclusionDirty = true;
}

void Scene::SetGateOpen(int gate, bool open)
{
    // Gate calls are ignored until a query with gates exists, or when the gate is out of range.
    if (m_PortalStates.empty() || gate < 0 || gate >= Occlusion::GetGateCount(m_OcclusionData))
        return;
    Occlusion::SetGateBit(m_PortalStates.data(), gate, open);
}

void Scene::DiscardOcclusionQuery()
{
    if (m_OcclusionQuery != nullptr)
    {
        // The query lives inside m_QueryStorage, so it is destroyed before that storage is freed.
        Occlusion::DestroyQuery(m_OcclusionQuery);
        m_OcclusionQuery = nullptr;
    }
    std::free(m_QueryStorage);
    m_QueryStorage = nullptr;
    Array<UInt32>().swap(m_PortalStates);
}

void Scene::ReleaseOcclusionData()
{
    DiscardOcclusionQuery();
    Occlusion::ReleaseData(m_OcclusionData);
    m_OcclusionData = nullptr;
}

void Scene::SwapRecords(int a, int b)
{
    std::swap(m_Records[size_t(a)], m_Records[size_t(b)]);
    std::swap(m_Bounds[size_t(a)], m_Bounds[size_t(b)]);
    std::swap(m_States[size_t(a)], m_States[size_t(b)]);
    // Each moved renderer is told its new handle so the handle keeps naming its record.
    if (m_Records[size_t(a)].renderer != nullptr)
        m_Records[size_t(a)].renderer->SetSceneHandle(a);
    if (m_Records[size_t(b)].renderer != nullptr)
        m_Records[size_t(b)].renderer->SetSceneHandle(b);
}

void Scene::PrepareOcclusionData()
{
    // SwapRecords moves records without updating m_DirtyBounds, so pending refreshes are done
    // before anything moves.
    RefreshDirtyBounds();
    DiscardOcclusionQuery();
    // Every record's occlusion index is cleared so renderers can be claimed afresh.
    for (SceneRecord& record : m_Records)
        record.occlusionIndex = -1;
    // Placeholders go while the data is set aside, so they are really removed.
    Occlusion::Data* data = m_OcclusionData;
    m_OcclusionData = nullptr;
    for (int i = 0; i < int(m_Records.size());)
    {
        // i stays put after a removal, because the former last record now sits in slot i and still
        // needs checking.
        if (m_Records[size_t(i)].renderer == nullptr)
            RemoveRecord(i);
        else
            ++i;
    }
    m_OcclusionData = data;
    if (data == nullptr)
        return;

    const int objects = Occlusion::GetObjectCount(data);
    for (int i = 0; i < objects; ++i)
    {
        // User indices come from level data: only those inside the object array name a renderer.
        const int k = Occlusion::GetObjectUserIndex(data, i);
        int handle = kInvalidSceneHandle;
        if (k >= 0 && k < int(m_PVSObjectsArray.size()))
            if (Renderer* renderer = m_PVSObjectsArray[size_t(k)].Get())
            {
                const SceneHandle own = renderer->GetSceneHandle();
                // A renderer named by a second object gets a placeholder for that one.
                if (own >= 0 && own < int(m_Records.size()) && m_Records[size_t(own)].occlusionIndex == -1)
                    handle = own;
            }
        if (handle == kInvalidSceneHandle)
            handle = AppendRecord(nullptr, 0, AABB::zero);
        m_Records[size_t(handle)].occlusionIndex = i;
    }
    // Each record is swapped to the slot of its occlusion index until slot p holds object p or a
    // dynamic record (-1). With indices [2, -1, 0], swapping slots 0 and 2 gives [0, -1, 2].
    // Afterwards object i sits at handle i, the layout RemoveRecord and CullRecords assume.
    for (int p = 0; p < int(m_Records.size()); ++p)
        for (int q = m_Records[size_t(p)].occlusionIndex; q != -1 && q != p; q = m_Records[size_t(p)].occlusionIndex)
            SwapRecords(p, q);

    // The query is built inside storage allocated here, and DiscardOcclusionQuery frees both.
    m_QueryStorage = std::malloc(Occlusion::kQueryStorageSize);
    m_OcclusionQuery = Occlusion::CreateQuery(m_QueryStorage, Occlusion::kQueryStorageSize, data);
    const int gates = Occlusion::GetGateCount(data);
    if (gates > 0)
    {
        // Every gate starts closed; portals open theirs.
        m_PortalStates.assign(Occlusion::GetGateStateSize(data) / 4, 0u);
        Occlusion::SetGateStates(m_OcclusionQuery, m_PortalStates.data());
    }
}
} // namespace Vezud

Vezud::Scene* GetCullingScene()
{
    return static_cast<Vezud::Scene*>(ManagerAtIndex(ManagerContext::kScene));
}
