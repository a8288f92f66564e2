#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Serialize/SerializedFile.h"

// Opens the bytes as a serialized file from memory blocks and produces every loadable object, handing each one made
// to use(object) before it is destroyed; then walks the external references.
template <class Use> void ReadEveryObject(const uint8_t* data, size_t size, Use&& use)
{
    // A copy of exactly the input, so reads past it are caught.
    std::vector<UInt8> bytes(data, data + size);
    std::vector<UInt8*> blocks;
    for (size_t offset = 0; offset < bytes.size(); offset += SerializedFile::kMemoryBlockSize)
        blocks.push_back(bytes.data() + offset);
    SerializedFile file;
    TransferInstructionFlags flags = (size > 17 && (data[17] & 1)) ? kFileFlagBuiltinResources : 0;
    if (!file.OpenMemory(blocks.data(), bytes.size(), 0, flags))
        return;
    std::vector<SInt32> pathIDs;
    file.GetAllLoadablePathIDs(pathIDs);
    for (SInt32 pathID : pathIDs)
    {
        Object* object = nullptr;
        file.ProduceSerializedObject(pathID, 0, kCreateObjectDefault, true, object);
        if (object == nullptr)
            continue;
        use(*object);
        Object::DestroyLocked(object);
    }
    for (size_t i = 0; i < file.GetExternalCount(); ++i)
        (void)file.GetExternal(i).pathName.size();
}
