/*
 * Accepts connections on a loopback socket and answers each one from a fixed table of routes. The
 * constructor binds and listens before it starts the accepting thread, so a URL from Url can be
 * used as soon as the object exists. The accepting thread starts one more thread per connection,
 * which reads a request head, looks up its path and sends what the route asks for. The threads
 * wait for their sockets in Wait, which polls in short slices and gives up once m_stopping is set;
 * this lets the destructor join them even while a client stays connected.
 */
#include "tests/settings/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace ferlo::test {
namespace {

// Roughly the longest a waiting thread takes to notice m_stopping, because Wait looks at the flag
// between two polls.
constexpr int PollMilliseconds = 20;
constexpr std::size_t MaxRequestBytes = 16 * 1024;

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
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);  // port 0: the system picks a free one
    socklen_t length = sizeof address;
    // getsockname has to come last: only after bind does the socket have its port, and the call
    // overwrites address, from which m_port is read below.
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run for an object whose constructor throws, so the socket is
        // closed here.
        if (m_listener >= 0) close(m_listener);
        throw std::runtime_error("test HTTP server: cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    // Started last, because the new thread uses m_listener at once and a redirect reads m_port
    // through Url.
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    // The flag goes first so that the waits end. The acceptor is joined before the others because
    // it alone adds to m_connections; after that the vector can be walked without the mutex. The
    // listener is closed when no thread polls it any more.
    m_stopping = true;
    m_acceptor.join();
    for (std::thread& connection : m_connections) connection.join();
    close(m_listener);
}

std::string HttpTestServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

bool HttpTestServer::Wait(int fd, short events) const {
    pollfd entry{fd, events, 0};
    while (!m_stopping) {
        // An error or hang-up also makes poll return more than 0; the recv or send that follows
        // then reports it. A time-out just leads back to the flag.
        if (poll(&entry, 1, PollMilliseconds) > 0) return true;
    }
    return false;
}

bool HttpTestServer::SendAll(int fd, std::string_view bytes) const {
    while (!bytes.empty()) {
        if (!Wait(fd, POLLOUT)) return false;
        // MSG_NOSIGNAL turns a write to a client that has left into an error return, where SIGPIPE
        // would end the test program. MSG_DONTWAIT keeps a large send from blocking where
        // m_stopping is not looked at.
        const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (sent <= 0) return false;
        // send may take only part of the bytes; the rest goes out in the next round.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void HttpTestServer::AcceptLoop() {
    while (Wait(m_listener, POLLIN)) {
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.emplace_back([this, client] {
            Serve(client);
            close(client);
        });
    }
}

void HttpTestServer::Serve(int client) {
    std::string request;
    // The whole request is searched each time, so a blank line split between two reads is still
    // found. The size is checked before a read, so the last one can go past the limit by up to
    // 1023 bytes.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < MaxRequestBytes) {
        char buffer[1024];
        if (!Wait(client, POLLIN)) return;
        const ssize_t got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // "GET /path HTTP/1.1"
    const std::size_t pathStart = request.find(' ') + 1;
    // For "GET /v05 HTTP/1.1" pathStart is 4 and the next space is at 8, which leaves "/v05". A
    // client that uses this server as a proxy sends a whole address here, and that is looked up as
    // it stands.
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
    const auto found = m_routes.find(path);
    const Route route =
        found != m_routes.end() ? found->second : Route{Route::Kind::Page, 404, {}, {}};

    if (route.kind == Route::Kind::Silent) {
        // Wait until the client gives up (it closes: readable with nothing to read) or we stop.
        char byte;
        while (Wait(client, POLLIN) && recv(client, &byte, 1, 0) > 0) {
        }
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) +
                       "\r\nContent-Type: text/html\r\nConnection: close\r\n";
    // A route gives its target as a path on this server; Url makes a whole address of it, since
    // the port is known only at run time.
    if (!route.location.empty()) head += "Location: " + Url(route.location) + "\r\n";
    if (!SendAll(client, head + "\r\n" + route.body)) return;
    if (route.kind == Route::Kind::Endless) {
        const std::string filler(4096, 'x');
        while (!m_stopping && SendAll(client, filler)) {
        }
    }
}

std::string UnusedLocalUrl(std::string_view path) {
    // A port the system just handed out and took back is free, and nothing listens on it.
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + std::string(path);
}

}  // namespace ferlo::test
