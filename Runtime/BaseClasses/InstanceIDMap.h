#pragma once

#include <functional>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/Types.h"

class Object;

// Instance-ID hash of the map (32-bit integer mix).
inline UInt32 InstanceIDHash(SInt32 key)
{
    UInt32 h = static_cast<UInt32>(key);
    h = (h + 0x7ed55d16u) + (h << 12);
    h = (h ^ 0xc761c23cu) ^ (h >> 19);
    h = (h + 0x165667b1u) + (h << 5);
    h = (h + 0xd3a2646cu) ^ (h << 9);
    h = (h + 0xfd7046c5u) + (h << 3);
    h = (h ^ 0xb55a4f09u) ^ (h >> 16);
    return h;
}

struct InstanceIDHasher
{
    size_t operator()(SInt32 key) const { return InstanceIDHash(key); }
};

// The process-wide map instance ID -> object (empty key -1, deleted key -2).
typedef google::dense_hash_map<SInt32, Object*, InstanceIDHasher, std::equal_to<SInt32>,
                               STLAllocator<std::pair<const SInt32, Object*>, kMemSTL>>
    InstanceIDMap;

namespace BaseObjectInternal
{
// Owned by the object root; null before the registry starts and after its clean-up.
extern InstanceIDMap* s_InstanceIDMap;
} // namespace BaseObjectInternal

// Never loads; main thread or under the object-map lock.
inline Object* InstanceIDToObjectNoLock(SInt32 instanceID)
{
    InstanceIDMap* map = BaseObjectInternal::s_InstanceIDMap;
    if (instanceID == 0 || instanceID == -1 || instanceID == -2 || map == nullptr)
        return nullptr;
    InstanceIDMap::const_iterator found = map->find(instanceID);
    return found != map->end() ? found->second : nullptr;
}
