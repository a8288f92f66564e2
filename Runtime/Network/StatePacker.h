#pragma once

#include <cstddef>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Utilities/Types.h"

// Writes or reads a state over a bit stream through one set of field operations, so a component describes its
// state once. In delta mode each field but a bool carries a change bit against a base (the state last sent or
// received) and the packer builds the next base as it goes. The bases are local: values in memory order, no
// change bits; a base read past its end gives zero.
class StatePacker
{
public:
    // Plain mode: no base.
    StatePacker(Net::BitStream& stream, bool reading);
    // Delta mode: the new base is appended to `buffer`.
    StatePacker(Net::BitStream& stream, std::vector<UInt8>* buffer, const UInt8* base, size_t baseLength, bool reading);

    void SerializeBool(bool& value);
    void SerializeByte(UInt8& value);
    void SerializeInt(UInt32& value);
    void SerializeInt(SInt32& value);
    void SerializeFloat(float& value, float threshold = 0.0f);
    void SerializeVector3(Vector3f& value, float threshold = 0.0f);
    void SerializeQuaternion(Quaternionf& value, float threshold = 0.0f);
    void SerializeViewID(NetworkViewID& value);
    // A block of a length both sides know.
    void SerializeBytes(UInt8* data, size_t length);

    bool IsReading() const { return m_Reading; }
    bool IsDelta() const { return m_Buffer != nullptr; }
    // Writing: whether any field changed. Reading: whether every read succeeded.
    bool HasChanged() const { return m_Changed; }
    bool IsOk() const { return m_Ok; }
    Net::BitStream& GetStream() { return m_Stream; }

private:
    void ReadBase(void* destination, size_t length);
    void AppendBuffer(const void* source, size_t length);
    bool ReadChangeBit();
    void Fail() { m_Ok = false; }

    Net::BitStream& m_Stream;
    const UInt8* m_Base = nullptr;
    size_t m_BaseLength = 0;
    size_t m_BasePosition = 0;
    std::vector<UInt8>* m_Buffer = nullptr;
    bool m_Changed = false;
    bool m_Reading;
    bool m_Ok = true;
};
