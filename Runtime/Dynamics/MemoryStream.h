#pragma once

#include "Platform/Physics/Physics.h"
#include "Runtime/Utilities/Types.h"

// The bytes cooked meshes travel in between the cooking and the SDK. Over a caller's buffer (borrowed, its size
// readable at once) or a buffer of its own; a store that reaches the capacity moves the bytes into a larger
// buffer of its own. Reads stop at the valid bytes: the given size of a borrowed buffer, or what was stored.
class MemoryStream final : public Physics::Stream
{
public:
    explicit MemoryStream(UInt8* buffer = nullptr, UInt32 size = 0);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    UInt8 ReadByte() override { return Read<UInt8>(); }
    UInt16 ReadWord() override { return Read<UInt16>(); }
    UInt32 ReadDword() override { return Read<UInt32>(); }
    float ReadFloat() override { return Read<float>(); }
    double ReadDouble() override { return Read<double>(); }
    bool ReadBuffer(void* destination, UInt32 size) override;
    Physics::Stream& StoreByte(UInt8 value) override { return StoreBuffer(&value, 1); }
    Physics::Stream& StoreWord(UInt16 value) override { return StoreBuffer(&value, 2); }
    Physics::Stream& StoreDword(UInt32 value) override { return StoreBuffer(&value, 4); }
    Physics::Stream& StoreFloat(float value) override { return StoreBuffer(&value, 4); }
    Physics::Stream& StoreDouble(double value) override { return StoreBuffer(&value, 8); }
    Physics::Stream& StoreBuffer(const void* source, UInt32 size) override;

    bool OwnsBuffer() const { return m_OwnsBuffer; }
    UInt32 GetReadPosition() const { return m_ReadPosition; }
    UInt32 GetWriteSize() const { return m_WriteSize; }
    UInt32 GetCapacity() const { return m_Capacity; }
    const UInt8* GetBuffer() const { return m_Buffer; }

private:
    template <class T> T Read()
    {
        T value{};
        ReadBuffer(&value, sizeof(T));
        return value;
    }

    bool m_OwnsBuffer;
    UInt32 m_ReadPosition;
    UInt32 m_WriteSize;
    UInt32 m_Capacity;
    // The bytes that may be read.
    UInt32 m_ValidSize;
    UInt8* m_Buffer;
};
