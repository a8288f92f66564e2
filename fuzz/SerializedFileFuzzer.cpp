// Opens arbitrary bytes as a serialized file from memory blocks and reads every loadable object.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/SerializeTestClasses.h"
#include "fuzz/FuzzedClasses.h"

namespace
{
void DropConsole(LogType, const char*, void*) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsoleHook(&DropConsole, nullptr);
    RegisterFuzzedClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input, so reads past it are caught.
    std::vector<UInt8> bytes(data, data + size);
    std::vector<UInt8*> blocks;
    for (size_t offset = 0; offset < bytes.size(); offset += SerializedFile::kMemoryBlockSize)
        blocks.push_back(bytes.data() + offset);
    SerializedFile file;
    TransferInstructionFlags flags = (size > 17 && (data[17] & 1)) ? kFileFlagBuiltinResources : 0;
    if (!file.OpenMemory(blocks.data(), bytes.size(), 0, flags))
        return 0;
    std::vector<SInt32> pathIDs;
    file.GetAllLoadablePathIDs(pathIDs);
    for (SInt32 pathID : pathIDs)
    {
        Object* object = nullptr;
        file.ProduceSerializedObject(pathID, 0, kCreateObjectDefault, true, object);
        if (object != nullptr)
            Object::DestroyLocked(object);
    }
    for (size_t i = 0; i < file.GetExternalCount(); ++i)
        (void)file.GetExternal(i).pathName.size();
    return 0;
}
