/*
 * Runs the loopback server on plain POSIX sockets: the constructor opens the listening socket and
 * starts an acceptor thread, which gives each accepted connection a thread of its own that reads
 * one request, answers it and closes. The test's thread and the connection threads share the
 * answer table and the request log, both under m_mutex. The polls and timed waits run in short
 * slices that look at m_stop, so the destructor can join the threads without sitting out a long
 * delay or a stall.
 */
#include "test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>

namespace citybus::testing {

namespace {

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

void send_all(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes a write to a connection the client has closed return an error instead
        // of raising SIGPIPE, which would end the test process. The rest of the data is then
        // dropped.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

TestHttpServer::TestHttpServer() {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname then overwrites addr with the real port.
    addr.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listen, 64);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Started last, because the thread polls m_listen straight away.
    m_acceptor = std::thread([this] { accept_loop(); });
}

TestHttpServer::~TestHttpServer() {
    m_stop = true;
    // The acceptor has to end first: it alone appends to m_connections, so the vector is stable
    // while the loop below joins its threads.
    if (m_acceptor.joinable()) m_acceptor.join();
    for (auto& t : m_connections)
        if (t.joinable()) t.join();
    ::close(m_listen);
}

void TestHttpServer::answer(const std::string& path, HttpAnswer a) {
    std::lock_guard lock(m_mutex);
    m_answers[path] = std::move(a);
}

std::string TestHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

int TestHttpServer::hits(const std::string& path, const std::string& method) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& [m, p] : m_log)
        if (p == path && (method.empty() || m == method)) ++n;
    return n;
}

void TestHttpServer::accept_loop() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // With a thread per connection, a stalled or trickling answer does not hold up the others.
        m_connections.emplace_back([this, fd] { serve(fd); });
    }
}

void TestHttpServer::serve(int fd) {
    // Reads the request head (the tests send no bodies).
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos && !m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
    }
    std::istringstream line(head.substr(0, head.find("\r\n")));
    std::string method, target;
    line >> method >> target;
    HttpAnswer a;
    {
        std::lock_guard lock(m_mutex);
        // Logged before any delay, so hits() counts a request once its head is read, not when it
        // is answered. The look-up needs the exact target, query string included.
        m_log.emplace_back(method, target);
        auto it = m_answers.find(target);
        if (it != m_answers.end())
            a = it->second;
        else
            a = HttpAnswer{404, "text/plain", "not here"};
    }
    auto wait_ms = [&](int ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    if (a.delay_ms > 0) wait_ms(a.delay_ms);
    std::ostringstream out;
    out << "HTTP/1.1 " << a.status << " " << reason(a.status) << "\r\n";
    if (!a.content_type.empty()) out << "Content-Type: " << a.content_type << "\r\n";
    if (!a.location.empty()) out << "Location: " << a.location << "\r\n";
    out << "Content-Length: " << a.body.size() << "\r\nConnection: close\r\n\r\n";
    // Content-Length has already promised the whole body, so the client keeps waiting for bytes
    // that do not come.
    if (a.stall) {
        send_all(fd, out.str());
        while (!m_stop) wait_ms(20);
    } else if (a.trickle > 0 && method != "HEAD") {
        send_all(fd, out.str());
        for (size_t at = 0; at < a.body.size() && !m_stop; at += static_cast<size_t>(a.trickle)) {
            send_all(fd, a.body.substr(at, static_cast<size_t>(a.trickle)));
            wait_ms(1000);
        }
    } else {
        // A HEAD answer still carries the Content-Length of the body it leaves out.
        send_all(fd, method == "HEAD" ? out.str() : out.str() + a.body);
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

}  // namespace citybus::testing
