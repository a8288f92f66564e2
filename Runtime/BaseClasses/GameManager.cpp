/*
 * Clears a destroyed manager out of the manager context, and gives the global and level manager
 * bases their reference-remap and type-tree entry points.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"

GameManager::~GameManager()
{
    ManagerContext& context = ManagerContext::Instance();
    // Every slot is checked, so a manager placed under several indices is cleared from each of
    // them.
    for (int i = 0; i < ManagerContext::kManagerCount; ++i)
        if (context.GetManager(i) == this)
            context.SetManager(i, nullptr);
}

void GlobalGameManager::RemapReferences(ReferenceRemapTransfer& transfer)
{
    // The template Transfer is not virtual, so this visits only the fields the base classes
    // transfer, none that a subclass adds.
    Transfer(transfer);
}

void GlobalGameManager::BuildTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", "GlobalGameManager", this, kNoTransferFlags);
    Transfer(transfer);
    transfer.EndTransfer();
}

void LevelGameManager::RemapReferences(ReferenceRemapTransfer& transfer)
{
    Transfer(transfer);
}

void LevelGameManager::BuildTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", "GameManager", this, kNoTransferFlags);
    Transfer(transfer);
    transfer.EndTransfer();
}

IMPLEMENT_OBJECT_CLASS(GameManager)
IMPLEMENT_OBJECT_CLASS(GlobalGameManager)
IMPLEMENT_OBJECT_CLASS(LevelGameManager)
