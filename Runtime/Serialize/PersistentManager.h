#pragma once

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Types.h"

class Object;

// An object reference as a serialized file stores it: file ID 0 is the file itself, k its k-th
// external file; path ID 0 is null.
struct LocalSerializedObjectIdentifier
{
    SInt32 localSerializedFileIndex = 0;
    SInt32 localIdentifierInFile = 0;
};

// Keeps the association of objects with serialized files and loads file objects on demand.
// This holds what the object root needs of it; files and loading come with the serialized-file reader.
class PersistentManager
{
public:
    PersistentManager();
    virtual ~PersistentManager();

    // Forgets the file association of the object and clears its persistent flag. Modes 1 and 2 also
    // drop a pending integration record.
    virtual void DetachObject(SInt32 instanceID, int mode);
    // The object of a positive instance ID read from its file; null when no known file holds it.
    virtual Object* LoadObject(SInt32 instanceID);
    virtual Object* LoadObjectThreaded(SInt32 instanceID);
    virtual bool IsObjectAvailable(SInt32 instanceID);

    // Reference conversions of the file being read or written. Without a file table every
    // reference is null: (0, 0) and instance ID 0.
    virtual void InstanceIDToLocalFileReference(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier);
    virtual SInt32 LocalFileReferenceToInstanceID(const LocalSerializedObjectIdentifier& identifier);

    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }

private:
    Mutex m_Mutex;
};

// The persistent manager of the process, or null before it is created.
PersistentManager* PersistentManagerInstance();
void SetPersistentManagerInstance(PersistentManager* manager);

// Through the persistent manager of the process; null references without one.
void InstanceIDToLocalFileReference(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier);
SInt32 LocalFileReferenceToInstanceID(const LocalSerializedObjectIdentifier& identifier);
