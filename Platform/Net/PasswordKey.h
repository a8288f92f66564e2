#pragma once

#include <cstddef>
#include <cstdint>

namespace Net
{
// What a peer keeps of a password: its SHA-256 digest, never the text. A connection proves it knows the key
// by an HMAC-SHA-256 over both sides' GUIDs and fresh nonces, so neither the text nor the key crosses the wire.
struct PasswordKey
{
    uint8_t bytes[32] = {};

    static PasswordKey FromPassword(const void* data, size_t length);
    // The key of the empty password: a peer with it has no password set.
    bool IsEmptyPassword() const;
    bool operator==(const PasswordKey& other) const;
};

void ComputeConnectionProof(const PasswordKey& key, uint64_t clientGuid, uint64_t serverGuid, uint64_t clientNonce,
                            uint64_t serverNonce, uint8_t out[32]);
// Compares in constant time.
bool ProofsMatch(const uint8_t a[32], const uint8_t b[32]);
} // namespace Net
