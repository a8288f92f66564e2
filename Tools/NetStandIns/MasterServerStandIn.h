#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/Net/LightweightDatabase.h"
#include "Platform/Net/NetTypes.h"

namespace Net
{
class Peer;
}

// The master server's directory as the stand-in keeps it: a table per game type whose rows the hosts own. A
// host's update-row request (76) inserts its row or updates its own, answered by the row ID (200); a query (75)
// answers the table (78) or "unknown table" (79); a remove-row request (77) removes an own row; a host's rows go
// with its connection. Reply columns: 0-3 the observed address, its port, the time of the last update and the
// owner's GUID, 4-11 the host's cells by name, 12 the row's identifier. An empty address cell is given the
// observed address, so a host with only a loopback address is still listed. Packets in, replies out: no sockets
// here.
class MasterServerStandIn
{
public:
    static constexpr int kHostColumns = 8;
    static constexpr size_t kMaxRowsPerTable = 256;
    static constexpr size_t kMaxTables = 64;

    struct Reply
    {
        Net::Address to;
        std::vector<uint8_t> bytes;
    };
    // What a switch makes the stand-in send instead of, or beside, its answers.
    struct Switches
    {
        // Every request answered by 80.
        bool passwordRequired = false;
        // 201 with these two addresses to each new connection.
        bool redirect = false;
        Net::Address redirectMaster;
        Net::Address redirectFacilitator;
        // 202 with this text to each new connection when not empty.
        std::string message;
    };

    void SetSwitches(const Switches& switches) { m_Switches = switches; }
    // One packet from the peer (a request or a connection event) at the given time in seconds; the replies to
    // send. A malformed request gets no answer and one line in the event list.
    std::vector<Reply> HandlePacket(const Net::Packet& packet, double now);
    // What happened, one line each ("insert Ball 1 Cup", "query Ball 1", "remove Ball 1", "drop Ball 1",
    // "malformed 76 from ADDRESS", ...), taken by the caller.
    std::vector<std::string> TakeEvents();
    // Handles every packet waiting at the peer and sends the replies (high priority, reliable ordered).
    void Serve(Net::Peer& peer, double now);

    size_t GetRowCount(const std::string& table) const;

private:
    struct Row
    {
        uint32_t id = 0;
        Net::Guid owner;
        Net::Address observed;
        double time = 0.0;
        Net::Cell cells[kHostColumns];
    };

    void Update(const Net::Packet& packet, Net::BitStream& stream, double now, std::vector<Reply>& replies);
    void Query(const Net::Packet& packet, Net::BitStream& stream, std::vector<Reply>& replies);
    void Remove(const Net::Packet& packet, Net::BitStream& stream);
    void Drop(const Net::Guid& owner);
    Net::Table MakeTable(const std::vector<Row>& rows) const;

    std::map<std::string, std::vector<Row>> m_Tables;
    uint32_t m_NextRowID = 1;
    Switches m_Switches;
    std::vector<std::string> m_Events;
};
