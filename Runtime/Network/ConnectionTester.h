#pragma once

#include <memory>

#include "Platform/Net/NetPeer.h"

class NetworkManager;

// Finds out how reachable this peer is, with a peer of its own talking to the tester server: whether the tester
// can connect back to the manager's port (2) or only answer (3), or, in the NAT-type phase, which NAT stands in
// front (codes 0 to 4 give 2, 7, 8, 5, 6). -2 on failure or after 60 seconds; -1 while undecided.
class ConnectionTester
{
public:
    enum
    {
        kPhaseFinished = 0,
        kPhaseNatType = 1,
        kPhaseReachability = 2,
    };

    ConnectionTester(NetworkManager& manager, const Net::Address& tester, int phase);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // Starts the own peer and its connection to the tester; false (finished with -2) when either fails.
    bool Start();
    int Update();
    void StartTest();
    void Finish(int result);
    int GetResult() const { return m_Result; }
    int GetPhase() const { return m_Phase; }
    Net::Peer& GetPeer() { return m_Peer; }
    const Net::Address& GetAddress() const { return m_Address; }

private:
    NetworkManager& m_Manager;
    int m_Result = -1;
    int m_Phase;
    Net::Peer m_Peer;
    Net::Address m_Address;
    double m_StartTime = 0.0;
};
