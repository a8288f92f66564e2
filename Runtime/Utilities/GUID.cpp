/*
 * Fills a GUID with 16 random bytes, marks them as a version 4, variant 1 identifier and turns it
 * into 32 hex digits. Randomness comes from getrandom, and std::random_device serves when that
 * call returns fewer than 16 bytes.
 */
#include "Runtime/Utilities/GUID.h"

#include <cstring>
#include <random>
#include <sys/random.h>

void GUID::Generate()
{
    UInt8 bytes[16];
    ssize_t got = getrandom(bytes, sizeof(bytes), 0);
    // A short read and an error return of -1 both fall back to std::random_device.
    if (got != static_cast<ssize_t>(sizeof(bytes)))
    {
        std::random_device device;
        for (UInt8& byte : bytes)
            byte = static_cast<UInt8>(device());
    }
    // Version 4, variant 1, as a platform UUID generator gives them.
    bytes[6] = static_cast<UInt8>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<UInt8>((bytes[8] & 0x3F) | 0x80);
    std::memcpy(data, bytes, sizeof(bytes));
}

std::string GUIDToText(const GUID& guid)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int word = 0; word < 4; ++word)
        for (int digit = 0; digit < 8; ++digit)
            text[8 * word + digit] = kHex[(guid.data[word] >> (4 * digit)) & 15];
    return text;
}
