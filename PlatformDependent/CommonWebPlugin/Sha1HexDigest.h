#pragma once

#include <cstddef>
#include <string>

// The SHA-1 digest of the bytes as 40 lower-case hexadecimal digits; it names download cache folders.
std::string Sha1HexDigest(const void* bytes, size_t length);
