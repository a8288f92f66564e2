/*
 * Packs and unpacks bit streams of quantised floats, unsigned integers and unit quaternions. Each
 * pack sizes a zero-filled m_Data first and then streams fixed-width codes through BitWriter,
 * which ORs bits in and so depends on that zeroing. Each unpack calls IsValid before anything
 * else, so BitReader reads only bytes that exist, then reads the codes back in the same order.
 * Floats map linearly from [m_Start, m_Start + m_Range] onto 0..MaxCode(bits) by truncation.
 * Integers are stored as they are, and quaternions drop their largest component and rebuild it
 * from the unit length.
 */
#include "Runtime/Filters/Mesh/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Shifting 1U by 32 is undefined, so 32 bits are special-cased; 0 bits gives code 0.
UInt32 MaxCode(int bits)
{
    return bits >= 32 ? 0xFFFFFFFFU : (1U << bits) - 1U;
}

// The bytes n items of b bits take.
UInt64 ByteCount(UInt64 items, UInt64 bits)
{
    // Computed in 64 bits so that 0xFFFFFFFF items of 32 bits do not wrap; e.g. 3 items of 6 bits
    // take (18 + 7) / 8 = 3 bytes.
    return (items * bits + 7) / 8;
}

// Writes codes least significant bit first from bit 0 of m_Data[0]; each value must fit in its bit
// count, or its high bits would land in the next item's bits.
class BitWriter
{
public:
    explicit BitWriter(std::vector<UInt8>& data)
        : m_Data(data)
    {
    }
    void Write(UInt32 value, int bits)
    {
        int done = 0;
        while (done < bits)
        {
            // Each step fills the rest of the current byte or the rest of the value, whichever is
            // smaller; e.g. 6 bits at offset 6 go as 2 then 4.
            const int n = std::min(8 - m_Offset, bits - done);
            // The UInt8 cast drops the bits past this byte, and the next step writes them.
            m_Data[m_Index] |= UInt8((value >> done) << m_Offset);
            m_Offset += n;
            done += n;
            if (m_Offset == 8)
            {
                m_Offset = 0;
                ++m_Index;
            }
        }
    }

private:
    std::vector<UInt8>& m_Data;
    size_t m_Index = 0;
    int m_Offset = 0;
};

// Reading 0 bits touches no byte, which lets a 0-bit vector with an empty m_Data decode.
class BitReader
{
public:
    BitReader(const std::vector<UInt8>& data, UInt64 startBit)
        : m_Data(data)
        , m_Index(size_t(startBit / 8))
        , m_Offset(int(startBit % 8))
    {
    }
    UInt32 Read(int bits)
    {
        UInt32 value = 0;
        int done = 0;
        while (done < bits)
        {
            const int n = std::min(8 - m_Offset, bits - done);
            // Takes every remaining bit of the byte, which can include the next item's bits; the
            // mask on return removes them.
            value |= UInt32(m_Data[m_Index] >> m_Offset) << done;
            m_Offset += n;
            done += n;
            if (m_Offset == 8)
            {
                m_Offset = 0;
                ++m_Index;
            }
        }
        return value & MaxCode(bits);
    }

private:
    const std::vector<UInt8>& m_Data;
    size_t m_Index;
    int m_Offset;
};

// The bits the largest value needs, counted exactly (a float logarithm rounds 2^k + 1 for large k down).
int BitsForValue(UInt32 largest)
{
    int bits = 0;
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;
    return bits;
}

// A negative count packs as empty; 0 alone needs 0 bits and no bytes, 255 needs 8.
template <class T> void PackIntsImpl(PackedIntVector& vector, const T* values, int count)
{
    count = std::max(count, 0);
    UInt32 largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max<UInt32>(largest, values[i]);
    vector.m_NumItems = UInt32(count);
    vector.m_BitSize = UInt8(BitsForValue(largest));
    vector.m_Data.assign(size_t(ByteCount(UInt64(count), vector.m_BitSize)), 0);
    BitWriter writer(vector.m_Data);
    for (int i = 0; i < count; ++i)
        writer.Write(values[i], vector.m_BitSize);
}

// out must hold m_NumItems values.
template <class T> bool UnpackIntsImpl(const PackedIntVector& vector, T* out)
{
    if (!vector.IsValid())
        return false;
    BitReader reader(vector.m_Data, 0);
    for (UInt32 i = 0; i < vector.m_NumItems; ++i)
        out[i] = T(reader.Read(vector.m_BitSize));
    return true;
}

// Bits of the quaternion component j when component `largest` is dropped.
int QuatComponentBits(int j, int largest)
{
    // Dropping w gives x 9 bits and y, z 10 each, so with the 3-bit header every quaternion fills
    // exactly 32 bits.
    return j == (largest + 1) % 4 ? 9 : 10;
}
} // namespace

// Two passes over the same strided chunks: the first finds the smallest and largest value, the
// second writes codes.
void PackedFloatVector::PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize,
                                   bool adjustBitSize)
{
    itemsPerChunk = std::max(itemsPerChunk, 0);
    chunkCount = std::max(chunkCount, 0);
    float largest = -std::numeric_limits<float>::infinity();
    float smallest = std::numeric_limits<float>::infinity();
    const UInt8* chunk = reinterpret_cast<const UInt8*>(data);
    for (int c = 0; c < chunkCount; ++c, chunk += chunkStride)
    {
        const float* items = reinterpret_cast<const float*>(chunk);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            largest = std::max(largest, items[i]);
            smallest = std::min(smallest, items[i]);
        }
    }
    // With no items smallest stays +inf and largest -inf, so m_Range becomes -inf.
    m_Range = largest - smallest;
    m_Start = smallest;
    if (adjustBitSize)
    {
        // An empty or tiny range would take the size below 0, an infinite one far above 32.
        const float grow = std::ceil(std::log2(m_Range));
        // log2 of 0 is -inf and of a negative range NaN, both giving 0 bits; e.g. base 16 with
        // range 4 gives 18, range 0.25 gives 14.
        if (std::isnan(grow) || grow < -64.0F)
            bitSize = 0;
        else if (grow > 64.0F)
            bitSize = 32;
        else
            bitSize += int(grow);
    }
    bitSize = std::max(bitSize, 0);
    m_BitSize = UInt8(std::min(bitSize, 32));
    m_NumItems = UInt32(itemsPerChunk) * UInt32(chunkCount);
    m_Data.assign(size_t(ByteCount(m_NumItems, m_BitSize)), 0);

    const UInt32 maxCode = MaxCode(m_BitSize);
    const float scale = 1.0F / m_Range;
    // Zero, negative or NaN ranges, and ranges so small that 1 / range overflows, encode every
    // item as code 0, which decodes to m_Start.
    const bool flat = !(m_Range > 0.0F) || !std::isfinite(scale);
    BitWriter writer(m_Data);
    chunk = reinterpret_cast<const UInt8*>(data);
    for (int c = 0; c < chunkCount; ++c, chunk += chunkStride)
    {
        const float* items = reinterpret_cast<const float*>(chunk);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            // E.g. 8 bits, range 1, value 0.3: 255 * 0.3 = 76.5 truncates to 76, decoding to
            // 0.298, so decoded values never exceed the input and stay within one step below it.
            float t = flat ? 0.0F : (items[i] - m_Start) * scale;
            t = std::clamp(t, 0.0F, 1.0F);
            // std::clamp passes NaN through; this turns a NaN input into code 0.
            if (!(t == t))
                t = 0.0F;
            const float product = float(maxCode) * t;
            // float(0xFFFFFFFF) rounds up to 4294967296, so with 32 bits t = 1 gives a product
            // just outside UInt32; that case takes maxCode directly rather than converting.
            const UInt32 code = product >= 4294967296.0F ? maxCode : std::min(UInt32(product), maxCode);
            writer.Write(code, m_BitSize);
        }
    }
}

bool PackedFloatVector::UnpackFloats(float* out, int itemsPerChunk, int chunkStride, int startItem,
                                     int chunkCount) const
{
    // All checks come before any write, so a false return leaves out untouched.
    if (!IsValid() || itemsPerChunk <= 0 || startItem < 0)
        return false;
    if (chunkCount == -1)
        chunkCount = int(m_NumItems / UInt32(itemsPerChunk));
    // The end is computed in 64 bits so huge counts cannot wrap past the check; e.g. 6 items,
    // start 6, one chunk of 2 needs 8 and is refused.
    if (chunkCount < 0 || UInt64(startItem) + UInt64(chunkCount) * UInt64(itemsPerChunk) > m_NumItems)
        return false;

    const UInt32 maxCode = MaxCode(m_BitSize);
    // Decoding computes code * range / maxCode; a range of 0 makes the divisor infinite, so every
    // code decodes to m_Start.
    const float divisor = float(maxCode) * (1.0F / m_Range);
    // Items are contiguous codes, so item startItem begins at bit startItem * m_BitSize.
    BitReader reader(m_Data, UInt64(startItem) * m_BitSize);
    UInt8* chunk = reinterpret_cast<UInt8*>(out);
    for (int c = 0; c < chunkCount; ++c, chunk += chunkStride)
    {
        float* items = reinterpret_cast<float*>(chunk);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            const UInt32 code = reader.Read(m_BitSize);
            // Zero bits hold only the start (the divisor would be 0 / 0).
            items[i] = m_BitSize == 0 || code == 0 ? m_Start : float(code) / divisor + m_Start;
        }
    }
    return true;
}

bool PackedFloatVector::IsValid() const
{
    // Extra bytes are accepted; sizes above 32 are refused because MaxCode and Read handle at most
    // 32 bits.
    return m_BitSize <= 32 && m_Data.size() >= ByteCount(m_NumItems, m_BitSize);
}

void PackedIntVector::PackInts(const UInt32* values, int count)
{
    PackIntsImpl(*this, values, count);
}

void PackedIntVector::PackInts(const UInt16* values, int count)
{
    PackIntsImpl(*this, values, count);
}

bool PackedIntVector::UnpackInts(UInt32* out) const
{
    return UnpackIntsImpl(*this, out);
}

bool PackedIntVector::UnpackInts(UInt16* out) const
{
    return UnpackIntsImpl(*this, out);
}

bool PackedIntVector::IsValid() const
{
    return m_BitSize <= 32 && m_Data.size() >= ByteCount(m_NumItems, m_BitSize);
}

void PackedQuatVector::PackQuats(const Quaternionf* quaternions, int count)
{
    count = std::max(count, 0);
    m_NumItems = UInt32(count);
    // Four zeroed bytes per quaternion, as BitWriter needs.
    m_Data.assign(size_t(count) * 4, 0);
    BitWriter writer(m_Data);
    for (int q = 0; q < count; ++q)
    {
        const float components[4] = {quaternions[q].x, quaternions[q].y, quaternions[q].z, quaternions[q].w};
        // Strict > keeps the lower index on ties, so (0.5, 0.5, 0.5, 0.5) drops x.
        int largest = 0;
        for (int j = 1; j < 4; ++j)
            if (std::fabs(components[j]) > std::fabs(components[largest]))
                largest = j;
        // Bits 0-1 hold the dropped index and bit 2 its sign: identity gives 3, (0, 0, 0, -1)
        // gives 7.
        writer.Write(UInt32(largest) | (components[largest] < 0.0F ? 4U : 0U), 3);
        for (int j = 0; j < 4; ++j)
        {
            if (j == largest)
                continue;
            const int bits = QuatComponentBits(j, largest);
            // Maps [-1, 1] onto [0, 1]; a 0 component becomes 0.5, truncated to 255 of 511 in 9
            // bits or 511 of 1023 in 10.
            float v = std::clamp((components[j] + 1.0F) * 0.5F, 0.0F, 1.0F);
            if (!(v == v))
                v = 0.0F;
            writer.Write(UInt32(float(MaxCode(bits)) * v), bits);
        }
    }
}

bool PackedQuatVector::UnpackQuats(Quaternionf* out) const
{
    if (!IsValid())
        return false;
    BitReader reader(m_Data, 0);
    for (UInt32 q = 0; q < m_NumItems; ++q)
    {
        const UInt32 flags = reader.Read(3);
        const int largest = int(flags & 3);
        float components[4] = {};
        float sum = 0.0F;
        for (int j = 0; j < 4; ++j)
        {
            if (j == largest)
                continue;
            const int bits = QuatComponentBits(j, largest);
            // Inverts the packing map in double: 255 in 9 bits gives 255 / 255.5 - 1, about
            // -0.001957.
            components[j] = float(double(reader.Read(bits)) / (double(MaxCode(bits)) * 0.5) - 1.0);
            sum += components[j] * components[j];
        }
        // Quantised components can add up to a little more than 1.
        components[largest] = std::sqrt(std::max(1.0F - sum, 0.0F));
        if ((flags & 4) != 0)
            components[largest] = -components[largest];
        out[q] = Quaternionf(components[0], components[1], components[2], components[3]);
    }
    return true;
}

bool PackedQuatVector::IsValid() const
{
    // The 64-bit product keeps counts near 2^32 from wrapping.
    return m_Data.size() >= UInt64(m_NumItems) * 4;
}
