#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/LinkedList.h"

// A component that can be switched on and off; registered with its manager exactly while it is enabled and
// its game object is active.
class Behaviour : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(Behaviour, Vezud::Component, 8, true)
    DECLARE_OBJECT_SERIALIZE()
public:
    Behaviour(MemoryLabel label, ObjectCreationMode mode);

    void OnAfterLoad(int mode) override;
    void Deactivate(int mode) override;

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool enabled);
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_IsAddedToManager != 0; }
    // The one place that joins or leaves the manager.
    void UpdateManagerState(bool active);

    // Creates and destroys the four behaviour managers.
    static void InitializeClass();
    static void CleanupClass();

private:
    UInt8 m_Enabled;
    UInt8 m_IsAddedToManager;
};
