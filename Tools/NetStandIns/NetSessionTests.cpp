#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "Platform/Net/NetPeer.h"
#include "Platform/Net/NetTypes.h"

namespace
{
// A child program whose standard output is read line by line; ended by its process ID when the test is done.
class Child
{
public:
    // If pipe fails, m_Pid and m_Fd stay -1; nothing is started and WaitFor returns empty at once.
    explicit Child(std::vector<std::string> arguments)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            // Only standard output is redirected; the child's standard error still goes to the
            // test's terminal.
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            close(pipeFds[1]);
            // The pointers point into this process's own copy of arguments, which stays alive
            // until execv replaces the image.
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            // execv does no PATH search, so argv[0] must be a path to the program. If exec fails,
            // _exit(127) ends the child without running the inherited atexit handlers or flushing
            // stdio buffers copied from the parent.
            execv(argv[0], argv.data());
            _exit(127);
        }
        // The parent closes its write end so that read sees end of file once the child and its
        // copies of the pipe are gone.
        close(pipeFds[1]);
        m_Fd = pipeFds[0];
    }
    ~Child()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            int status = 0;
            const uint64_t end = Net::GetTimeMS() + 2000;
            // Gives the child 2000 ms to exit on SIGTERM, polling every 5 ms. After that it sends
            // SIGKILL and waits blocking, so the child is reaped either way.
            while (waitpid(m_Pid, &status, WNOHANG) == 0)
            {
                if (Net::GetTimeMS() > end)
                {
                    kill(m_Pid, SIGKILL);
                    waitpid(m_Pid, &status, 0);
                    break;
                }
                Net::SleepMS(5);
            }
        }
        if (m_Fd >= 0)
            close(m_Fd);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads lines until one starts with the prefix; the whole line, or empty at the deadline.
    std::string WaitFor(const std::string& prefix, int milliseconds = 10000)
    {
        const uint64_t end = Net::GetTimeMS() + static_cast<uint64_t>(milliseconds);
        for (;;)
        {
            // Starts at m_Checked, so a line is returned at most once.
            for (size_t i = m_Checked; i < m_Lines.size(); ++i)
                if (m_Lines[i].rfind(prefix, 0) == 0)
                {
                    m_Checked = i + 1;
                    return m_Lines[i];
                }
            const uint64_t now = Net::GetTimeMS();
            if (now >= end || m_Fd < 0)
                return std::string();
            pollfd fd = {m_Fd, POLLIN, 0};
            // Waits only for the time left until the deadline; a poll error or timeout returns
            // empty.
            if (poll(&fd, 1, static_cast<int>(end - now)) <= 0)
                return std::string();
            char buffer[512];
            const ssize_t got = read(m_Fd, buffer, sizeof(buffer));
            if (got <= 0)
            {
                // On end of file or a read error, the pipe is closed. The loop goes round once
                // more to scan the lines already read, then returns empty.
                close(m_Fd);
                m_Fd = -1;
                continue;
            }
            m_Pending.append(buffer, static_cast<size_t>(got));
            size_t newline;
            // A partial line stays in m_Pending until its newline arrives.
            while ((newline = m_Pending.find('\n')) != std::string::npos)
            {
                m_Lines.push_back(m_Pending.substr(0, newline));
                m_Pending.erase(0, newline + 1);
            }
        }
    }
    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    pid_t m_Pid = -1;
    int m_Fd = -1;
    std::string m_Pending;
    std::vector<std::string> m_Lines;
    size_t m_Checked = 0;
};

// "ready <port> [guid]": the port, and the GUID when given.
std::string Word(const std::string& line, int index)
{
    // Word 0 is the first word. Word("ready 40123 987", 1) gives "40123", and index 2 gives "987".
    std::istringstream words(line);
    std::string word;
    for (int i = 0; i <= index && (words >> word); ++i)
    {
    }
    return word;
}

TEST(NetSession, AHostAndAClientMeetAndPart)
{
    Child host({VEZUD_NET_PEER, "--host", "--seconds", "20"});
    EXPECT_EQ(host.WaitFor("broadcast OnServerInitialized"), "broadcast OnServerInitialized 0");
    const std::string ready = host.WaitFor("ready ");
    ASSERT_FALSE(ready.empty());
    Child client(
        {VEZUD_NET_PEER, "--connect", "127.0.0.1:" + Word(ready, 1), "--disconnect-after", "0.5", "--seconds", "10"});
    EXPECT_EQ(client.WaitFor("broadcast OnConnectedToServer"), "broadcast OnConnectedToServer");
    EXPECT_EQ(host.WaitFor("broadcast OnPlayerConnected"), "broadcast OnPlayerConnected 1");
    EXPECT_EQ(client.WaitFor("broadcast OnDisconnectedFromServer"), "broadcast OnDisconnectedFromServer 19");
    EXPECT_EQ(host.WaitFor("broadcast OnPlayerDisconnected"), "broadcast OnPlayerDisconnected 1");
}

TEST(NetSession, AClientFindsAHostThroughTheMasterServerAndJoinsIt)
{
    Child masterServer({VEZUD_MASTER_SERVER, "--port", "0", "--seconds", "20"});
    const std::string ready = masterServer.WaitFor("ready ");
    ASSERT_FALSE(ready.empty());
    const std::string masterAddress = "127.0.0.1:" + Word(ready, 1);
    Child host({VEZUD_NET_PEER, "--host", "--master", masterAddress, "--register", "Ball", "--game-name", "Cup",
                "--leave-when-alone", "--seconds", "20"});
    const std::string hostReady = host.WaitFor("ready ");
    ASSERT_FALSE(hostReady.empty());
    // The master server prints its event lines; the first row of a fresh table gets ID 1.
    EXPECT_EQ(masterServer.WaitFor("insert "), "insert Ball 1 Cup");
    EXPECT_EQ(host.WaitFor("broadcast OnMasterServerEvent"), "broadcast OnMasterServerEvent 3");

    Child client(
        {VEZUD_NET_PEER, "--list", "Ball", "--master", masterAddress, "--disconnect-after", "0.2", "--seconds", "10"});
    EXPECT_EQ(client.WaitFor("broadcast OnMasterServerEvent"), "broadcast OnMasterServerEvent 4");
    // The listed port must equal the port the host printed in its ready line.
    EXPECT_EQ(client.WaitFor("listed "), "listed Cup " + Word(hostReady, 1));
    EXPECT_EQ(client.WaitFor("broadcast OnConnectedToServer"), "broadcast OnConnectedToServer");
    EXPECT_EQ(host.WaitFor("broadcast OnPlayerConnected"), "broadcast OnPlayerConnected 1");
    EXPECT_EQ(host.WaitFor("broadcast OnPlayerDisconnected"), "broadcast OnPlayerDisconnected 1");
    // Left alone, the host ends and takes its row with it.
    EXPECT_EQ(masterServer.WaitFor("remove "), "remove Ball 1");
}

TEST(NetSession, PunchThroughTheFacilitatorConnects)
{
    Child facilitator({VEZUD_NAT_FACILITATOR, "--port", "0", "--seconds", "20"});
    const std::string ready = facilitator.WaitFor("ready ");
    ASSERT_FALSE(ready.empty());
    const std::string facilitatorAddress = "127.0.0.1:" + Word(ready, 1);
    Child host({VEZUD_NET_PEER, "--host", "--facilitator", facilitatorAddress, "--seconds", "20"});
    const std::string hostReady = host.WaitFor("ready ");
    ASSERT_FALSE(hostReady.empty());
    // The host registers with the facilitator on start; give its connection a moment.
    Net::SleepMS(300);
    // Word 2 of the host's ready line is its GUID, which the client names as the punch target.
    Child client({VEZUD_NET_PEER, "--nat-connect", Word(hostReady, 2), "--facilitator", facilitatorAddress, "--debug",
                  "1", "--seconds", "10"});
    EXPECT_EQ(client.WaitFor("broadcast OnConnectedToServer"), "broadcast OnConnectedToServer");
    EXPECT_EQ(host.WaitFor("broadcast OnPlayerConnected"), "broadcast OnPlayerConnected 1");

    // A GUID nobody registered: 69.
    Child lost({VEZUD_NET_PEER, "--nat-connect", "12345", "--facilitator", facilitatorAddress, "--seconds", "10"});
    EXPECT_EQ(lost.WaitFor("broadcast OnFailedToConnect"), "broadcast OnFailedToConnect 69");
}

// A target that never punches back (a bare kit peer) times out into 73; one that leaves the facilitator mid-way
// gives 71.
TEST(NetSession, PunchThroughFailsOnSilenceAndOnATargetLeaving)
{
    for (bool leave : {false, true})
    {
        Child facilitator(
            {VEZUD_NAT_FACILITATOR, "--port", "0", "--seconds", "20", "--punch-timeout", leave ? "8" : "1"});
        const std::string ready = facilitator.WaitFor("ready ");
        ASSERT_FALSE(ready.empty());
        Net::Address facilitatorAddress;
        ASSERT_TRUE(facilitatorAddress.FromString("127.0.0.1:" + Word(ready, 1)));
        Net::Peer target;
        // A plain kit peer: it connects to the facilitator but never sends a done report.
        ASSERT_TRUE(target.Startup(0, 0, "127.0.0.1"));
        ASSERT_TRUE(
            target.Connect("127.0.0.1", facilitatorAddress.port, Net::PasswordKey::FromPassword(nullptr, 0), 12, 100));
        ASSERT_TRUE(target.WaitForPacket(2000));
        // The first packet must be the acceptance, so the facilitator has recorded the target
        // before the client names it.
        ASSERT_EQ(target.Receive()->data[0], Net::kIdConnectionAccepted);
        Child client({VEZUD_NET_PEER, "--nat-connect", target.GetGuid().ToString(), "--facilitator",
                      facilitatorAddress.ToString(), "--seconds", "15"});
        // The facilitator names the client to the target: now it leaves, or stays silent.
        bool named = false;
        const uint64_t end = Net::GetTimeMS() + 5000;
        // Drains packets for up to 5 s until one is kIdNatConnectAt, which shows the facilitator
        // has set up the exchange.
        while (!named && Net::GetTimeMS() < end)
            if (target.WaitForPacket(50))
                while (auto packet = target.Receive())
                    named = named || packet->data[0] == Net::kIdNatConnectAt;
        ASSERT_TRUE(named);
        if (leave)
            target.CloseConnection(facilitatorAddress, true);
        EXPECT_EQ(client.WaitFor("broadcast OnFailedToConnect"),
                  leave ? "broadcast OnFailedToConnect 71" : "broadcast OnFailedToConnect 73");
    }
}

TEST(NetSession, TheConnectionTesterReportsReachabilityAndNatTypes)
{
    struct Case
    {
        std::vector<std::string> testerArguments;
        bool natTest;
        const char* expected;
    };
    const Case cases[] = {
        {{}, false, "tester 2"},
        {{"--reply"}, false, "tester 3"},
        {{"--nat-type", "0"}, true, "tester 2"},
        {{"--nat-type", "1"}, true, "tester 7"},
        {{"--nat-type", "2"}, true, "tester 8"},
        {{"--nat-type", "3"}, true, "tester 5"},
        {{"--nat-type", "4"}, true, "tester 6"},
        {{"--nat-type", "9"}, true, "tester -2"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> arguments = {VEZUD_CONNECTION_TESTER, "--port", "0", "--seconds", "15"};
        arguments.insert(arguments.end(), c.testerArguments.begin(), c.testerArguments.end());
        Child tester(arguments);
        const std::string ready = tester.WaitFor("ready ");
        ASSERT_FALSE(ready.empty());
        std::vector<std::string> hostArguments = {
            VEZUD_NET_PEER, "--host", "--test-connection", "127.0.0.1:" + Word(ready, 1), "--seconds", "10"};
        if (c.natTest)
            hostArguments.push_back("--nat");
        Child host(hostArguments);
        std::string result;
        // Lines reporting -1 are skipped; the first other status is the result.
        do
            result = host.WaitFor("tester ");
        while (result == "tester -1");
        // The argument count is printed beside a failure.
        EXPECT_EQ(result, c.expected) << c.testerArguments.size();
        bool invalidReported = false;
        // Lines holds only what WaitFor has read, so the invalid-type message must come before the
        // tester line to be counted.
        for (const std::string& line : host.Lines())
            invalidReported =
                invalidReported || line.find("Connection Tester returned invalid NAT type.") != std::string::npos;
        EXPECT_EQ(invalidReported, std::string(c.expected) == "tester -2");
    }
}
} // namespace
