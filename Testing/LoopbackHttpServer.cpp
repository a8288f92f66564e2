#include "Testing/LoopbackHttpServer.h"

#include <httplib.h>

#include <chrono>

LoopbackHttpServer::LoopbackHttpServer(int maxRequests, double deadlineSeconds)
    : m_Server(new httplib::Server())
    , m_MaxRequests(maxRequests)
{
    // Both constructors share Start; the TLS one differs only in the server object and the scheme.
    Start(deadlineSeconds);
}

LoopbackHttpServer::LoopbackHttpServer(const std::string& certificateFile, const std::string& keyFile, int maxRequests,
                                       double deadlineSeconds)
    : m_Server(new httplib::SSLServer(certificateFile.c_str(), keyFile.c_str()))
    , m_Scheme("https")
    , m_MaxRequests(maxRequests)
{
    Start(deadlineSeconds);
}

void LoopbackHttpServer::Start(double deadlineSeconds)
{
    httplib::Server& server = *m_Server;
    // One request a connection: stopping never waits for an idle keep-alive connection.
    server.set_keep_alive_max_count(1);
    // Copies the httplib request into the plain Request struct so tests never need httplib; the
    // multimap keeps repeated header names. Handlers capture this lambda by value.
    auto record = [this](const httplib::Request& request)
    {
        Request seen;
        seen.method = request.method;
        seen.host = request.get_header_value("Host");
        seen.path = request.path;
        seen.body = request.body;
        for (const auto& header : request.headers)
            seen.headers.emplace(header.first, header.second);
        Record(seen);
    };
    server.Get(R"(/sized/(\d+))",
               [record](const httplib::Request& request, httplib::Response& response)
               {
                   record(request);
                   // The number in the path is the body length: /sized/5 answers "sssss" with a
                   // Content-Length of 5.
                   response.set_content(std::string(std::stoul(request.matches[1]), 's'), "application/octet-stream");
               });
    server.Get(R"(/chunked/(\d+))",
               [record](const httplib::Request& request, httplib::Response& response)
               {
                   record(request);
                   size_t size = std::stoul(request.matches[1]);
                   response.set_chunked_content_provider(
                       "application/octet-stream",
                       [size, sent = size_t(0)](size_t, httplib::DataSink& sink) mutable
                       {
                           // At most 4096 bytes go out per call, so /chunked/10000 sends 4096,
                           // 4096 and 1808 bytes and then finishes. With N of 0, the first call
                           // writes nothing and finishes.
                           size_t part = std::min<size_t>(size - sent, 4096);
                           std::string bytes(part, 'c');
                           sink.write(bytes.data(), bytes.size());
                           sent += part;
                           if (sent == size)
                               sink.done();
                           return true;
                       });
               });
    server.Get(R"(/drip/(\d+))",
               [record](const httplib::Request& request, httplib::Response& response)
               {
                   record(request);
                   size_t size = std::stoul(request.matches[1]);
                   response.set_content_provider(size, "application/octet-stream",
                                                 [](size_t offset, size_t length, httplib::DataSink& sink)
                                                 {
                                                     // httplib keeps asking from the current offset. Each
                                                     // call sleeps 20 ms and writes at most 100 bytes, so
                                                     // /drip/250 takes three calls of 100, 100 and 50
                                                     // bytes. Each block is filled with the last digit of
                                                     // its offset.
                                                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                                     std::string bytes(std::min<size_t>(length, 100),
                                                                       char('0' + offset % 10));
                                                     return sink.write(bytes.data(), bytes.size());
                                                 });
               });
    server.Get(R"(/cut/(\d+))",
               [record](const httplib::Request& request, httplib::Response& response)
               {
                   record(request);
                   size_t size = std::stoul(request.matches[1]);
                   response.set_content_provider(size, "application/octet-stream",
                                                 [size](size_t offset, size_t, httplib::DataSink& sink)
                                                 {
                                                     // The first call, at offset 0, writes size/2 bytes,
                                                     // and the next call sees offset size/2 and returns
                                                     // false. /cut/10 delivers 5 of its 10 announced
                                                     // bytes; /cut/1 delivers none.
                                                     if (offset >= size / 2)
                                                         return false; // closes the connection
                                                     std::string bytes(size / 2, 'h');
                                                     return sink.write(bytes.data(), bytes.size());
                                                 });
               });
    server.Get(R"(/long/(\d+))",
               [record](const httplib::Request& request, httplib::Response& response)
               {
                   record(request);
                   size_t size = std::stoul(request.matches[1]);
                   response.set_content_provider(size, "application/octet-stream",
                                                 [size](size_t, size_t, httplib::DataSink& sink)
                                                 {
                                                     // Twice the announced length in one write.
                                                     std::string bytes(2 * size, 'l');
                                                     // The write result is ignored and false ends the
                                                     // response after this one oversized write: /long/3
                                                     // announces 3 bytes and writes 6.
                                                     sink.write(bytes.data(), bytes.size());
                                                     return false;
                                                 });
               });
    server.Get(R"(/status/(\d+))",
               [record](const httplib::Request& request, httplib::Response& response)
               {
                   record(request);
                   // The status comes from the path, as in /status/404, always with the same short
                   // plain-text body.
                   response.status = std::stoi(request.matches[1]);
                   response.set_content("error body", "text/plain");
               });
    server.Post("/echo",
                [record](const httplib::Request& request, httplib::Response& response)
                {
                    record(request);
                    response.set_content(request.body, "application/octet-stream");
                });
    server.Get("/realm",
               [record](const httplib::Request& request, httplib::Response& response)
               {
                   record(request);
                   // "user:pass" in base 64.
                   if (request.get_header_value("Authorization") == "Basic dXNlcjpwYXNz")
                   {
                       response.set_content("welcome", "text/plain");
                       return;
                   }
                   // Any other Authorization header, or none, gets 401 with a Basic challenge, so
                   // a client can retry with credentials.
                   response.status = 401;
                   response.set_header("WWW-Authenticate", "Basic realm=\"test\"");
                   response.set_content("who are you", "text/plain");
               });
    server.Get("/redirect",
               [this, record](const httplib::Request& request, httplib::Response& response)
               {
                   record(request);
                   response.set_redirect("http://localhost:" + std::to_string(m_Port) + "/realm");
               });
    server.Get(R"(/file/(.+))",
               [this, record](const httplib::Request& request, httplib::Response& response)
               {
                   record(request);
                   // SetFile may run on the test thread while this handler runs on the server
                   // thread. record has already released the same mutex, so taking it here does
                   // not block on itself.
                   std::lock_guard<std::mutex> lock(m_Mutex);
                   // The capture is everything after /file/, slashes included. An unknown name
                   // gets 404 with an empty body.
                   auto found = m_Files.find(request.matches[1]);
                   if (found == m_Files.end())
                   {
                       response.status = 404;
                       return;
                   }
                   response.set_content(found->second, "application/octet-stream");
               });
    // Binds to a port the system picks. A failed bind leaves m_Port non-positive, which the wait
    // below checks so it does not spin.
    m_Port = server.bind_to_any_port("127.0.0.1");
    m_Thread = std::thread([this] { m_Server->listen_after_bind(); });
    // A stop before the listener runs is lost and would leave it in accept for ever: wait until it listens.
    for (int i = 0; i < 5000 && m_Port > 0 && !m_Server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_Deadline = std::thread(
        [this, deadlineSeconds]
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // The predicate ends the wait early once m_Stopping is set, whether by Record or by
            // the destructor. In every case this thread then calls stop.
            m_Stopped.wait_for(lock, std::chrono::duration<double>(deadlineSeconds), [this] { return m_Stopping; });
            lock.unlock();
            m_Server->stop();
        });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // m_Stopping is set under the lock before notifying, so the deadline thread sees it even
        // if it had not started waiting yet.
        m_Stopping = true;
    }
    m_Stopped.notify_all();
    // After this join the deadline thread has already called stop; the listener thread is joined
    // last, once the server has also been stopped here.
    m_Deadline.join();
    m_Server->stop();
    m_Thread.join();
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return m_Scheme + "://127.0.0.1:" + std::to_string(m_Port) + path;
}

void LoopbackHttpServer::SetFile(const std::string& name, const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Replaces any earlier bytes under that name; the next /file request sees the new ones.
    m_Files[name] = bytes;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Returns a copy, so tests can read it while the server keeps recording.
    return m_Requests;
}

void LoopbackHttpServer::Record(const Request& request)
{
    bool stop = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Requests.push_back(request);
        // With the default of 100, the 100th request sets m_Stopping and wakes the deadline
        // thread, which stops the server; that request is still recorded and answered. A
        // maxRequests of 0 or less stops at the first request. The notify happens after the lock
        // is released.
        stop = int(m_Requests.size()) >= m_MaxRequests;
        if (stop)
            m_Stopping = true;
    }
    if (stop)
        m_Stopped.notify_all();
}
