#include "PlatformDependent/dAvodaVovoru/iPhoneWWW.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "PlatformDependent/CommonWebPlugin/WebStream.h"
#include "PlatformDependent/dAvodaVovoru/WebDownloadThread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/UserFolders.h"
#include "Testing/LogCapture.h"
#include "Testing/LoopbackHttpServer.h"
#include "Testing/TemporaryFolder.h"
#include "Testing/TestCertificates.h"
#include "Testing/WebStreamFixtures.h"

namespace
{
// The caller's reference, released at the end.
struct Download
{
    WWW* www;
    explicit Download(const std::string& url, const std::string& post = std::string(), const WWW::Headers& headers = {})
        : www(WWW::Create(url, post.empty() ? nullptr : reinterpret_cast<const UInt8*>(post.data()), int(post.size()),
                          headers, false, 0))
    {
    }
    ~Download() { www->Release(); }
    WWW* operator->() const { return www; }

    bool Wait(double seconds = 10)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!www->IsDone() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return www->IsDone();
    }
    std::string Body()
    {
        www->LockPartialData();
        std::string bytes(reinterpret_cast<const char*>(www->GetPartialData()), size_t(www->GetPartialSize()));
        www->UnlockPartialData();
        return bytes;
    }
};

// Accepts one connection on 127.0.0.1 and keeps the raw request: its header lines in the order sent.
class RawCapture
{
public:
    RawCapture()
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        listen(m_Socket, 1);
        m_Thread = std::thread(
            [this]
            {
                int connection = accept(m_Socket, nullptr, nullptr);
                if (connection < 0)
                    return;
                char buffer[4096];
                // Headers, then as many body bytes as the length says.
                while (m_Request.find("\r\n\r\n") == std::string::npos)
                {
                    ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
                    if (got <= 0)
                        break;
                    m_Request.append(buffer, size_t(got));
                }
                const char* reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                send(connection, reply, std::strlen(reply), 0);
                close(connection);
            });
    }
    ~RawCapture()
    {
        shutdown(m_Socket, SHUT_RDWR);
        if (m_Thread.joinable())
            m_Thread.join();
        close(m_Socket);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/raw"; }
    std::string Request()
    {
        if (m_Thread.joinable())
            m_Thread.join();
        return m_Request;
    }

private:
    int m_Socket;
    int m_Port = 0;
    std::thread m_Thread;
    std::string m_Request;
};

int ClosedPort()
{
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}
} // namespace

TEST(WWW, CredentialsComeOnlyFromTheAuthority)
{
    struct Case
    {
        std::string url;
        std::string stripped;
        std::string user;
        std::string password;
    };
    const std::string longUser(300, 'u');
    const Case cases[] = {
        {"http://user:pass@host:81/path", "http://host:81/path", "user", "pass"},
        {"https://only@host/", "https://host/", "only", ""},
        {"http://host/a?mail=x@y.z", "http://host/a?mail=x@y.z", "", ""},
        {"http://host#frag@x", "http://host#frag@x", "", ""},
        {"http://host?q=@", "http://host?q=@", "", ""},
        {"no-scheme@host/path", "no-scheme@host/path", "", ""},
        {"http://" + longUser + ":p@host/", "http://host/", std::string(255, 'u'), "p"},
        {"http://a:b:c@host/", "http://host/", "a", "b:c"},
    };
    for (const Case& test : cases)
    {
        std::string user;
        std::string password;
        EXPECT_EQ(test.stripped, iPhoneWWW::SplitCredentials(test.url, &user, &password)) << test.url;
        EXPECT_EQ(test.user, user) << test.url;
        EXPECT_EQ(test.password, password) << test.url;
    }
}

TEST(WWW, TimeEstimateCountsAtLeastATenthOfASecond)
{
    EXPECT_FLOAT_EQ(0.3f, EstimateTimeRemaining(250, 1000, 10.0, 10.05));
    EXPECT_FLOAT_EQ(0.0f, EstimateTimeRemaining(1000, 1000, 0.0, 2.0));
    EXPECT_FLOAT_EQ(1.0f, EstimateTimeRemaining(500, 1000, 0.0, 1.0));
}

TEST(WWW, PostSendsTheLengthThenTheHeadersByName)
{
    {
        RawCapture capture;
        Download download(capture.Url(), "hello", {{"B", "2"}, {"A", "1"}});
        ASSERT_TRUE(download.Wait());
        std::string request = capture.Request();
        EXPECT_EQ(0u, request.find("POST /raw HTTP/1.1\r\n"));
        size_t length = request.find("\r\nContent-Length: 5\r\n");
        size_t a = request.find("\r\nA: 1\r\n");
        size_t b = request.find("\r\nB: 2\r\n");
        ASSERT_NE(std::string::npos, length) << request;
        ASSERT_NE(std::string::npos, a) << request;
        ASSERT_NE(std::string::npos, b) << request;
        EXPECT_LT(length, a);
        EXPECT_LT(a, b);
        EXPECT_EQ("", download->GetError());
        EXPECT_EQ("ok", download.Body());
    }
    {
        RawCapture capture;
        Download download(capture.Url(), "hello", {{"content-length", "5"}, {"X", "y"}});
        ASSERT_TRUE(download.Wait());
        std::string request = capture.Request();
        EXPECT_NE(std::string::npos, request.find("\r\ncontent-length: 5\r\n")) << request;
        EXPECT_EQ(std::string::npos, request.find("Content-Length")) << request;
    }
    {
        RawCapture capture;
        Download download(capture.Url(), std::string(), {{"A", "1"}});
        ASSERT_TRUE(download.Wait());
        std::string request = capture.Request();
        EXPECT_EQ(0u, request.find("GET /raw HTTP/1.1\r\n"));
        EXPECT_EQ(std::string::npos, request.find("\r\nA: 1\r\n")) << request;
    }
}

TEST(WWW, HeadersWithLineBreaksFailBeforeSending)
{
    for (const WWW::Headers& headers : std::vector<WWW::Headers>{
             {{"X", "a\r\nInjected: 1"}}, {{"Bad:Name", "v"}}, {{std::string("N\0", 2), "v"}}, {{"", "v"}}})
    {
        Download download("http://127.0.0.1:1/never", "x", headers);
        EXPECT_TRUE(download->IsDone());
        EXPECT_NE("", download->GetError());
    }
}

TEST(WWW, CredentialsReachTheRealmButNotARedirect)
{
    LoopbackHttpServer server;
    std::string base = "http://user:pass@127.0.0.1:" + std::to_string(server.Port());
    {
        Download download(base + "/realm");
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ("", download->GetError());
        EXPECT_EQ("welcome", download.Body());
        EXPECT_EQ(server.Url("/realm"), download->GetUrl());
    }
    {
        Download download(base + "/redirect");
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ("WWW: the server refused the user name and password", download->GetError());
    }
    {
        Download download("http://user:wrong@127.0.0.1:" + std::to_string(server.Port()) + "/realm");
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ("WWW: the server refused the user name and password", download->GetError());
    }
    std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    bool redirected = false;
    for (const LoopbackHttpServer::Request& request : requests)
        if (request.host.rfind("localhost", 0) == 0)
        {
            redirected = true;
            EXPECT_EQ(0u, request.headers.count("Authorization"));
        }
    EXPECT_TRUE(redirected);
}

TEST(WWW, BodiesErrorsAndCancel)
{
    LoopbackHttpServer server;
    {
        Download download(server.Url("/sized/100000"));
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ("", download->GetError());
        EXPECT_EQ(std::string(100000, 's'), download.Body());
        EXPECT_FLOAT_EQ(1.0f, download->GetProgress());
        EXPECT_FLOAT_EQ(1.0f, download->GetUploadProgress());
        EXPECT_EQ(100000u, download->GetExpectedSize());
        EXPECT_EQ(0.0, download->GetETA());
        EXPECT_EQ(nullptr, download->GetVezudWebStream());
        EXPECT_EQ(1, download->GetDownloadKind());
    }
    {
        Download download(server.Url("/chunked/50000"));
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ("", download->GetError());
        EXPECT_EQ(50000u, download->GetSize());
        EXPECT_FLOAT_EQ(0.0f, download->GetProgress());
    }
    {
        Download download(server.Url("/status/500"));
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ("", download->GetError());
        EXPECT_EQ("error body", download.Body());
    }
    {
        Download download(server.Url("/cut/2000"));
        ASSERT_TRUE(download.Wait());
        EXPECT_NE("", download->GetError());
        EXPECT_EQ(1000u, download->GetSize());
    }
    {
        // More than the length announced: the announced bytes only.
        Download download(server.Url("/long/3000"));
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ(std::string(3000, 'l'), download.Body());
    }
    {
        Download download("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/refused");
        ASSERT_TRUE(download.Wait());
        EXPECT_NE("", download->GetError());
    }
    {
        Download download(server.Url("/drip/1000"));
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ("", download->GetError());
        EXPECT_EQ(1000u, download->GetSize());
    }
    {
        // Cancelled mid-body: finished at once with the error.
        Download download(server.Url("/drip/100000"));
        while (download->GetSize() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        download->Cancel();
        EXPECT_TRUE(download->IsDone());
        EXPECT_EQ("aborted", download->GetError());
        download->Cancel();
        EXPECT_EQ("aborted", download->GetError());
    }
    {
        LogCapture log;
        SetWWWDownloadLimit(30000);
        Download download(server.Url("/sized/100000"));
        ASSERT_TRUE(download.Wait());
        SetWWWDownloadLimit(UInt64(512) << 20);
        EXPECT_EQ("WWW: out of memory", download->GetError());
        EXPECT_TRUE(log.Contains("WWW: out of memory"));
        EXPECT_LE(download->GetSize(), 30000u);
        EXPECT_EQ(std::string(size_t(download->GetSize()), 's'), download.Body());
    }
}

TEST(WWW, StreamBodiesGetADecoderPlainOnesNever)
{
    LoopbackHttpServer server;
    std::vector<UInt8> stream = WebStreamFixtures::Stream(
        {{"bundle", WebStreamFixtures::Blob(300000, 1)}, {"more", WebStreamFixtures::Blob(1000, 2)}}, true, {2});
    server.SetFile("stream", std::string(stream.begin(), stream.end()));
    server.SetFile("plain", "VezudZip and more bytes than a header");
    {
        Download download(server.Url("/file/stream"));
        ASSERT_TRUE(download.Wait());
        VezudWebStream* decoder = download->GetVezudWebStream();
        ASSERT_NE(nullptr, decoder);
        decoder->WaitAndUpdate();
        EXPECT_EQ("", decoder->GetError());
        EXPECT_EQ(1, decoder->GetReadyLevels());
        EXPECT_TRUE(download->IsStreamReady());
        EXPECT_EQ(stream.size(), decoder->GetProcessedBytes());
    }
    {
        Download download(server.Url("/file/plain"));
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ(nullptr, download->GetVezudWebStream());
        EXPECT_FALSE(download->IsStreamReady());
    }
}

TEST(WWW, FileUrlsStayInsideTheApplicationFolders)
{
    TemporaryFolder bundle("vezud-www-bundle");
    TemporaryFolder outside("vezud-www-outside");
    std::filesystem::create_directories(bundle.File("Data"));
    std::string previous = GetApplicationBundlePath();
    SetApplicationBundlePath(bundle.Path());
    ASSERT_TRUE(WriteBytesToFile("inside", 6, bundle.File("Data/photo one.png")));
    ASSERT_TRUE(WriteBytesToFile("secret", 6, outside.File("secret")));
    std::filesystem::create_symlink(outside.File("secret"), bundle.File("Data/link"));
    {
        Download download("file://" + bundle.Path() + "/Data/photo%20one.png");
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ("", download->GetError());
        EXPECT_EQ("inside", download.Body());
    }
    for (const std::string& url :
         {"file://" + outside.File("secret"), "file://" + bundle.File("Data/link"),
          "file://" + bundle.Path() + "/Data/../../" + GetLastPathNameComponent(outside.Path()) + "/secret",
          std::string("file:///etc/hostname")})
    {
        Download download(url);
        EXPECT_TRUE(download->IsDone()) << url;
        EXPECT_NE("", download->GetError()) << url;
        EXPECT_EQ("", download.Body()) << url;
    }
    SetApplicationBundlePath(previous);
}

TEST(WWW, HttpsChecksTheCertificateAndTheHost)
{
    TemporaryFolder folder("vezud-www-certificates");
    ASSERT_TRUE(WriteTestCertificates(folder.Path()));
    SetWWWCertificateAuthorityFile(folder.File("authority.pem"));
    struct Case
    {
        const char* pair;
        bool accepted;
    };
    for (const Case& test : {Case{"good", true}, Case{"wronghost", false}, Case{"self", false}})
    {
        LoopbackHttpServer server(folder.File(std::string(test.pair) + ".pem"),
                                  folder.File(std::string(test.pair) + ".key"));
        Download download(server.Url("/sized/1000"));
        ASSERT_TRUE(download.Wait()) << test.pair;
        if (test.accepted)
        {
            EXPECT_EQ("", download->GetError()) << test.pair;
            EXPECT_EQ(1000u, download->GetSize()) << test.pair;
        }
        else
        {
            EXPECT_NE("", download->GetError()) << test.pair;
            EXPECT_EQ(0u, download->GetSize()) << test.pair;
        }
    }
    SetWWWCertificateAuthorityFile("");
}

TEST(WWW, ShuttingTheThreadDownEndsRunningDownloads)
{
    LoopbackHttpServer server;
    Download running(server.Url("/drip/100000"));
    WebDownloadThread::Shutdown();
    EXPECT_TRUE(running->IsDone());
    EXPECT_EQ("aborted", running->GetError());
    // A later download starts the thread again.
    Download later(server.Url("/sized/10"));
    ASSERT_TRUE(later.Wait());
    EXPECT_EQ("ssssssssss", later.Body());
}
