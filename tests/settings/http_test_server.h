#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the update check's tests: each path gives a page, a
// redirect, silence, a body without end or a page sent line by line with pauses. Every
// connection is served on a thread of its own; the destructor stops and joins them all. It
// runs on POSIX sockets and on Winsock, so that the same tests check both HTTP clients.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ferlo::test {

#ifdef _WIN32
using SocketHandle = std::uintptr_t;  // SOCKET
#else
using SocketHandle = int;
#endif

struct Route {
    enum class Kind {
        Page,     // status line, then body, then close
        Silent,   // takes the request and never answers
        Endless,  // status line and body, then 'x' bytes until the client leaves
        Slow,     // status line, then the body one line at a time, a pause before each
    };
    Kind kind = Kind::Page;
    int status = 200;
    std::string body;
    std::string location;               // Location header, for redirects
    std::chrono::milliseconds pause{};  // Slow: before each line
};

class HttpTestServer {
  public:
    explicit HttpTestServer(std::map<std::string, Route> routes);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t Port() const { return m_port; }
    std::string Url(std::string_view path) const;

  private:
    void AcceptLoop();
    void Serve(SocketHandle client);
    void SendSlowly(SocketHandle client, std::string_view body,
                    std::chrono::milliseconds pause) const;
    bool Wait(SocketHandle fd, short events) const;  // false once stopping
    bool SendAll(SocketHandle fd, std::string_view bytes) const;

    const std::map<std::string, Route> m_routes;
    SocketHandle m_listener;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;  // guards m_connections
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

// An address on 127.0.0.1 where nothing listens.
std::string UnusedLocalUrl(std::string_view path);

}  // namespace ferlo::test
