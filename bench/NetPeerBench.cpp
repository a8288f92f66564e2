// 200,000 64-byte messages echoed by a server, 64 in flight: through two kit peers on loopback (unreliable
// sequenced, and reliable ordered), against two plain UDP sockets doing the same.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "Platform/Net/NetPeer.h"
#include "bench/BenchRatio.h"

namespace
{
int MessageCount()
{
    // Computed once on first call and kept in a function-local static, so every case's loop bounds
    // and items-processed count use the same value.
    static const int count = BenchWorkload(200000, 6000);
    return count;
}
// Send window size: this many messages go out before any echo is awaited, and each echo received
// or given up on lets one more go out.
constexpr int kInFlight = 64;
// Only the first byte of each message is set, to the marker the kit echo thread checks.
constexpr size_t kSize = 64;

// A connected pair, the server echoing every message back with the reliability it came with.
struct KitPair
{
    Net::Peer server;
    Net::Peer client;
    std::thread echo;
    std::atomic<bool> running{true};
    // Atomic because the benchmark thread sets it before each case while the echo thread reads it
    // for every reply.
    std::atomic<int> reliability{Net::kUnreliableSequenced};
    Net::Address serverAddress;
    // Set only once the client sees a connection-accepted packet; stays false if startup fails or
    // the waits run out.
    bool ready = false;

    KitPair()
    {
        if (!server.Startup(2, 0, "127.0.0.1") || !client.Startup(0, 0, "127.0.0.1"))
            return;
        serverAddress = server.GetBoundAddress();
        client.Connect("127.0.0.1", serverAddress.port, Net::PasswordKey::FromPassword(nullptr, 0), 12, 100);
        // Drains whatever the client receives until the accept notice arrives; if a wait returns
        // false first, the loop ends with ready still false.
        while (client.WaitForPacket(2000))
        {
            auto packet = client.Receive();
            if (packet != nullptr && packet->data[0] == Net::kIdConnectionAccepted)
            {
                ready = true;
                break;
            }
        }
        // The echo thread starts even when connecting failed, since only a startup failure returns
        // early; the destructor's joinable check covers that early return.
        echo = std::thread(
            [this]
            {
                while (running.load())
                {
                    // The short wait makes the thread recheck running often, so the destructor's
                    // join does not hang.
                    server.WaitForPacket(5);
                    // Only packets whose first byte is the benchmark marker are echoed; anything
                    // else the server receives is dropped.
                    while (auto packet = server.Receive())
                        if (packet->data[0] == 200)
                            server.Send(packet->data.data(), packet->length(), Net::kHighPriority,
                                        static_cast<Net::Reliability>(reliability.load()), 0, packet->address, false);
                }
            });
    }
    ~KitPair()
    {
        running = false;
        if (echo.joinable())
            echo.join();
    }
};

KitPair& ThePair()
{
    // One static pair is shared by both kit cases, so the connection is made once and torn down at
    // program exit, joining the echo thread.
    static KitPair pair;
    return pair;
}

void KitEcho(benchmark::State& state, Net::Reliability reliability)
{
    KitPair& pair = ThePair();
    if (!pair.ready)
    {
        state.SkipWithError("the kit peers did not connect");
        return;
    }
    pair.reliability = reliability;
    uint8_t message[kSize] = {200};
    int lost = 0;
    for (auto _ : state)
    {
        int sent = 0;
        int received = 0;
        // With 200,000 messages, 64 go out here and the first 199,936 receipts each send one more,
        // so the last 64 receipts send nothing and sent never exceeds the count.
        for (; sent < kInFlight; ++sent)
            pair.client.Send(message, kSize, Net::kHighPriority, reliability, 0, pair.serverAddress, false);
        while (received < MessageCount())
        {
            // A timed-out wait counts as one received message, so the loop still ends when echoes
            // are lost.
            if (!pair.client.WaitForPacket(200))
            {
                // An unreliable echo went missing: count it and keep the window full.
                ++lost;
                ++received;
                if (sent < MessageCount())
                {
                    pair.client.Send(message, kSize, Net::kHighPriority, reliability, 0, pair.serverAddress, false);
                    ++sent;
                }
                continue;
            }
            // Every packet the client receives counts toward received, whatever its contents.
            while (auto packet = pair.client.Receive())
            {
                ++received;
                if (sent < MessageCount())
                {
                    pair.client.Send(message, kSize, Net::kHighPriority, reliability, 0, pair.serverAddress, false);
                    ++sent;
                }
            }
        }
    }
    state.counters["lost"] = lost;
    // With one iteration per case this equals MessageCount, the number of round trips timed.
    state.SetItemsProcessed(state.iterations() * MessageCount());
}

void KitEchoUnreliableSequenced(benchmark::State& state)
{
    KitEcho(state, Net::kUnreliableSequenced);
}
// Real time is measured because the work is split between this thread and the echo thread.
BENCHMARK(KitEchoUnreliableSequenced)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void KitEchoReliableOrdered(benchmark::State& state)
{
    KitEcho(state, Net::kReliableOrdered);
}
BENCHMARK(KitEchoReliableOrdered)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int BoundSocket(sockaddr_in& address)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    // Port zero lets the system choose a free port; getsockname then reads back the chosen one so
    // the other socket can address it.
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7F000001);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t size = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    // The 200 ms receive timeout lets the client count a missing echo as lost, and lets the echo
    // thread's recvfrom return so it sees running go false.
    timeval timeout{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    return fd;
}

void PlainUdpEcho(benchmark::State& state)
{
    sockaddr_in serverAddress{};
    sockaddr_in clientAddress{};
    const int server = BoundSocket(serverAddress);
    const int client = BoundSocket(clientAddress);
    std::atomic<bool> running{true};
    // Captures locals by reference, so it must be joined before they go out of scope; the join
    // also comes before the sockets are closed.
    std::thread echo(
        [&]
        {
            uint8_t buffer[kSize];
            while (running.load())
            {
                sockaddr_in from{};
                socklen_t size = sizeof(from);
                const ssize_t got =
                    recvfrom(server, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &size);
                if (got > 0)
                    sendto(server, buffer, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&from), size);
            }
        });
    uint8_t message[kSize] = {200};
    int lost = 0;
    for (auto _ : state)
    {
        int sent = 0;
        int received = 0;
        for (; sent < kInFlight; ++sent)
            sendto(client, message, kSize, 0, reinterpret_cast<sockaddr*>(&serverAddress), sizeof(serverAddress));
        uint8_t buffer[kSize];
        while (received < MessageCount())
        {
            // A return of zero or less counts as lost; either way the message counts as received
            // and frees a window slot.
            if (recv(client, buffer, sizeof(buffer), 0) <= 0)
                ++lost;
            ++received;
            if (sent < MessageCount())
            {
                sendto(client, message, kSize, 0, reinterpret_cast<sockaddr*>(&serverAddress), sizeof(serverAddress));
                ++sent;
            }
        }
    }
    running = false;
    echo.join();
    close(server);
    close(client);
    state.counters["lost"] = lost;
    state.SetItemsProcessed(state.iterations() * MessageCount());
}
BENCHMARK(PlainUdpEcho)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

// Each case runs its 200,000 messages once per repetition; the names carry that.
VEZUD_BENCH_RATIO("kit echo, unreliable sequenced: plain UDP time / kit time",
                  "KitEchoUnreliableSequenced/iterations:1/real_time", "PlainUdpEcho/iterations:1/real_time", 0.5,
                  false);
// Both ratios use the same plain UDP run, which never retransmits, so the reliable ordered case is
// compared against an unreliable baseline.
VEZUD_BENCH_RATIO("kit echo, reliable ordered: plain UDP time / kit time",
                  "KitEchoReliableOrdered/iterations:1/real_time", "PlainUdpEcho/iterations:1/real_time", 0.0, false);
