#pragma once

#include "Runtime/Utilities/Types.h"

class Object;

// An object reference as a serialized file stores it: file ID 0 is the file itself, k its k-th
// external file; path ID 0 is null.
struct LocalSerializedObjectIdentifier
{
    SInt32 localSerializedFileIndex = 0;
    SInt32 localIdentifierInFile = 0;
};

// How the object model reaches the objects in files. The persistent manager installs its table while it is the
// instance; without one nothing is on disk: loads answer null, references 0, nothing is available beyond memory.
struct PersistentLoaderHooks
{
    // Mode 0 forgets the object's file slot for a later reload, 1 removes the object from its file.
    void (*detachObject)(SInt32 instanceID, int mode);
    bool (*isObjectAvailable)(SInt32 instanceID);
    Object* (*loadObject)(SInt32 instanceID);
    // From any thread.
    Object* (*loadObjectThreaded)(SInt32 instanceID);
    void (*instanceIDToLocalFileReference)(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier);
    SInt32 (*localFileReferenceToInstanceID)(const LocalSerializedObjectIdentifier& identifier);
};

void SetPersistentLoaderHooks(const PersistentLoaderHooks* hooks);
// Null when no persistent manager is installed.
const PersistentLoaderHooks* GetPersistentLoaderHooks();

// The references the transfer functions read and write: 0 (and an empty identifier) for null or without a
// persistent manager.
void InstanceIDToLocalFileReference(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier);
SInt32 LocalFileReferenceToInstanceID(const LocalSerializedObjectIdentifier& identifier);
