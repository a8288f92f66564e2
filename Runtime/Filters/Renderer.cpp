/*
 * Keeps each renderer's record in the culling scene in step with its enabled, scene-visible and
 * active state, holds its material list and subset table, and computes its world matrix and
 * bounds. Changes of state do not touch the scene directly: they queue the renderer on a global
 * list, and UpdateChangedRenderers later adds, refreshes or removes the record. Removal, though,
 * happens at once on disable or deactivation. Bounds and transform changes only set dirty flags,
 * which UpdateTransformInfo consumes. Free helpers at the end answer a game object's world and
 * local bounds from its showing renderer or its mesh filter.
 */
#include "Runtime/Filters/Renderer.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"

// Abstract: registered without a factory.
void Renderer::RegisterClass()
{
    // The parent's class record must exist before this class names it as its parent, so it is
    // registered first when missing.
    if (ClassIDToClassRecord(Super::GetClassIDStatic()) == nullptr)
        Super::RegisterClass();
    RegisterObjectClass(GetClassIDStatic(), Super::GetClassIDStatic(), "Renderer", sizeof(Renderer), nullptr, true);
}

namespace
{
// Renderers waiting for a scene refresh: filled by SetPendingSceneUpdate, drained by
// UpdateChangedRenderers and emptied by CleanupClass.
ListHead<Renderer> g_ChangedRenderers;
// Instance ID of the shared identity transform; 0 means none, and GetIdentityTransform then
// answers nullptr.
SInt32 g_IdentityTransformID = 0;
} // namespace

// Starts enabled and scene-visible but with no scene record and not queued; the node carries this
// pointer so a list walk can reach the renderer.
Renderer::Renderer(MemoryLabel label, ObjectCreationMode mode, int rendererType)
    : Vezud::Component(label, mode)
    , BaseRenderer(rendererType)
    , m_SceneHandle(kInvalidSceneHandle)
    , m_ChangedNode(this)
    , m_LODGroup(nullptr)
    , m_Enabled(true)
    , m_SceneVisible(true)
    , m_UseLightProbes(false)
{
}

Renderer::~Renderer()
{
    // Detaches from the animation owner and LOD group first so neither keeps a pointer to this
    // renderer.
    if (m_AnimationCullingOwner != nullptr)
        m_AnimationCullingOwner->RemoveCullingRenderer(this);
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(*this);
    // Removal normally happened on deactivation; a record left behind must not keep a dangling renderer.
    if (m_SceneHandle != kInvalidSceneHandle)
        if (Vezud::Scene* scene = GetCullingScene())
            if (m_SceneHandle < scene->GetRecordCount())
                scene->RemoveRecord(m_SceneHandle);
    // Clears the renderer out of every culler; leaving the changed list keeps a later walk from
    // reaching a destroyed object.
    ForgetRendererInAllCullers(this);
    m_ChangedNode.RemoveFromList();
}

// Field order is the serialized layout; the Align after the bool m_UseLightProbes pads the stream
// before the anchor field.
template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kHideInEditorMask);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kHideInEditorMask);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kHideInEditorMask);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kHideInEditorMask);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
}
IMPLEMENT_OBJECT_SERIALIZE(Renderer)

void Renderer::InitializeClass()
{
    // Transform changes mark transform and bounds dirty; layer changes copy the new layer into an
    // existing scene record.
    RegisterMessageHandler(GetClassIDStatic(), kTransformChanged, &Renderer::OnTransformChanged, kIntMessageParameter);
    RegisterMessageHandler(GetClassIDStatic(), kLayerChanged, &Renderer::OnLayersChanged, kNoMessageParameter);
}

void Renderer::CleanupClass()
{
    g_ChangedRenderers.Clear();
}

void Renderer::OnTransformChanged(Object* receiver, int, MessagePayload&)
{
    static_cast<Renderer*>(receiver)->MarkTransformDirty();
}

void Renderer::OnLayersChanged(Object* receiver, int, MessagePayload&)
{
    static_cast<Renderer*>(receiver)->UpdateSceneLayer();
}

// ---- identity transform -------------------------------------------------------------------------

void Renderer::InitializeIdentityTransform()
{
    // Created once; later calls return early as long as the stored ID still resolves to a
    // Transform.
    if (GetIdentityTransform() != nullptr)
        return;
    Transform* transform = ProduceObject<Transform>();
    transform->SetHideFlags(13);
    transform->ResetToDefaults();
    // Only the ID is kept, so each lookup goes through the instance ID rather than a held pointer.
    g_IdentityTransformID = transform->GetInstanceID();
}

void Renderer::CleanupIdentityTransform()
{
    if (Transform* transform = GetIdentityTransform())
        DestroyObjectImmediate(transform);
    g_IdentityTransformID = 0;
}

Transform* Renderer::GetIdentityTransform()
{
    if (g_IdentityTransformID == 0)
        return nullptr;
    return dynamic_cast<Transform*>(InstanceIDToObjectNoLock(g_IdentityTransformID));
}

// ---- life cycle ---------------------------------------------------------------------------------

void Renderer::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // With bit 0 of the mode clear, re-applies the loaded visibility flag, which removes a record
    // the renderer should not have; queuing then follows the object's active state.
    if ((mode & 1) == 0)
        SetSceneVisible(m_SceneVisible);
    SetPendingSceneUpdate(IsGameObjectActive());
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    SyncSubsetIndices();
}

void Renderer::ResetToSurroundings()
{
    Super::ResetToSurroundings();
    SetMaterialCount(1);
}

void Renderer::Deactivate(int mode)
{
    Super::Deactivate(mode);
    // Removing the record and unqueuing together keeps a pending refresh from re-adding it while
    // inactive.
    RemoveFromScene();
    SetPendingSceneUpdate(false);
    if (m_AnimationCullingOwner != nullptr)
        m_AnimationCullingOwner->RecomputeVisibilityFromRenderers();
}

void Renderer::SupportedMessagesDidChange(int mask)
{
    Super::SupportedMessagesDidChange(mask);
    // Only an existing record is updated; the flag follows the OnWillRenderObject bit of the new
    // mask.
    if (Vezud::Scene* scene = GetCullingScene(); scene != nullptr && m_SceneHandle != kInvalidSceneHandle)
        scene->GetRecord(m_SceneHandle).wantsWillRenderObject = (mask & kSupportsOnWillRenderObject) != 0;
}

void Renderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Each instance sets its own world matrix before its renderer draws its subset, in array
        // order.
        SetWorldMatrixAndType(instances[i].xform, instances[i].xformType);
        instances[i].renderer->Render(instances[i].subsetIndex, channels);
    }
}

// ---- materials ----------------------------------------------------------------------------------

PPtr<Object> Renderer::GetMaterial(int index) const
{
    // Out-of-range indices, negative included, answer an empty pointer instead of failing.
    return index >= 0 && index < GetMaterialCount() ? m_Materials[size_t(index)] : PPtr<Object>();
}

Vezud::Material* Renderer::GetInstantiatedMaterial(int index)
{
    if (index < 0 || index >= GetMaterialCount())
        return nullptr;
    Vezud::Material* shared = dynamic_cast<Vezud::Material*>(m_Materials[size_t(index)].Get());
    Vezud::Material* instance = Vezud::Material::GetInstantiatedMaterial(shared, GetInstanceID());
    // When the lookup answers an instance other than the shared material, the slot is replaced so
    // later calls return that same instance.
    if (instance != nullptr && instance != shared)
        m_Materials[size_t(index)] = PPtr<Object>(instance);
    return instance;
}

int Renderer::GetSubsetIndex(int index) const
{
    // Without a table, or out of its range, the index passes through: table {2, 0} maps 1 to 0 but
    // 5 to 5.
    if (m_SubsetIndices.empty() || index < 0 || size_t(index) >= m_SubsetIndices.size())
        return index;
    return int(m_SubsetIndices[size_t(index)]);
}

void Renderer::SetMaterialAt(PPtr<Object> material, int index)
{
    // Out-of-range indices are ignored; SetMaterial grows the list instead.
    if (index >= 0 && index < GetMaterialCount())
        m_Materials[size_t(index)] = material;
}

void Renderer::SetMaterialCount(int count)
{
    // Negative or unchanged counts do nothing, so bounds are not dirtied needlessly.
    if (count < 0 || count == GetMaterialCount())
        return;
    m_Materials.resize(size_t(count));
    SyncSubsetIndices();
    MarkBoundsDirty();
}

void Renderer::SetMaterial(PPtr<Object> material, int index)
{
    if (index < 0)
        return;
    // Grows the list to reach the index: index 3 on two materials gives four slots, with slot 2
    // left empty.
    if (index >= GetMaterialCount())
        SetMaterialCount(index + 1);
    SetMaterialAt(material, index);
}

void Renderer::SyncSubsetIndices()
{
    // An empty table means identity mapping and stays empty. Growth gives new slots their own
    // index: {1, 0} with four materials becomes {1, 0, 2, 3}; shrinking truncates.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    for (size_t i = old; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = UInt32(i);
    MarkBoundsDirty();
}

void Renderer::SetSubsetIndices(const std::vector<UInt32>& indices)
{
    m_SubsetIndices.assign(indices.begin(), indices.end());
    SyncSubsetIndices();
    // The render transform depends on whether the table is empty, so the world matrix must be
    // recomputed.
    MarkTransformDirty();
}

void Renderer::SetStaticBatchRoot(Transform* root)
{
    m_StaticBatchRoot = PPtr<Transform>(root);
    MarkTransformDirty();
}

int Renderer::GetLayer() const
{
    const Vezud::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
}

// ---- the culling scene --------------------------------------------------------------------------

bool Renderer::ShouldBeInScene() const
{
    return m_Enabled && m_SceneVisible && IsGameObjectActive();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Re-applies the current visibility flag so the scene record follows the new enabled state.
    SetSceneVisible(m_SceneVisible);
}

void Renderer::SetSceneVisible(bool visible)
{
    m_SceneVisible = visible;
    const bool should = ShouldBeInScene();
    // Nothing to do when wanted membership already matches whether a record exists. Adding waits
    // for the queue; removal is immediate.
    if (should == (m_SceneHandle != kInvalidSceneHandle))
        return;
    if (should)
        SetPendingSceneUpdate(true);
    else
    {
        RemoveFromScene();
        SetPendingSceneUpdate(false);
    }
}

void Renderer::SetPendingSceneUpdate(bool pending)
{
    // Membership in the list is the pending flag itself, so a renderer is queued at most once.
    if (m_ChangedNode.IsInList() == pending)
        return;
    if (pending)
        g_ChangedRenderers.PushFront(m_ChangedNode);
    else
        m_ChangedNode.RemoveFromList();
}

void Renderer::UpdateChangedRenderers()
{
    // The walk takes the whole list; renderers that queue themselves again wait for the next walk, and a
    // renderer unqueued or destroyed meanwhile has left the walk's list too.
    ListHead<Renderer> walk;
    walk.AppendAll(g_ChangedRenderers);
    while (ListHead<Renderer>::Node* node = walk.First())
    {
        node->RemoveFromList();
        // A refresh that queues again lands on the global list, not on this walk.
        node->GetData()->RefreshSceneRegistration();
    }
}

void Renderer::RefreshSceneRegistration()
{
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    Vezud::Scene* scene = GetCullingScene();
    // Without a culling scene the renderer stays unregistered and is not queued again.
    if (scene == nullptr)
        return;
    if (m_SceneHandle == kInvalidSceneHandle)
    {
        m_SceneHandle = scene->AddRendererRecord(*this);
        // Refused while the scene is locked: try again at the next refresh.
        if (m_SceneHandle == kInvalidSceneHandle)
        {
            SetPendingSceneUpdate(true);
            return;
        }
    }
    // New and existing records alike get fresh bounds, message flag, layer and LOD data.
    UpdateSceneRecord();
}

bool Renderer::WantsWillRenderObject()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && (gameObject->GetSupportedMessages() & kSupportsOnWillRenderObject) != 0;
}

void Renderer::UpdateSceneRecord()
{
    Vezud::Scene* scene = GetCullingScene();
    if (m_SceneHandle == kInvalidSceneHandle || scene == nullptr)
        return;
    AABB bounds;
    GetWorldAABB(bounds);
    scene->SetRecordBounds(m_SceneHandle, bounds);
    SceneRecord& record = scene->GetRecord(m_SceneHandle);
    record.wantsWillRenderObject = WantsWillRenderObject() ? 1 : 0;
    record.layer = GetLayer();
    UpdateLODRecord();
}

void Renderer::UpdateLODRecord()
{
    // Without a LOD group the record gets index 0 and mask 0.
    int index = 0;
    UInt32 mask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(*this, index, mask);
    SetLODRecord(index, mask);
}

void Renderer::SetLODRecord(int index, UInt32 mask)
{
    Vezud::Scene* scene = GetCullingScene();
    if (m_SceneHandle == kInvalidSceneHandle || scene == nullptr)
        return;
    SceneRecord& record = scene->GetRecord(m_SceneHandle);
    record.lodGroupIndex = index;
    record.lodMask = mask;
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    // Read before removal so the became-invisible message goes out only for a renderer that was
    // visible; the handle is cleared even when no scene is found.
    const bool wasVisible = IsVisible();
    if (Vezud::Scene* scene = GetCullingScene())
        scene->RemoveRecord(m_SceneHandle);
    m_SceneHandle = kInvalidSceneHandle;
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::MarkBoundsDirty()
{
    // The flag is always set for the next UpdateTransformInfo; the scene hears of it only while a
    // record exists.
    m_BoundsDirty = true;
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    if (Vezud::Scene* scene = GetCullingScene())
        scene->MarkBoundsDirty(m_SceneHandle);
}

void Renderer::MarkTransformDirty()
{
    m_TransformDirty = true;
    // A moved renderer's world bounds change too.
    MarkBoundsDirty();
}

void Renderer::UpdateSceneLayer()
{
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    if (Vezud::Scene* scene = GetCullingScene())
        scene->GetRecord(m_SceneHandle).layer = GetLayer();
}

// ---- visibility ---------------------------------------------------------------------------------

void Renderer::RendererBecameVisible()
{
    m_IsVisible = true;
    SendMessage(kBecameVisible);
    if (m_AnimationCullingOwner != nullptr)
        m_AnimationCullingOwner->SetVisible(true);
}

void Renderer::RendererBecameInvisible()
{
    m_IsVisible = false;
    SendMessage(kBecameInvisible);
    if (m_AnimationCullingOwner != nullptr)
        m_AnimationCullingOwner->RecomputeVisibilityFromRenderers();
}

// ---- transform information ----------------------------------------------------------------------

Transform* Renderer::GetRenderTransform()
{
    // Without a subset table the game object's transform is used, or the identity transform when
    // there is no game object; with one, the static batch root, else the identity transform.
    if (m_SubsetIndices.empty())
    {
        Vezud::GameObject* gameObject = GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : GetIdentityTransform();
    }
    if (Transform* root = m_StaticBatchRoot.Get())
        return root;
    return GetIdentityTransform();
}

void Renderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderTransform();
    // The world matrix is recomputed only when the transform is dirty; with no transform it is the
    // identity with no scale.
    if (m_TransformDirty)
    {
        m_TransformInfo.invScale = 1.0f;
        if (transform != nullptr)
            m_TransformInfo.transformType = transform->ComputeLocalToWorldAndScaleKind(m_TransformInfo.worldMatrix);
        else
        {
            m_TransformInfo.worldMatrix.SetIdentity();
            m_TransformInfo.transformType = kNoScaleTransform;
        }
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // The world box is rebuilt every call from the local box and the current matrix.
    m_TransformInfo.worldAABB = TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix);
    if (transform != nullptr && (m_TransformInfo.transformType & (kUniformScaleTransform | kNonUniformScaleTransform)))
    {
        Matrix4x4f scaleMatrix;
        float uniformScale = 1.0f;
        const int bits = transform->GetSplitLocalToWorldMatrix(m_TransformInfo.worldMatrix, scaleMatrix, uniformScale);
        // Reciprocal of the uniform scale, falling back to 1 for zero: scale 2 gives 0.5.
        m_TransformInfo.invScale = uniformScale != 0.0f ? 1.0f / uniformScale : 1.0f;
        // Under non-uniform scale the local box is rebuilt and then passed through the split-off
        // scale matrix.
        if (bits & kNonUniformScaleTransform)
        {
            UpdateLocalAABB();
            m_TransformInfo.localAABB = TransformAABB(m_TransformInfo.localAABB, scaleMatrix);
        }
    }
}

// ---- bounds of a game object --------------------------------------------------------------------

namespace
{
Renderer* ShowingRenderer(Vezud::GameObject& gameObject)
{
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    // Counts a renderer only when the object is active and the renderer scene-visible; the enabled
    // flag is not checked here.
    return renderer != nullptr && gameObject.IsActive() && renderer->GetSceneVisible() ? renderer : nullptr;
}

Mesh* FilteredMesh(Vezud::GameObject& gameObject)
{
    MeshFilter* filter = gameObject.QueryComponent<MeshFilter>();
    return filter != nullptr ? filter->GetSharedMesh().Get() : nullptr;
}
} // namespace

bool GetObjectWorldBounds(Vezud::GameObject& gameObject, AABB& result)
{
    // Preference: the showing renderer's world box, then the filtered mesh's box moved by the
    // local-to-world matrix, else a zero box and false.
    if (Renderer* renderer = ShowingRenderer(gameObject))
    {
        renderer->GetWorldAABB(result);
        return true;
    }
    Mesh* mesh = FilteredMesh(gameObject);
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (mesh != nullptr && transform != nullptr)
    {
        result = TransformAABB(mesh->GetLocalAABB(), transform->GetLocalToWorldMatrix());
        return true;
    }
    result = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    return false;
}

bool GetObjectLocalBounds(Vezud::GameObject& gameObject, AABB& result)
{
    Renderer* renderer = ShowingRenderer(gameObject);
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (renderer != nullptr && transform != nullptr)
    {
        AABB world;
        renderer->GetWorldAABB(world);
        const TransformInfo& info = renderer->GetTransformInfo();
        // World-to-object times the renderer's world matrix maps the renderer's local box into the
        // object's own space.
        Matrix4x4f rendererToObject = transform->GetWorldToLocalMatrix();
        rendererToObject *= info.worldMatrix;
        result = TransformAABB(info.localAABB, rendererToObject);
        return true;
    }
    if (Mesh* mesh = FilteredMesh(gameObject))
    {
        // The mesh's local box is answered as is, needing no transform.
        result = mesh->GetLocalAABB();
        return true;
    }
    // Neither source: a zero box at the origin and false.
    result = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    return false;
}
