// Opens arbitrary bytes through the persistent manager as a memory stream, then loads every loadable
// object on demand and again as a whole-file threaded load with integration.

#include <cstdint>
#include <vector>

#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/SerializeTestClasses.h"
#include "fuzz/FuzzedClasses.h"

namespace
{
void DropConsole(LogType, const char*, void*) {}

void DestroyObjects(const std::vector<SInt32>& ids)
{
    for (SInt32 id : ids)
        Object::DestroyLocked(InstanceIDToObject(id));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsoleHook(&DropConsole, nullptr);
    RegisterFuzzedClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<UInt8> bytes(data, data + size);
    std::vector<UInt8*> blocks;
    for (size_t offset = 0; offset < bytes.size(); offset += SerializedFile::kMemoryBlockSize)
        blocks.push_back(bytes.data() + offset);
    if (blocks.empty())
        blocks.push_back(bytes.data());

    TestAwakeObject::Journal().clear();
    PathNamePersistentManager manager;
    // One bit of the reserved header bytes picks the built-in resources name.
    const char* path = (size > 17 && (data[17] & 1)) ? kBuiltinResourcesPath : "fuzzed";
    if (manager.OpenStreamFromMemory(path, blocks.data(), 0, bytes.size()))
    {
        std::vector<SInt32> pathIDs;
        std::vector<SInt32> loaded;
        manager.FileForPath(path)->GetAllLoadablePathIDs(pathIDs);
        for (SInt32 pathID : pathIDs)
            if (Object* object = manager.LoadObject(manager.InstanceIDForPathAndPathID(path, pathID)))
                loaded.push_back(object->GetInstanceID());
        DestroyObjects(loaded);
        manager.ForgetFileMappings(path);

        std::vector<SInt32> ids;
        LoadProgress progress;
        manager.LoadWholeFileThreaded(path, pathIDs, ids, -1, (size & 1) != 0, &progress);
        manager.IntegrateAllLoadedObjects();
        DestroyObjects(ids);
    }
    return 0;
}
