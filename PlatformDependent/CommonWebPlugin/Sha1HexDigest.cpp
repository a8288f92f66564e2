/*
 * Hashes the bytes with OpenSSL's SHA-1 and writes each digest byte as two lower-case hex digits.
 * It returns an empty string when hashing fails.
 */
#include "PlatformDependent/CommonWebPlugin/Sha1HexDigest.h"

#include <openssl/evp.h>

#include <cstdio>

std::string Sha1HexDigest(const void* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(bytes, length, digest, &digestLength, EVP_sha1(), nullptr) != 1)
        return std::string();
    std::string text;
    text.reserve(digestLength * 2);
    for (unsigned int i = 0; i < digestLength; ++i)
    {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        text += pair;
    }
    return text;
}
