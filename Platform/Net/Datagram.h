#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Net
{
// The peer's datagrams on the wire: the handshake and unconnected kinds, and data datagrams carrying acks and
// message frames. Readers take any bytes: they check every length and field and fail with a reason.
constexpr uint32_t kDatagramMagic = 0x565A4E31u;
constexpr uint16_t kKitProtocolVersion = 1;
// Largest datagram the peer sends or reads; frames above the largest payload are split.
constexpr size_t kMaxDatagramSize = 1400;
constexpr size_t kMaxFramePayload = 1200;
constexpr uint8_t kChannelCount = 32;
constexpr size_t kProofSize = 32;
// A split message has at most this many parts (about 9.8 MB).
constexpr uint16_t kMaxSplitCount = 8192;

enum DatagramKind : uint8_t
{
    kDatagramConnectRequest = 1,
    kDatagramChallenge = 2,
    kDatagramProof = 3,
    kDatagramAccept = 4,
    kDatagramReject = 5,
    kDatagramData = 6,
    kDatagramDisconnect = 7,
    kDatagramPing = 8,
    kDatagramPong = 9,
    kDatagramUnconnected = 10,
};

// Every kind but data. Fields a kind does not carry stay zero.
struct ControlDatagram
{
    DatagramKind kind = kDatagramConnectRequest;
    uint16_t version = 0;
    uint64_t guid = 0;
    uint64_t clientNonce = 0;
    uint64_t serverNonce = 0;
    uint32_t session = 0;
    uint8_t reason = 0;
    uint64_t time = 0;
    uint8_t proof[kProofSize] = {};
    std::vector<uint8_t> payload;
};

struct Frame
{
    uint8_t reliability = 0;
    uint8_t channel = 0;
    bool split = false;
    uint32_t reliableNumber = 0;
    uint32_t orderIndex = 0;
    uint32_t splitId = 0;
    uint16_t splitIndex = 0;
    uint16_t splitCount = 0;
    std::vector<uint8_t> payload;

    // A frame of a split message is always acknowledged and resent.
    bool IsReliable() const { return reliability >= 2 || split; }
    bool IsIndexed() const { return reliability == 1 || reliability == 3; }
    size_t WireSize() const;
};

struct DataDatagram
{
    uint32_t session = 0;
    std::vector<uint32_t> acks;
    std::vector<Frame> frames;
};

constexpr size_t kDataHeaderSize = 6;
constexpr size_t kMaxAcksPerDatagram = 64;

bool ReadControlDatagram(const uint8_t* data, size_t length, ControlDatagram& out, std::string& error);
void WriteControlDatagram(const ControlDatagram& datagram, std::vector<uint8_t>& out);
bool ReadDataDatagram(const uint8_t* data, size_t length, DataDatagram& out, std::string& error);
// Starts a data datagram with its acks; frames are appended after it.
void BeginDataDatagram(uint32_t session, const uint32_t* acks, size_t ackCount, std::vector<uint8_t>& out);
void AppendFrame(const Frame& frame, std::vector<uint8_t>& out);
} // namespace Net
