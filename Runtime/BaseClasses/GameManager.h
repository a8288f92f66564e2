#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// The engine's singletons are objects of manager classes, reached through the manager context by their
// fixed index. The hooks let the player loop, level loading and the renderer reach particular managers
// without knowing their classes; here they do nothing.
class GameManager : public Object
{
    DECLARE_OBJECT_CLASS(GameManager, Object, 9, true)
public:
    GameManager(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    // Leaves every context slot that holds this manager.
    ~GameManager() override;

    // Physics (context index 10).
    virtual void SyncControllerTransforms() {}
    virtual void StoreBodyPoses() {}
    virtual void PerFrameMaintenance() {}
    virtual void FixedStep() {}
    virtual void InterpolateBodies() {}
    virtual void AfterLevelDestroyed() {}
    virtual bool RaycastAny(const Ray& /*ray*/, float /*maxDistance*/, int /*layerMask*/) { return false; }
    virtual void StepPaused() {}
    // Network manager and master-server client (context indices 15 and 16).
    virtual void CloseConnections() {}
    virtual void NetworkUpdate() {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

// Lives for the whole run and is read from the main data file.
class GlobalGameManager : public GameManager
{
    DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager, 6, true)
public:
    GlobalGameManager(MemoryLabel label, ObjectCreationMode mode)
        : GameManager(label, mode)
    {
    }

    // A manager is named after its class.
    std::string GetName() const override { return GetClassName(); }

    // Transfers nothing; each manager's transfer calls it first.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    void WriteBinary(BinaryWriteTransfer&) override {}
    void ReadBinary(BinaryReadTransfer&) override {}
    void RemapReferences(ReferenceRemapTransfer& transfer) override;
    // Type tree "GlobalGameManager" for a manager without its own transfer.
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
};

// Belongs to the loaded level.
class LevelGameManager : public GameManager
{
    DECLARE_OBJECT_CLASS(LevelGameManager, GameManager, 3, true)
public:
    LevelGameManager(MemoryLabel label, ObjectCreationMode mode)
        : GameManager(label, mode)
    {
    }

    std::string GetName() const override { return GetClassName(); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    void WriteBinary(BinaryWriteTransfer&) override {}
    void ReadBinary(BinaryReadTransfer&) override {}
    void RemapReferences(ReferenceRemapTransfer& transfer) override;
    // Type tree "GameManager" for a manager without its own transfer.
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
};

// True for the whole run: code that asks takes its play-mode path.
inline bool IsInPlayMode()
{
    return true;
}
