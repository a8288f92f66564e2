/*
 * Keeps a behaviour registered with its managers exactly while it is enabled and its game object
 * is active. Load, deactivation and SetEnabled all go through UpdateManagerState, the one path
 * that calls AddToManager or RemoveFromManager. The added flag turns a repeated request for the
 * current state into a no-op. The class hooks create and destroy the shared managers, and
 * serialization stores the enabled byte after the component data.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/BehaviourManager.h"

Behaviour::Behaviour(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_Enabled(1)
    , m_IsAddedToManager(0)
{
}

void Behaviour::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    UpdateManagerState(IsGameObjectActive());
}

void Behaviour::Deactivate(int /*mode*/)
{
    UpdateManagerState(false);
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateManagerState(IsGameObjectActive());
}

void Behaviour::UpdateManagerState(bool active)
{
    // Example: an enabled behaviour on an inactive game object gives wanted false, so it is
    // removed if added and left alone if not.
    const bool wanted = active && m_Enabled != 0;
    if (wanted == (m_IsAddedToManager != 0))
        return;
    // The flag changes first, so a subclass that re-enters sees the new state.
    m_IsAddedToManager = wanted ? 1 : 0;
    if (wanted)
        AddToManager();
    else
        RemoveFromManager();
}

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

template <class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A reference remap returns after the base data, so only other transfers read or write the
    // enabled byte.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(Behaviour)

// Abstract: registered without a factory.
void Behaviour::RegisterClass()
{
    if (ClassIDToClassRecord(Super::GetClassIDStatic()) == nullptr)
        Super::RegisterClass();
    RegisterObjectClass(GetClassIDStatic(), Super::GetClassIDStatic(), "Behaviour", sizeof(Behaviour), nullptr, true);
}
