#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Net/NetAddress.h"

namespace Net
{
// A peer's identity for the whole of its life, random at start-up; 0 is none.
struct Guid
{
    uint64_t value = 0;
    bool operator==(const Guid& other) const { return value == other.value; }
    bool operator!=(const Guid& other) const { return value != other.value; }
    bool operator<(const Guid& other) const { return value < other.value; }
    // Decimal text.
    std::string ToString() const { return std::to_string(value); }
};

// Milliseconds on the monotonic clock (shared by the processes of one machine).
uint64_t GetTimeMS();
void SleepMS(uint32_t milliseconds);

// The first byte of a packet. Up to 126 the kit's own; the engine's start at 127.
enum MessageID : uint8_t
{
    kIdInternal = 1,
    kIdRpc = 11,
    kIdConnectionAccepted = 14,
    kIdConnectionAttemptFailed = 15,
    kIdAlreadyConnected = 16,
    kIdNewIncomingConnection = 17,
    kIdNoFreeIncomingConnections = 18,
    kIdDisconnectionNotification = 19,
    kIdConnectionLost = 20,
    kIdPublicKeyMismatch = 21,
    kIdConnectionBanned = 22,
    kIdInvalidPassword = 23,
    kIdModifiedPacket = 26,
    kIdTimestamp = 27,
    kIdPong = 28,
    // NAT punch-through between a peer and the facilitator.
    kIdNatOpenRequest = 60,
    kIdNatConnectAt = 61,
    kIdNatPunchDone = 62,
    kIdNatPunchDatagram = 63,
    kIdNatTypeRequest = 64,
    kIdNatTargetNotConnected = 69,
    kIdNatTargetUnresponsive = 71,
    kIdNatPunchFailed = 73,
    kIdNatPunchSucceeded = 74,
    // The lightweight database: requests and replies.
    kIdDatabaseQuery = 75,
    kIdDatabaseUpdateRow = 76,
    kIdDatabaseRemoveRow = 77,
    kIdDatabaseQueryResult = 78,
    kIdDatabaseUnknownTable = 79,
    kIdDatabaseIncorrectPassword = 80,
    kIdNatTypeResult = 108,
    kIdFirstEngineMessage = 127,
};

enum Priority
{
    kHighPriority = 1,
    kMediumPriority = 2,
    kLowPriority = 3,
};

enum Reliability
{
    kUnreliable = 0,
    kUnreliableSequenced = 1,
    kReliable = 2,
    kReliableOrdered = 3,
};

// One received message: its sender and its bytes, the message ID first.
struct Packet
{
    Address address;
    Guid guid;
    std::vector<uint8_t> data;
    size_t length() const { return data.size(); }
};
} // namespace Net
