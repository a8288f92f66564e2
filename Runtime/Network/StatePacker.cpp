/*
 * Reads or writes a fixed sequence of fields to a bit stream in one of two modes. In the plain
 * mode, each value is written whole and every write marks the packer changed. In the delta mode,
 * each field is compared with the bytes at the same position in a base block: a change bit goes
 * out, followed by the value only when it differs. The value now in effect is appended to an
 * output buffer in the same layout, so the buffer can serve as the next base. Base positions
 * advance in call order, so reader and writer must serialize the same fields in the same order.
 * While reading, steps are skipped once m_Ok is false.
 */
#include "Runtime/Network/StatePacker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// This constructor takes only the stream and gives no base or output buffer.
StatePacker::StatePacker(Net::BitStream& stream, bool reading)
    : m_Stream(stream)
    , m_Reading(reading)
{
}

StatePacker::StatePacker(Net::BitStream& stream, std::vector<UInt8>* buffer, const UInt8* base, size_t baseLength,
                         bool reading)
    : m_Stream(stream)
    , m_Base(base)
    , m_BaseLength(base != nullptr ? baseLength : 0)
    , m_Buffer(buffer)
    , m_Reading(reading)
{
}

// Zero-fills the destination, copies whatever the base still holds at the current position, and
// advances by the full length even past the end. For example, with a 6-byte base at position 4, a
// 4-byte read copies 2 bytes, zeroes the rest and moves to 8.
void StatePacker::ReadBase(void* destination, size_t length)
{
    UInt8* out = static_cast<UInt8*>(destination);
    std::memset(out, 0, length);
    if (m_BasePosition < m_BaseLength)
        std::memcpy(out, m_Base + m_BasePosition, std::min(length, m_BaseLength - m_BasePosition));
    m_BasePosition += length;
}

void StatePacker::AppendBuffer(const void* source, size_t length)
{
    const UInt8* bytes = static_cast<const UInt8*>(source);
    // Dereferences m_Buffer, so every delta path needs a buffer.
    m_Buffer->insert(m_Buffer->end(), bytes, bytes + length);
}

bool StatePacker::ReadChangeBit()
{
    bool changed = false;
    // A missing bit counts as a failure, and the function returns false.
    if (!m_Stream.ReadBit(changed))
        Fail();
    return changed;
}

// In delta mode a bool has no change bit and is always written. It counts as changed only when it
// differs from the base byte. It is stored in the buffer as one byte, 0 or 1.
void StatePacker::SerializeBool(bool& value)
{
    if (!IsDelta())
    {
        if (!m_Reading)
        {
            m_Stream.WriteBit(value);
            m_Changed = true;
        }
        else if (m_Ok && !m_Stream.ReadBit(value))
            Fail();
        return;
    }
    UInt8 previous = 0;
    ReadBase(&previous, 1);
    if (!m_Reading)
    {
        m_Stream.WriteBit(value);
        if (value != (previous != 0))
            m_Changed = true;
    }
    else if (m_Ok && !m_Stream.ReadBit(value))
        Fail();
    const UInt8 stored = value ? 1 : 0;
    AppendBuffer(&stored, 1);
}

void StatePacker::SerializeByte(UInt8& value)
{
    if (!IsDelta())
    {
        if (!m_Reading)
        {
            m_Stream.WriteU8(value);
            m_Changed = true;
        }
        else if (m_Ok && !m_Stream.ReadU8(value))
            Fail();
        return;
    }
    UInt8 previous = 0;
    ReadBase(&previous, 1);
    if (!m_Reading)
    {
        const bool changed = value != previous;
        m_Stream.WriteBit(changed);
        if (changed)
        {
            m_Stream.WriteU8(value);
            m_Changed = true;
        }
        // When the value is unchanged it equals previous, so the buffer gets the same byte either
        // way.
        AppendBuffer(changed ? &value : &previous, 1);
        return;
    }
    if (m_Ok)
    {
        if (ReadChangeBit())
        {
            if (m_Ok && !m_Stream.ReadU8(value))
                Fail();
        }
        else if (m_Ok)
            value = previous;
    }
    // The value is appended even after a failed read, so the buffer's layout stays aligned with
    // the fields.
    AppendBuffer(&value, 1);
}

void StatePacker::SerializeInt(SInt32& value)
{
    // A signed value travels as its 32-bit pattern: -7 goes out as 0xFFFFFFF9 and comes back as
    // -7.
    UInt32 bits = static_cast<UInt32>(value);
    SerializeInt(bits);
    value = static_cast<SInt32>(bits);
}

void StatePacker::SerializeInt(UInt32& value)
{
    if (!IsDelta())
    {
        if (!m_Reading)
        {
            m_Stream.WriteU32(value);
            m_Changed = true;
        }
        else if (m_Ok && !m_Stream.ReadU32(value))
            Fail();
        return;
    }
    UInt32 previous = 0;
    ReadBase(&previous, sizeof(previous));
    if (!m_Reading)
    {
        const bool changed = value != previous;
        m_Stream.WriteBit(changed);
        if (changed)
        {
            m_Stream.WriteU32(value);
            m_Changed = true;
        }
        AppendBuffer(changed ? &value : &previous, sizeof(value));
        return;
    }
    if (m_Ok)
    {
        if (ReadChangeBit())
        {
            if (m_Ok && !m_Stream.ReadU32(value))
                Fail();
        }
        else if (m_Ok)
            value = previous;
    }
    AppendBuffer(&value, sizeof(value));
}

void StatePacker::SerializeFloat(float& value, float threshold)
{
    if (!IsDelta())
    {
        if (!m_Reading)
        {
            m_Stream.WriteFloat(value);
            m_Changed = true;
        }
        else if (m_Ok && !m_Stream.ReadFloat(value))
            Fail();
        return;
    }
    float previous = 0.0f;
    ReadBase(&previous, sizeof(previous));
    if (!m_Reading)
    {
        // NaN never counts as unchanged.
        const bool changed = !(std::fabs(value - previous) < threshold);
        m_Stream.WriteBit(changed);
        if (changed)
        {
            m_Stream.WriteFloat(value);
            m_Changed = true;
        }
        AppendBuffer(changed ? &value : &previous, sizeof(value));
        return;
    }
    if (m_Ok)
    {
        if (ReadChangeBit())
        {
            if (m_Ok && !m_Stream.ReadFloat(value))
                Fail();
        }
        else if (m_Ok)
            value = previous;
    }
    AppendBuffer(&value, sizeof(value));
}

void StatePacker::SerializeVector3(Vector3f& value, float threshold)
{
    // Each component has its own change bit, so an unchanged vector costs 3 bits and an unchanged
    // quaternion 4.
    SerializeFloat(value.x, threshold);
    SerializeFloat(value.y, threshold);
    SerializeFloat(value.z, threshold);
}

void StatePacker::SerializeQuaternion(Quaternionf& value, float threshold)
{
    SerializeFloat(value.x, threshold);
    SerializeFloat(value.y, threshold);
    SerializeFloat(value.z, threshold);
    SerializeFloat(value.w, threshold);
}

namespace
{
void WriteViewID(Net::BitStream& stream, const NetworkViewID& value)
{
    // An ID beyond the wire form goes as the unassigned one rather than leaving a hole in the stream.
    if (!value.Write(stream))
        NetworkViewID().Write(stream);
}
} // namespace

void StatePacker::SerializeViewID(NetworkViewID& value)
{
    if (!IsDelta())
    {
        if (!m_Reading)
        {
            WriteViewID(m_Stream, value);
            m_Changed = true;
        }
        else if (m_Ok && !value.Read(m_Stream))
            Fail();
        return;
    }
    // A view ID occupies 12 bytes of base and buffer: levelPrefix, id and type as three UInt32
    // values.
    UInt32 fields[3];
    ReadBase(fields, sizeof(fields));
    const NetworkViewID previous{fields[0], fields[1], fields[2]};
    if (!m_Reading)
    {
        const bool changed = !(value == previous);
        m_Stream.WriteBit(changed);
        if (changed)
        {
            WriteViewID(m_Stream, value);
            m_Changed = true;
        }
        const NetworkViewID& stored = changed ? value : previous;
        const UInt32 out[3] = {stored.levelPrefix, stored.id, stored.type};
        AppendBuffer(out, sizeof(out));
        return;
    }
    if (m_Ok)
    {
        if (ReadChangeBit())
        {
            // The ID is read into a temporary, so a failed read leaves value as it was.
            NetworkViewID read;
            if (m_Ok && read.Read(m_Stream))
                value = read;
            else
                Fail();
        }
        else if (m_Ok)
            value = previous;
    }
    const UInt32 out[3] = {value.levelPrefix, value.id, value.type};
    AppendBuffer(out, sizeof(out));
}

void StatePacker::SerializeBytes(UInt8* data, size_t length)
{
    if (!IsDelta())
    {
        if (!m_Reading)
        {
            m_Stream.WriteBytes(data, length);
            m_Changed = true;
        }
        else if (m_Ok && !m_Stream.ReadBytes(data, length))
            Fail();
        return;
    }
    UInt32 storedLength = 0;
    // The base stores a 4-byte length followed by that many bytes. That stored length may differ
    // from the current length.
    ReadBase(&storedLength, sizeof(storedLength));
    // The stored block is taken only as far as the base holds it; the rest reads as zero.
    std::vector<UInt8> stored(length);
    const size_t available = m_BasePosition < m_BaseLength ? m_BaseLength - m_BasePosition : 0;
    const size_t storedUsable = std::min<size_t>(storedLength, available);
    if (std::min(storedUsable, length) > 0)
        std::memcpy(stored.data(), m_Base + m_BasePosition, std::min(storedUsable, length));
    // Only the bytes actually present are skipped, so a base cut short in the middle of the block
    // stops the position at its end.
    m_BasePosition += storedUsable;
    const UInt32 length32 = static_cast<UInt32>(length);
    if (!m_Reading)
    {
        // A length difference alone counts as a change. For example, a base of 2 bytes {1,2}
        // against a current 3 bytes is always a change.
        const bool changed = storedLength != length32 || (length > 0 && std::memcmp(stored.data(), data, length) != 0);
        m_Stream.WriteBit(changed);
        if (changed)
        {
            m_Stream.WriteBytes(data, length);
            m_Changed = true;
        }
        AppendBuffer(&length32, sizeof(length32));
        if (length > 0)
            AppendBuffer(data, length);
        return;
    }
    if (m_Ok)
    {
        if (ReadChangeBit())
        {
            if (m_Ok && !m_Stream.ReadBytes(data, length))
                Fail();
        }
        else if (m_Ok && length > 0)
            std::memcpy(data, stored.data(), length);
    }
    AppendBuffer(&length32, sizeof(length32));
    AppendBuffer(data, length);
}
