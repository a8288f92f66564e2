// Internal calls of VezudEngine.BitStream: the values a script's OnSerializeNetworkView writes or reads go
// through the network view's packer.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Network/StatePacker.h"

namespace
{
// The managed view ID's fields, in the engine's order.
struct ManagedViewID
{
    // The managed caller hands this struct in by pointer, so the three 32-bit fields must keep
    // this order and size.
    UInt32 levelPrefix;
    UInt32 id;
    UInt32 type;
};

// The packer of a stream handed to a script; NullReferenceException once the call that handed it out returned.
StatePacker* PackerOf(MonoObject* self)
{
    StatePacker* packer = GetTrackedReferenceRecord<StatePacker>(self);
    if (packer == nullptr)
        RaiseNullReferenceException(self);
    return packer;
}

void BitStream_Serializeb(MonoObject* self, int* value)
{
    if (StatePacker* packer = PackerOf(self))
    {
        // The value goes through a bool, so a written nonzero int is sent as true and a read
        // leaves *value at exactly 0 or 1.
        bool bit = *value != 0;
        packer->SerializeBool(bit);
        *value = bit ? 1 : 0;
    }
}

void BitStream_Serializei(MonoObject* self, int* value)
{
    if (StatePacker* packer = PackerOf(self))
        packer->SerializeInt(*reinterpret_cast<SInt32*>(value));
}

void BitStream_Serializef(MonoObject* self, float* value, float maximumDelta)
{
    // maximumDelta goes to the packer unchanged; the vector and quaternion calls pass theirs the
    // same way.
    if (StatePacker* packer = PackerOf(self))
        packer->SerializeFloat(*value, maximumDelta);
}

void BitStream_Serializev(MonoObject* self, Vector3f* value, float maximumDelta)
{
    if (StatePacker* packer = PackerOf(self))
        packer->SerializeVector3(*value, maximumDelta);
}

void BitStream_Serializeq(MonoObject* self, Quaternionf* value, float maximumDelta)
{
    if (StatePacker* packer = PackerOf(self))
        packer->SerializeQuaternion(*value, maximumDelta);
}

void BitStream_Serializen(MonoObject* self, ManagedViewID* value)
{
    if (StatePacker* packer = PackerOf(self))
    {
        // The managed fields are copied into a NetworkViewID, the packer writes or fills it, and
        // the copy back lets a read reach the script.
        NetworkViewID viewID{value->levelPrefix, value->id, value->type};
        packer->SerializeViewID(viewID);
        *value = ManagedViewID{viewID.levelPrefix, viewID.id, viewID.type};
    }
}

MonoBoolean BitStream_get_isReading(MonoObject* self)
{
    StatePacker* packer = PackerOf(self);
    // If PackerOf gives null, the stream reports neither reading nor writing.
    return packer != nullptr && packer->IsReading() ? 1 : 0;
}

MonoBoolean BitStream_get_isWriting(MonoObject* self)
{
    StatePacker* packer = PackerOf(self);
    // isWriting is only the negation of IsReading, so a live stream is always exactly one of the
    // two.
    return packer != nullptr && !packer->IsReading() ? 1 : 0;
}
} // namespace

void RegisterBitStreamBindings()
{
    VEZUD_BIND_INTERNAL_CALL(BitStream, Serializeb);
    VEZUD_BIND_INTERNAL_CALL(BitStream, Serializei);
    VEZUD_BIND_INTERNAL_CALL(BitStream, Serializef);
    VEZUD_BIND_INTERNAL_CALL(BitStream, Serializev);
    VEZUD_BIND_INTERNAL_CALL(BitStream, Serializeq);
    VEZUD_BIND_INTERNAL_CALL(BitStream, Serializen);
    VEZUD_BIND_INTERNAL_CALL(BitStream, get_isReading);
    VEZUD_BIND_INTERNAL_CALL(BitStream, get_isWriting);
}
