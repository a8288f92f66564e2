#pragma once

#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/Types.h"

// Bit-packed arrays: item after item with a fixed number of bits, least significant bit first, so stream bit p is
// bit (p mod 8) of byte (p div 8). Three kinds share the serialized name "PackedBitVector": floats quantised between
// their smallest and largest value, unsigned integers, and unit quaternions in 32 bits each.
//
// Packed data comes from files, so every unpack first checks that the record holds the bits it describes and
// returns false, writing nothing, when it does not.

// Floats quantised to m_BitSize bits over [m_Start, m_Start + m_Range].
class PackedFloatVector
{
public:
    DECLARE_SERIALIZE_TYPE_NO_PPTR(PackedBitVector)

    // Packs chunkCount chunks of itemsPerChunk consecutive floats, chunk k starting chunkStride bytes after chunk
    // k - 1 (a strided vertex channel packs in place). With adjustBitSize the bit size grows by ceil(log2(range)).
    void PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize,
                    bool adjustBitSize);
    // Writes chunkCount chunks (-1: all items / itemsPerChunk) in the same layout, reading from item startItem on.
    // False, with nothing written, when the record or the range asked for is out of bounds.
    bool UnpackFloats(float* out, int itemsPerChunk, int chunkStride, int startItem = 0, int chunkCount = -1) const;

    bool IsValid() const;
    void Clear() { *this = PackedFloatVector(); }

    UInt32 m_NumItems = 0;
    float m_Range = 0.0F;
    float m_Start = 0.0F;
    UInt8 m_BitSize = 0;
    std::vector<UInt8> m_Data;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Range);
        TRANSFER(m_Start);
        TRANSFER(m_Data);
        TRANSFER(m_BitSize);
        transfer.Align();
    }
};

// Unsigned integers in as many bits as the largest needs.
class PackedIntVector
{
public:
    DECLARE_SERIALIZE_TYPE_NO_PPTR(PackedBitVector)

    void PackInts(const UInt32* values, int count);
    void PackInts(const UInt16* values, int count);
    // Writes m_NumItems values; false, with nothing written, when the record does not hold them.
    bool UnpackInts(UInt32* out) const;
    bool UnpackInts(UInt16* out) const;

    bool IsValid() const;
    void Clear() { *this = PackedIntVector(); }

    UInt32 m_NumItems = 0;
    UInt8 m_BitSize = 0;
    std::vector<UInt8> m_Data;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Data);
        TRANSFER(m_BitSize);
        transfer.Align();
    }
};

// Unit quaternions, 32 bits each: the index and sign of the largest component, the other three quantised.
class PackedQuatVector
{
public:
    DECLARE_SERIALIZE_TYPE_NO_PPTR(PackedBitVector)

    void PackQuats(const Quaternionf* quaternions, int count);
    // Writes m_NumItems quaternions; false, with nothing written, when the record does not hold them.
    bool UnpackQuats(Quaternionf* out) const;

    bool IsValid() const;
    void Clear() { *this = PackedQuatVector(); }

    UInt32 m_NumItems = 0;
    std::vector<UInt8> m_Data;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Data);
        transfer.Align();
    }
};
