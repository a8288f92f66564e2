/*
 * Keeps the one installed persistent-loader table and routes reference conversions through it. The
 * pointer is stored as given, so the table must outlive its installation. With no table installed,
 * both conversions answer an empty identifier or 0.
 */
#include "Runtime/BaseClasses/PersistentLoaderHooks.h"

namespace
{
const PersistentLoaderHooks* s_Hooks = nullptr;
} // namespace

void SetPersistentLoaderHooks(const PersistentLoaderHooks* hooks)
{
    s_Hooks = hooks;
}

const PersistentLoaderHooks* GetPersistentLoaderHooks()
{
    return s_Hooks;
}

void InstanceIDToLocalFileReference(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier)
{
    // The identifier is cleared first, so instance ID 0 or a missing table leaves both fields at
    // 0.
    identifier = LocalSerializedObjectIdentifier();
    if (instanceID == 0)
        return;
    if (const PersistentLoaderHooks* hooks = s_Hooks)
        hooks->instanceIDToLocalFileReference(instanceID, identifier);
}

SInt32 LocalFileReferenceToInstanceID(const LocalSerializedObjectIdentifier& identifier)
{
    if (identifier.localIdentifierInFile == 0)
        return 0;
    const PersistentLoaderHooks* hooks = s_Hooks;
    return hooks != nullptr ? hooks->localFileReferenceToInstanceID(identifier) : 0;
}
