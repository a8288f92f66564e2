#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib
{
class Server;
}

// An HTTP server on 127.0.0.1 for download tests, on a free port, ending itself after a bounded number of
// requests or its deadline. Paths:
//   /sized/N        N bytes with a length            /chunked/N     N bytes without one
//   /drip/N         N bytes, 100 at a time, slowly   /cut/N         announces N bytes, sends half, closes
//   /status/N       status N with a short body       /echo          the request body back
//   /long/N         announces N bytes, sends 2N
//   /realm          needs basic user "user" and password "pass"
//   /redirect       302 to http://localhost:PORT/realm
//   /file/NAME      the bytes given with SetFile
class LoopbackHttpServer
{
public:
    explicit LoopbackHttpServer(int maxRequests = 100, double deadlineSeconds = 30);
    // HTTPS with the certificate and key files given.
    LoopbackHttpServer(const std::string& certificateFile, const std::string& keyFile, int maxRequests = 100,
                       double deadlineSeconds = 30);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return m_Port; }
    std::string Url(const std::string& path) const;
    void SetFile(const std::string& name, const std::string& bytes);

    struct Request
    {
        std::string method;
        std::string host;
        std::string path;
        std::string body;
        std::multimap<std::string, std::string> headers;
    };
    std::vector<Request> Requests();

private:
    void Start(double deadlineSeconds);
    void Record(const Request& request);

    std::unique_ptr<httplib::Server> m_Server;
    int m_Port = 0;
    std::string m_Scheme = "http";
    int m_MaxRequests;
    std::mutex m_Mutex;
    std::vector<Request> m_Requests;
    std::map<std::string, std::string> m_Files;
    std::thread m_Thread;
    std::thread m_Deadline;
    bool m_Stopping = false;
    std::condition_variable m_Stopped;
};
