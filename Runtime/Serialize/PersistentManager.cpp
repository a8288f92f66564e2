#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializedFile.h"

namespace
{
PersistentManager* s_PersistentManager = nullptr;
} // namespace

PersistentManager::PersistentManager()
{
    ReserveLoadedInstanceIDs();
    RegisterBuiltinTypeRenames();
}

PersistentManager::~PersistentManager()
{
    if (s_PersistentManager == this)
        s_PersistentManager = nullptr;
}

void PersistentManager::DetachObject(SInt32 instanceID, int /*mode*/)
{
    Mutex::AutoLock lock(m_Mutex);
    if (Object* object = InstanceIDToObjectNoLock(instanceID))
        object->SetPersistentBit(false);
}

Object* PersistentManager::LoadObject(SInt32 /*instanceID*/)
{
    return nullptr;
}

Object* PersistentManager::LoadObjectThreaded(SInt32 /*instanceID*/)
{
    return nullptr;
}

bool PersistentManager::IsObjectAvailable(SInt32 /*instanceID*/)
{
    return false;
}

void PersistentManager::InstanceIDToLocalFileReference(SInt32 /*instanceID*/,
                                                       LocalSerializedObjectIdentifier& identifier)
{
    identifier = LocalSerializedObjectIdentifier();
}

SInt32 PersistentManager::LocalFileReferenceToInstanceID(const LocalSerializedObjectIdentifier& /*identifier*/)
{
    return 0;
}

void InstanceIDToLocalFileReference(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier)
{
    identifier = LocalSerializedObjectIdentifier();
    if (instanceID == 0)
        return;
    if (PersistentManager* manager = PersistentManagerInstance())
        manager->InstanceIDToLocalFileReference(instanceID, identifier);
}

SInt32 LocalFileReferenceToInstanceID(const LocalSerializedObjectIdentifier& identifier)
{
    if (identifier.localIdentifierInFile == 0)
        return 0;
    PersistentManager* manager = PersistentManagerInstance();
    return manager != nullptr ? manager->LocalFileReferenceToInstanceID(identifier) : 0;
}

PersistentManager* PersistentManagerInstance()
{
    return s_PersistentManager;
}

void SetPersistentManagerInstance(PersistentManager* manager)
{
    s_PersistentManager = manager;
}
