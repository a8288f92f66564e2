/*
 * Packs and unpacks two datagram shapes. A control datagram is a kind byte and a magic number,
 * followed by fields that are fixed per kind. A data datagram is a kind byte, a session, up to
 * kMaxAcksPerDatagram acks, then frames until the end. Numbers travel in network byte order,
 * written by the Put helpers and read by ByteReader, which checks the remaining bytes before each
 * read. WriteControlDatagram and BeginDataDatagram clear the output first. A data datagram is
 * built by one BeginDataDatagram and one AppendFrame per frame, in the field order
 * ReadDataDatagram reads back. Readers return false with a reason in the error string.
 */
#include "Platform/Net/Datagram.h"

#include <cstring>

namespace Net
{
namespace
{
// Reads big-endian numbers and byte runs from a buffer it does not own; a read that does not fit
// returns false and leaves the offset alone.
class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t length)
        : m_Data(data)
        , m_Length(length)
    {
    }
    size_t Remaining() const { return m_Length - m_Offset; }
    bool U8(uint8_t& value)
    {
        if (Remaining() < 1)
            return false;
        value = m_Data[m_Offset++];
        return true;
    }
    bool U16(uint16_t& value)
    {
        if (Remaining() < 2)
            return false;
        value = static_cast<uint16_t>((m_Data[m_Offset] << 8) | m_Data[m_Offset + 1]);
        m_Offset += 2;
        return true;
    }
    bool U32(uint32_t& value)
    {
        if (Remaining() < 4)
            return false;
        value = (static_cast<uint32_t>(m_Data[m_Offset]) << 24) | (static_cast<uint32_t>(m_Data[m_Offset + 1]) << 16) |
                (static_cast<uint32_t>(m_Data[m_Offset + 2]) << 8) | m_Data[m_Offset + 3];
        m_Offset += 4;
        return true;
    }
    bool U64(uint64_t& value)
    {
        uint32_t high = 0;
        uint32_t low = 0;
        // Checked for all 8 bytes first, so the high half is not consumed without the low.
        if (Remaining() < 8)
            return false;
        U32(high);
        U32(low);
        value = (static_cast<uint64_t>(high) << 32) | low;
        return true;
    }
    bool Bytes(uint8_t* out, size_t count)
    {
        if (Remaining() < count)
            return false;
        std::memcpy(out, m_Data + m_Offset, count);
        m_Offset += count;
        return true;
    }
    bool Bytes(std::vector<uint8_t>& out, size_t count)
    {
        if (Remaining() < count)
            return false;
        out.assign(m_Data + m_Offset, m_Data + m_Offset + count);
        m_Offset += count;
        return true;
    }

private:
    const uint8_t* m_Data;
    size_t m_Length;
    size_t m_Offset = 0;
};

void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // Most significant byte first: 0x01020304 goes out as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutU64(std::vector<uint8_t>& out, uint64_t value)
{
    PutU32(out, static_cast<uint32_t>(value >> 32));
    PutU32(out, static_cast<uint32_t>(value));
}

bool Fail(std::string& error, const char* reason)
{
    error = reason;
    return false;
}
} // namespace

size_t Frame::WireSize() const
{
    // 4 bytes cover flags, channel and the 16-bit length. Add 4 each for the reliable number and
    // the order index when present, 8 for splitId, splitIndex and splitCount, then the payload. A
    // reliable, indexed, unsplit frame with 3 payload bytes takes 4 + 4 + 4 + 3 = 15.
    return 4 + (IsReliable() ? 4 : 0) + (IsIndexed() ? 4 : 0) + (split ? 8 : 0) + payload.size();
}

bool ReadControlDatagram(const uint8_t* data, size_t length, ControlDatagram& out, std::string& error)
{
    ByteReader reader(data, length);
    uint8_t kind = 0;
    uint32_t magic = 0;
    if (!reader.U8(kind) || !reader.U32(magic))
        return Fail(error, "datagram too short");
    // The magic is checked before the kind, so a wrong magic is reported even for an unknown kind
    // or a short body.
    if (magic != kDatagramMagic)
        return Fail(error, "bad magic number");
    // Resets every field, so fields the kind does not carry read as defaults.
    out = ControlDatagram();
    out.kind = static_cast<DatagramKind>(kind);
    bool read = false;
    switch (kind)
    {
    case kDatagramConnectRequest:
        read = reader.U16(out.version) && reader.U64(out.guid) && reader.U64(out.clientNonce);
        break;
    case kDatagramChallenge:
        read = reader.U64(out.guid) && reader.U64(out.clientNonce) && reader.U64(out.serverNonce);
        break;
    case kDatagramProof:
        read = reader.U64(out.guid) && reader.U64(out.clientNonce) && reader.U64(out.serverNonce) &&
               reader.Bytes(out.proof, kProofSize);
        break;
    case kDatagramAccept:
        read = reader.U64(out.guid) && reader.U64(out.clientNonce) && reader.U32(out.session);
        break;
    case kDatagramReject:
        read = reader.U64(out.clientNonce) && reader.U8(out.reason);
        break;
    case kDatagramDisconnect:
        read = reader.U32(out.session);
        break;
    case kDatagramPing:
    case kDatagramPong:
        read = reader.U64(out.guid) && reader.U64(out.time);
        break;
    case kDatagramUnconnected:
        // The payload is whatever remains, 1 to kMaxFramePayload bytes, so the trailing-byte check
        // below always passes for this kind.
        read = reader.U64(out.guid) && reader.Remaining() >= 1 && reader.Remaining() <= kMaxFramePayload &&
               reader.Bytes(out.payload, reader.Remaining());
        break;
    // This also catches kDatagramData, whose datagrams go through ReadDataDatagram.
    default:
        return Fail(error, "unknown datagram kind");
    }
    if (!read)
        return Fail(error, "datagram too short");
    // Every kind except the unconnected payload has a fixed length, so extra bytes mean a
    // malformed datagram.
    if (reader.Remaining() != 0)
        return Fail(error, "trailing bytes after the datagram");
    return true;
}

void WriteControlDatagram(const ControlDatagram& datagram, std::vector<uint8_t>& out)
{
    out.clear();
    out.push_back(datagram.kind);
    PutU32(out, kDatagramMagic);
    switch (datagram.kind)
    {
    case kDatagramConnectRequest:
        PutU16(out, datagram.version);
        PutU64(out, datagram.guid);
        PutU64(out, datagram.clientNonce);
        break;
    case kDatagramChallenge:
        PutU64(out, datagram.guid);
        PutU64(out, datagram.clientNonce);
        PutU64(out, datagram.serverNonce);
        break;
    case kDatagramProof:
        PutU64(out, datagram.guid);
        PutU64(out, datagram.clientNonce);
        PutU64(out, datagram.serverNonce);
        out.insert(out.end(), datagram.proof, datagram.proof + kProofSize);
        break;
    case kDatagramAccept:
        PutU64(out, datagram.guid);
        PutU64(out, datagram.clientNonce);
        PutU32(out, datagram.session);
        break;
    case kDatagramReject:
        PutU64(out, datagram.clientNonce);
        out.push_back(datagram.reason);
        break;
    case kDatagramDisconnect:
        PutU32(out, datagram.session);
        break;
    case kDatagramPing:
    case kDatagramPong:
        PutU64(out, datagram.guid);
        PutU64(out, datagram.time);
        break;
    case kDatagramUnconnected:
        PutU64(out, datagram.guid);
        out.insert(out.end(), datagram.payload.begin(), datagram.payload.end());
        break;
    case kDatagramData:
        break;
    }
}

bool ReadDataDatagram(const uint8_t* data, size_t length, DataDatagram& out, std::string& error)
{
    ByteReader reader(data, length);
    uint8_t kind = 0;
    uint8_t ackCount = 0;
    if (!reader.U8(kind) || kind != kDatagramData)
        return Fail(error, "not a data datagram");
    if (!reader.U32(out.session) || !reader.U8(ackCount))
        return Fail(error, "datagram too short");
    // Checked before the resize, so the ack vector never grows past kMaxAcksPerDatagram, whatever
    // the count byte holds.
    if (ackCount > kMaxAcksPerDatagram)
        return Fail(error, "too many acks");
    out.acks.resize(ackCount);
    for (uint32_t& ack : out.acks)
        if (!reader.U32(ack))
            return Fail(error, "acks cut short");
    out.frames.clear();
    // Frames run back to back until the buffer ends. There is no frame count, so one bad frame
    // fails the whole datagram.
    while (reader.Remaining() > 0)
    {
        Frame frame;
        uint8_t flags = 0;
        uint16_t size = 0;
        if (!reader.U8(flags) || !reader.U8(frame.channel))
            return Fail(error, "frame header cut short");
        // Only bits 0–1 (reliability) and bit 2 (split) are defined; any other set bit is refused.
        if ((flags & ~0x07u) != 0)
            return Fail(error, "unknown frame flags");
        if (frame.channel >= kChannelCount)
            return Fail(error, "channel out of range");
        frame.reliability = flags & 0x03u;
        frame.split = (flags & 0x04u) != 0;
        // The optional fields follow in a fixed order: reliable number, order index, then split
        // header, each present only when its flag says so. AppendFrame writes the same order.
        if (frame.IsReliable() && !reader.U32(frame.reliableNumber))
            return Fail(error, "frame header cut short");
        if (frame.IsIndexed() && !reader.U32(frame.orderIndex))
            return Fail(error, "frame header cut short");
        if (frame.split && !(reader.U32(frame.splitId) && reader.U16(frame.splitIndex) && reader.U16(frame.splitCount)))
            return Fail(error, "frame header cut short");
        // A split needs at least 2 parts, no more than kMaxSplitCount, and an index below the
        // count: a count of 3 allows indexes 0 to 2.
        if (frame.split &&
            (frame.splitCount < 2 || frame.splitCount > kMaxSplitCount || frame.splitIndex >= frame.splitCount))
            return Fail(error, "bad split numbers");
        if (!reader.U16(size))
            return Fail(error, "frame header cut short");
        // Empty frames are refused, as are payloads over kMaxFramePayload.
        if (size == 0 || size > kMaxFramePayload)
            return Fail(error, "frame length out of range");
        if (!reader.Bytes(frame.payload, size))
            return Fail(error, "frame cut short");
        out.frames.push_back(std::move(frame));
    }
    return true;
}

void BeginDataDatagram(uint32_t session, const uint32_t* acks, size_t ackCount, std::vector<uint8_t>& out)
{
    // Clears the output, so frames must be appended after this call.
    out.clear();
    out.push_back(kDatagramData);
    PutU32(out, session);
    out.push_back(static_cast<uint8_t>(ackCount));
    for (size_t i = 0; i < ackCount; ++i)
        PutU32(out, acks[i]);
}

void AppendFrame(const Frame& frame, std::vector<uint8_t>& out)
{
    // Reliability goes in the low bits and split in bit 2, the layout ReadDataDatagram checks.
    out.push_back(static_cast<uint8_t>(frame.reliability | (frame.split ? 0x04u : 0u)));
    out.push_back(frame.channel);
    if (frame.IsReliable())
        PutU32(out, frame.reliableNumber);
    if (frame.IsIndexed())
        PutU32(out, frame.orderIndex);
    if (frame.split)
    {
        PutU32(out, frame.splitId);
        PutU16(out, frame.splitIndex);
        PutU16(out, frame.splitCount);
    }
    // The length comes before the payload, matching the reader's U16 size read.
    PutU16(out, static_cast<uint16_t>(frame.payload.size()));
    out.insert(out.end(), frame.payload.begin(), frame.payload.end());
}
} // namespace Net
