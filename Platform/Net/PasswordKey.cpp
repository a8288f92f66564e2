/*
 * Derives password keys as SHA-256 digests and builds the handshake proof as an HMAC-SHA-256 over
 * a three-byte tag and the two GUIDs and two nonces, packed big-endian. Key and proof equality use
 * OpenSSL's constant-time comparison.
 */
#include "Platform/Net/PasswordKey.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

namespace Net
{
PasswordKey PasswordKey::FromPassword(const void* data, size_t length)
{
    PasswordKey key;
    static const uint8_t kNothing = 0;
    // A zero length points SHA256 at a static byte, so a null data pointer is never passed on.
    SHA256(length == 0 ? &kNothing : static_cast<const uint8_t*>(data), length, key.bytes);
    return key;
}

bool PasswordKey::IsEmptyPassword() const
{
    return *this == FromPassword(nullptr, 0);
}

bool PasswordKey::operator==(const PasswordKey& other) const
{
    return CRYPTO_memcmp(bytes, other.bytes, sizeof(bytes)) == 0;
}

void ComputeConnectionProof(const PasswordKey& key, uint64_t clientGuid, uint64_t serverGuid, uint64_t clientNonce,
                            uint64_t serverNonce, uint8_t out[32])
{
    uint8_t message[3 + 32];
    message[0] = 'V';
    message[1] = 'Z';
    message[2] = '1';
    const uint64_t values[4] = {clientGuid, serverGuid, clientNonce, serverNonce};
    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < 8; ++i)
            message[3 + v * 8 + i] = static_cast<uint8_t>(values[v] >> (56 - 8 * i));
    unsigned int size = 32;
    // The output buffer takes the 32-byte HMAC-SHA-256 result.
    HMAC(EVP_sha256(), key.bytes, sizeof(key.bytes), message, sizeof(message), out, &size);
}

bool ProofsMatch(const uint8_t a[32], const uint8_t b[32])
{
    return CRYPTO_memcmp(a, b, 32) == 0;
}
} // namespace Net
