// Converts arbitrary bytes from UTF-8 to UTF-16 and compares the result with a plain decoder written
// from the standard's table of well-formed byte sequences. The input sits in a buffer of its exact
// size, so any read past its end is caught.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Utilities/UTF8.h"

namespace
{
bool InRange(uint8_t value, uint8_t low, uint8_t high)
{
    return value >= low && value <= high;
}

// The announced sequence length is taken from the lead byte first: a sequence cut by the end of the
// input is dropped without further checks.
bool ReferenceDecode(const uint8_t* data, size_t size, std::vector<uint16_t>& units)
{
    units.clear();
    size_t i = 0;
    while (i < size)
    {
        const uint8_t lead = data[i];
        const size_t extra = lead < 0xC0   ? 0
                             : lead < 0xE0 ? 1
                             : lead < 0xF0 ? 2
                             : lead < 0xF8 ? 3
                             : lead < 0xFC ? 4
                                           : 5;
        if (i + extra >= size)
            return true;
        const uint8_t* s = data + i;
        uint32_t value;
        if (extra == 0)
        {
            if (lead > 0x7F)
                return false;
            value = lead;
        }
        else if (extra == 1)
        {
            if (!InRange(lead, 0xC2, 0xDF) || !InRange(s[1], 0x80, 0xBF))
                return false;
            value = (uint32_t(lead & 0x1F) << 6) | (s[1] & 0x3F);
        }
        else if (extra == 2)
        {
            const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
            const uint8_t high = lead == 0xED ? 0x9F : 0xBF;
            if (!InRange(s[1], low, high) || !InRange(s[2], 0x80, 0xBF))
                return false;
            value = (uint32_t(lead & 0x0F) << 12) | (uint32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
        }
        else if (extra == 3)
        {
            if (lead > 0xF4)
                return false;
            const uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
            const uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
            if (!InRange(s[1], low, high) || !InRange(s[2], 0x80, 0xBF) || !InRange(s[3], 0x80, 0xBF))
                return false;
            value = (uint32_t(lead & 0x07) << 18) | (uint32_t(s[1] & 0x3F) << 12) | (uint32_t(s[2] & 0x3F) << 6) |
                    (s[3] & 0x3F);
        }
        else
            return false;
        if (value >= 0x10000)
        {
            units.push_back(uint16_t(0xD800 + ((value - 0x10000) >> 10)));
            units.push_back(uint16_t(0xDC00 + ((value - 0x10000) & 0x3FF)));
        }
        else
            units.push_back(uint16_t(value));
        i += extra + 1;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    char* input = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
    if (size != 0)
        std::memcpy(input, data, size);
    std::vector<uint16_t> output(size + 1);
    int count = -1;
    const bool converted = UTF8BytesToUTF16(input, int(size), output.data(), &count);

    std::vector<uint16_t> expected;
    const bool valid = ReferenceDecode(data, size, expected);
    if (converted != valid)
        __builtin_trap();
    if (converted && (count != int(expected.size()) ||
                      (!expected.empty() && std::memcmp(output.data(), expected.data(), expected.size() * 2) != 0)))
        __builtin_trap();
    if (!converted && count != 0)
        __builtin_trap();
    if (count > int(size))
        __builtin_trap();

    // A destination shorter than the input is never overrun.
    const size_t shortSize = size / 2;
    uint16_t* shortTarget = static_cast<uint16_t*>(std::malloc((shortSize == 0 ? 1 : shortSize) * sizeof(uint16_t)));
    const UInt8* source = reinterpret_cast<const UInt8*>(input);
    UInt16* target = shortTarget;
    DecodeUTF8Units(source, source + size, target, shortTarget + shortSize, true);
    if (target > shortTarget + shortSize || source > reinterpret_cast<const UInt8*>(input) + size)
        __builtin_trap();
    std::free(shortTarget);
    std::free(input);
    return 0;
}
