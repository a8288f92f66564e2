/*
 * A Physics::Stream kept in a byte vector. The Store calls append the raw bytes of a value to the
 * end of bytes, and the Read calls consume bytes from position forward, so writing never moves
 * position. A read that would run past the end copies nothing and leaves position unchanged, and
 * the typed reads then return zero.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/Physics/Physics.h"

// Cooked bytes in a vector for the cooked-mesh fuzzer and its seeds; reads past the end read nothing.
class CookedMeshStream final : public Physics::Stream
{
public:
    std::vector<uint8_t> bytes;
    size_t position = 0;

    bool ReadBuffer(void* destination, uint32_t size) override
    {
        // Comparing against the remaining count cannot overflow, as position + size could, and it
        // relies on position never passing bytes.size(). For example, with 10 bytes and position
        // 8, asking for 4 fails because 4 > 2.
        if (size > bytes.size() - position)
            return false;
        // The zero-size case skips memcpy, because an empty vector's data() may be null.
        if (size != 0)
            std::memcpy(destination, bytes.data() + position, size);
        position += size;
        return true;
    }
    template <class T> T Read()
    {
        // The value is value-initialised, so a read that fails yields zero.
        T value{};
        ReadBuffer(&value, sizeof(T));
        return value;
    }
    uint8_t ReadByte() override { return Read<uint8_t>(); }
    uint16_t ReadWord() override { return Read<uint16_t>(); }
    uint32_t ReadDword() override { return Read<uint32_t>(); }
    float ReadFloat() override { return Read<float>(); }
    double ReadDouble() override { return Read<double>(); }
    Stream& StoreBuffer(const void* source, uint32_t size) override
    {
        const auto* p = static_cast<const uint8_t*>(source);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    Stream& StoreByte(uint8_t value) override { return StoreBuffer(&value, 1); }
    // Each Store writes the value's bytes in host order, 2, 4, 4 and 8 bytes wide, which is the
    // order the matching Read calls copy back.
    Stream& StoreWord(uint16_t value) override { return StoreBuffer(&value, 2); }
    Stream& StoreDword(uint32_t value) override { return StoreBuffer(&value, 4); }
    Stream& StoreFloat(float value) override { return StoreBuffer(&value, 4); }
    Stream& StoreDouble(double value) override { return StoreBuffer(&value, 8); }
};
