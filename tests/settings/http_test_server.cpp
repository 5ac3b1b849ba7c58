#include "tests/settings/http_test_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>
#include <stdexcept>

namespace ferlo::test {
namespace {

constexpr int PollMilliseconds = 20;
constexpr std::size_t MaxRequestBytes = 16 * 1024;

// The few socket calls the server makes, on Winsock and on POSIX sockets. Sends never block:
// the server must notice that it is stopping.
#ifdef _WIN32
constexpr SocketHandle NoSocket = INVALID_SOCKET;

// Winsock is started once for the whole test program.
class SocketLibrary {
  public:
    SocketLibrary() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~SocketLibrary() { WSACleanup(); }
    SocketLibrary(const SocketLibrary&) = delete;
    SocketLibrary& operator=(const SocketLibrary&) = delete;
};

SocketHandle OpenSocket() {
    return socket(AF_INET, SOCK_STREAM, 0);
}
void CloseSocket(SocketHandle fd) {
    closesocket(fd);
}
SocketHandle Accept(SocketHandle listener) {
    const SocketHandle client = accept(listener, nullptr, nullptr);
    u_long nonBlocking = 1;
    if (client != NoSocket) ioctlsocket(client, FIONBIO, &nonBlocking);
    return client;
}
int PollOne(pollfd& entry) {
    return WSAPoll(&entry, 1, PollMilliseconds);
}
long Send(SocketHandle fd, std::string_view bytes) {
    return send(fd, bytes.data(), static_cast<int>(bytes.size()), 0);
}
long Receive(SocketHandle fd, char* buffer, std::size_t size) {
    return recv(fd, buffer, static_cast<int>(size), 0);
}
bool WouldBlock() {
    return WSAGetLastError() == WSAEWOULDBLOCK;
}
#else
constexpr SocketHandle NoSocket = -1;

struct SocketLibrary {};  // POSIX sockets need no start

SocketHandle OpenSocket() {
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
void CloseSocket(SocketHandle fd) {
    close(fd);
}
SocketHandle Accept(SocketHandle listener) {
    return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}
int PollOne(pollfd& entry) {
    return poll(&entry, 1, PollMilliseconds);
}
long Send(SocketHandle fd, std::string_view bytes) {
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}
long Receive(SocketHandle fd, char* buffer, std::size_t size) {
    return recv(fd, buffer, size, 0);
}
bool WouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}
#endif

const SocketLibrary& UseSockets() {
    static const SocketLibrary library;
    return library;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

HttpTestServer::HttpTestServer(std::map<std::string, Route> routes) : m_routes(std::move(routes)) {
    UseSockets();
    m_listener = OpenSocket();
    sockaddr_in address = Loopback(0);  // port 0: the system picks a free one
    socklen_t length = sizeof address;
    if (m_listener == NoSocket ||
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (m_listener != NoSocket) CloseSocket(m_listener);
        throw std::runtime_error("test HTTP server: cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    m_stopping = true;
    m_acceptor.join();
    for (std::thread& connection : m_connections) connection.join();
    CloseSocket(m_listener);
}

std::string HttpTestServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

bool HttpTestServer::Wait(SocketHandle fd, short events) const {
    pollfd entry{fd, events, 0};
    while (!m_stopping) {
        if (PollOne(entry) > 0) return true;
    }
    return false;
}

bool HttpTestServer::SendAll(SocketHandle fd, std::string_view bytes) const {
    while (!bytes.empty()) {
        if (!Wait(fd, POLLOUT)) return false;
        const long sent = Send(fd, bytes);
        if (sent < 0 && WouldBlock()) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void HttpTestServer::AcceptLoop() {
    while (Wait(m_listener, POLLIN)) {
        const SocketHandle client = Accept(m_listener);
        if (client == NoSocket) continue;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.emplace_back([this, client] {
            Serve(client);
            CloseSocket(client);
        });
    }
}

void HttpTestServer::SendSlowly(SocketHandle client, std::string_view body,
                                std::chrono::milliseconds pause) const {
    while (!body.empty() && !m_stopping) {
        std::this_thread::sleep_for(pause);
        const std::size_t lineEnd = std::min(body.find('\n'), body.size() - 1) + 1;
        if (!SendAll(client, body.substr(0, lineEnd))) return;
        body.remove_prefix(lineEnd);
    }
}

void HttpTestServer::Serve(SocketHandle client) {
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < MaxRequestBytes) {
        char buffer[1024];
        if (!Wait(client, POLLIN)) return;
        const long got = Receive(client, buffer, sizeof buffer);
        if (got <= 0) return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // "GET /path HTTP/1.1"
    const std::size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
    const auto found = m_routes.find(path);
    const Route route =
        found != m_routes.end() ? found->second : Route{Route::Kind::Page, 404, {}, {}, {}};

    if (route.kind == Route::Kind::Silent) {
        // Wait until the client gives up (it closes: readable with nothing to read) or we stop.
        char byte;
        while (Wait(client, POLLIN) && Receive(client, &byte, 1) > 0) {
        }
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) +
                       "\r\nContent-Type: text/html\r\nConnection: close\r\n";
    if (!route.location.empty()) head += "Location: " + Url(route.location) + "\r\n";
    head += "\r\n";
    if (route.kind == Route::Kind::Slow) {
        if (SendAll(client, head)) SendSlowly(client, route.body, route.pause);
        return;
    }
    if (!SendAll(client, head + route.body)) return;
    if (route.kind == Route::Kind::Endless) {
        const std::string filler(4096, 'x');
        while (!m_stopping && SendAll(client, filler)) {
        }
    }
}

std::string UnusedLocalUrl(std::string_view path) {
    // A port the system just handed out and took back is free, and nothing listens on it.
    UseSockets();
    const SocketHandle probe = OpenSocket();
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    CloseSocket(probe);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + std::string(path);
}

}  // namespace ferlo::test
