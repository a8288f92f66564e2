/*
 * Keeps a component's levels of detail in step with the global LOD group manager and with the
 * renderers those levels list. Register adds the group to the manager when it is enabled and
 * claims each listed renderer that no other group owns, caching it. Unregister releases the cached
 * renderers and the manager slot. Load, deactivation and destruction all go through these two
 * methods. m_ManagerIndex is -1 when the group is unregistered, 0 when it is registered while
 * disabled (no manager slot), and otherwise its manager slot. Transform messages push a new
 * position or size into that slot, and SetManagerIndex lets the manager renumber the group.
 */
#include "Runtime/Camera/LODGroup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_OBJECT_CLASS(LODGroup)

LODGroup::LODGroup(MemoryLabel label, ObjectCreationMode mode)
    : Vezud::Component(label, mode)
    , m_LocalReferencePoint(0.0f, 0.0f, 0.0f)
    , m_Size(1.0f)
    , m_ManagerIndex(-1)
    , m_Enabled(true)
    , m_ScreenRelativeTransitionHeight(0.0f)
{
}

LODGroup::~LODGroup()
{
    // Releases the renderers and the manager slot, so neither keeps pointing at the destroyed
    // group.
    Unregister();
}

template <class TransferFunction> void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_LocalReferencePoint);
    TRANSFER(m_Size);
    TRANSFER(m_ScreenRelativeTransitionHeight);
    TRANSFER(m_LODs);
    // m_Enabled is hidden in the editor; Align follows the single bool.
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(LODGroup)

void LODGroup::InitializeClass()
{
    // The payload carries the transform-change flags read in OnTransformChanged. The manager is
    // also created here, ahead of the first Register.
    RegisterMessageHandler(GetClassIDStatic(), kTransformChanged, &LODGroup::OnTransformChanged, kIntMessageParameter);
    GetLODGroupManager();
}

void LODGroup::CleanupClass()
{
    DestroyLODGroupManager();
}

void LODGroup::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Unregisters first so a reload starts clean, then registers again only when the game object
    // is active.
    Unregister();
    if (IsGameObjectActive())
        Register();
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Keeps at most kMaximumLODLevels, the number of levels a manager entry and the per-level bits
    // hold.
    if (m_LODs.size() > size_t(kMaximumLODLevels))
        m_LODs.resize(size_t(kMaximumLODLevels));
}

void LODGroup::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    m_ScreenRelativeTransitionHeight = 0.0f;
    m_LODs.clear();
}

void LODGroup::ResetToSurroundings()
{
    Super::ResetToSurroundings();
    // Three default levels at screen heights 0.6, 0.3 and 0.1, each with no renderers.
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

void LODGroup::Deactivate(int mode)
{
    Super::Deactivate(mode);
    Unregister();
}

Vector3f LODGroup::GetWorldReferencePoint()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // Without a game object or a transform, the local point is used as the world point.
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

float LODGroup::GetWorldSize()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return m_Size;
    const Vector3f scale = transform->GetLossyScale();
    // Scales by the largest absolute axis of the lossy scale; for example, size 2 with scale (1,
    // -3, 2) gives 6.
    return m_Size * std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
}

void LODGroup::SetManagerIndex(int index)
{
    m_ManagerIndex = index;
    // The manager calls this when it moves the group to another slot; each cached renderer
    // re-reads its record.
    for (Renderer* renderer : m_CachedRenderers)
        renderer->UpdateLODRecord();
}

void LODGroup::Register()
{
    // Already registered; returning here keeps a second manager slot from being added.
    if (m_ManagerIndex != -1)
        return;
    LODGroupManager& manager = GetLODGroupManager();
    // A disabled group gets index 0: it counts as registered but has no slot.
    m_ManagerIndex = m_Enabled ? manager.AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSize()) : 0;
    // Only the levels an entry has room for.
    const size_t levels = std::min(m_LODs.size(), size_t(kMaximumLODLevels));
    for (size_t i = 0; i < levels; ++i)
        for (LODRenderer& entry : m_LODs[i].renderers)
        {
            Renderer* renderer = entry.renderer.Get();
            if (renderer == nullptr)
                continue;
            // A renderer with no group is claimed and cached. One owned by another group keeps
            // that owner and is skipped with a warning. One already owned by this group only has
            // its record refreshed.
            if (renderer->GetLODGroup() == nullptr)
            {
                renderer->SetLODGroup(this);
                m_CachedRenderers.push_back(renderer);
            }
            else if (renderer->GetLODGroup() != this)
            {
                LODGroup* other = renderer->GetLODGroup();
                VEZUD_LOG_AT(Format("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                    renderer->GetName().c_str(), GetName().c_str(), other->GetName().c_str()),
                             LogMode::kWarning, renderer->GetInstanceID());
                continue;
            }
            renderer->UpdateLODRecord();
        }
}

void LODGroup::Unregister()
{
    if (m_ManagerIndex == -1)
        return;
    for (Renderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        renderer->SetLODRecord(0, 0);
    }
    m_CachedRenderers.clear();
    // Index 0 has no manager slot to remove.
    if (m_ManagerIndex != 0)
        GetLODGroupManager().RemoveLODGroup(m_ManagerIndex);
    m_ManagerIndex = -1;
}

void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, int& index, UInt32& mask) const
{
    // An unregistered group (-1) reports index 0.
    index = m_ManagerIndex < 0 ? 0 : m_ManagerIndex;
    mask = 0;
    const SInt32 id = renderer.GetInstanceID();
    const size_t levels = std::min(m_LODs.size(), size_t(kMaximumLODLevels));
    for (size_t i = 0; i < levels; ++i)
        for (const LODRenderer& entry : m_LODs[i].renderers)
            if (entry.renderer.GetInstanceID() == id)
                mask |= 1u << i;
}

void LODGroup::RemoveFromCachedRenderers(Renderer& renderer)
{
    // Swaps the last entry into the gap, so the order changes. A renderer that is not cached is
    // ignored.
    auto it = std::find(m_CachedRenderers.begin(), m_CachedRenderers.end(), &renderer);
    if (it == m_CachedRenderers.end())
        return;
    *it = m_CachedRenderers.back();
    m_CachedRenderers.pop_back();
}

void LODGroup::OnTransformChanged(Object* receiver, int, MessagePayload& payload)
{
    LODGroup& group = *static_cast<LODGroup*>(receiver);
    // Skips unregistered (-1) and disabled (0) groups, since neither has a slot.
    if (group.m_ManagerIndex <= 0)
        return;
    // A scale change alters the size and so every level distance; a plain move changes only the
    // reference point.
    if (payload.intValue & kScaleChanged)
        GetLODGroupManager().UpdateLODGroupParameters(group.m_ManagerIndex, group, group.GetWorldReferencePoint(),
                                                      group.GetWorldSize());
    else
        GetLODGroupManager().UpdateLODGroupPosition(group.m_ManagerIndex, group.GetWorldReferencePoint());
}
