/*
 * Runs one reachability test of this machine against a tester server, over a peer that belongs to
 * the tester alone. Start records the start time and connects. Update must then be called
 * repeatedly: it ends the test on timeout, or drains incoming packets, sends the phase's request
 * through StartTest once the connection stands, and turns the reply into a result. Finish and the
 * NAT reply both set the phase to finished and stop the peer, after which Update only returns the
 * stored result.
 */
#include "Runtime/Network/ConnectionTester.h"

#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Utilities/LogAssert.h"

ConnectionTester::ConnectionTester(NetworkManager& manager, const Net::Address& tester, int phase)
    : m_Manager(manager)
    , m_Phase(phase)
    , m_Address(tester)
{
}

ConnectionTester::~ConnectionTester()
{
    // Stops the tester's own peer however far the test got.
    m_Peer.Shutdown(0);
}

bool ConnectionTester::Start()
{
    // Taken before connecting, so the 60-second limit in Update also covers the connection
    // attempt.
    m_StartTime = m_Manager.GetRealtimeNow();
    // A failed startup skips the connect, since || short-circuits; either failure ends the test at
    // once.
    if (!m_Peer.Startup(2, 0) ||
        !m_Peer.Connect(m_Address.ToString(false), m_Address.port, Net::PasswordKey::FromPassword(nullptr, 0)))
    {
        m_Manager.NetworkError("Failed to connect to connection tester at %s", m_Address.ToString().c_str());
        Finish(-2);
        return false;
    }
    return true;
}

int ConnectionTester::Update()
{
    // Checked before reading packets, so a test whose tester never answers still ends. Only a
    // running phase times out, so a finished result is never overwritten: started at 100.0, a call
    // at 160.5 sees 60.5 > 60 and ends with -2.
    if (m_Phase > kPhaseFinished && m_Manager.GetRealtimeNow() - m_StartTime > 60.0)
    {
        LogString("Timeout during connection test");
        m_Result = -2;
        m_Phase = kPhaseFinished;
        m_Peer.Shutdown(200);
        return m_Result;
    }
    // Once finished or stopped there is nothing to read; the stored result (-1 while undecided) is
    // returned.
    if (!m_Peer.IsActive() || m_Phase <= kPhaseFinished)
        return m_Result;
    // Drains every queued packet in one call, stopping when Receive yields nothing or the peer is
    // no longer active.
    while (m_Peer.IsActive())
    {
        std::unique_ptr<Net::Packet> packet = m_Peer.Receive();
        if (packet == nullptr)
            break;
        const UInt8 id = packet->data[0];
        switch (id)
        {
        case Net::kIdConnectionAttemptFailed:
            m_Manager.NetworkInfo("Failed to connect to connection tester at %s", packet->address.ToString().c_str());
            Finish(-2);
            break;
        // An existing connection is treated like a fresh one: the test request is sent again.
        case Net::kIdAlreadyConnected:
            m_Manager.NetworkInfo("Already connected to connection tester, attempting to trigger new test.");
            StartTest();
            break;
        case Net::kIdConnectionAccepted:
            StartTest();
            break;
        case Net::kIdNoFreeIncomingConnections:
            m_Manager.NetworkError("The connection tester is not accepting new connections, test finished.");
            Finish(-2);
            break;
        case Net::kIdDisconnectionNotification:
            m_Manager.NetworkInfo("Disconnected from connection tester.");
            Finish(-2);
            break;
        case Net::kIdConnectionLost:
            m_Manager.NetworkError("Lost connection to connection tester.");
            Finish(-2);
            break;
        case Net::kIdConnectionBanned:
            m_Manager.NetworkInfo("The connection tester has banned this connection.");
            Finish(-2);
            break;
        case Net::kIdNatTypeResult:
        {
            static const int kResults[] = {2, 7, 8, 5, 6};
            // A reply without a second byte gives -1 and so takes the invalid branch; code 3, for
            // example, gives 5.
            const int code = packet->length() > 1 ? packet->data[1] : -1;
            if (code >= 0 && code < 5)
                m_Result = kResults[code];
            else
            {
                m_Result = -2;
                m_Manager.NetworkError("Connection Tester returned invalid NAT type.");
            }
            // Same ending as Finish, but keeps the result chosen above.
            m_Phase = kPhaseFinished;
            m_Peer.Shutdown(200);
            break;
        }
        case kIdConnectionTestReply:
            Finish(3);
            break;
        // Unknown messages are only logged; the test goes on.
        default:
            m_Manager.NetworkInfo("Received invalid message type %d from connection tester at %s", id,
                                  packet->address.ToString().c_str());
            break;
        }
    }
    return m_Result;
}

void ConnectionTester::StartTest()
{
    // The NAT phase sends a bare one-byte request; any other running phase asks the tester to
    // check the manager's port, sent as 32 bits.
    if (m_Phase == kPhaseNatType)
    {
        m_Manager.NetworkInfo("Starting NAT connection test.");
        const UInt8 request[] = {Net::kIdNatTypeRequest};
        m_Peer.Send(request, sizeof(request), Net::kHighPriority, Net::kReliable, 0, m_Address, false);
        return;
    }
    Net::BitStream stream;
    stream.WriteU8(kIdConnectionTestRequest);
    stream.WriteU32(m_Manager.GetPort());
    m_Peer.Send(stream, Net::kHighPriority, Net::kReliable, 0, m_Address, false);
    m_Manager.NetworkInfo("Connection Tester requesting test on external IP and port %d", m_Manager.GetPort());
}

void ConnectionTester::Finish(int result)
{
    // Phase 0 makes later Update calls return this result without touching the peer.
    m_Result = result;
    m_Phase = kPhaseFinished;
    m_Peer.Shutdown(200);
}
