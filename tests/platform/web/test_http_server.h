#pragma once
// A small HTTP/1.1 server on a loopback port, in threads of its own, for the tests of everything that
// downloads: fixed answers by path (status, type, body), a delay before answering, an answer that
// stalls after its headers, one that trickles its body, redirects, and a count of the requests each path
// received.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace citybus::testing {

struct HttpAnswer {
    int status = 200;
    std::string content_type;  // no Content-Type header when empty
    std::string body;
    int delay_ms = 0;      // wait this long before answering
    bool stall = false;    // send the headers, then nothing until the server stops
    std::string location{};  // a Location header (redirects)
    int trickle = 0;         // send the body this many bytes a second (0: at once)
};

class TestHttpServer {
public:
    TestHttpServer();  // listens on 127.0.0.1, on a port the system picks
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    void answer(const std::string& path, HttpAnswer a);
    void answer(const std::string& path, int status, std::string content_type, std::string body) {
        answer(path, HttpAnswer{status, std::move(content_type), std::move(body)});
    }
    // "http://127.0.0.1:PORT/path"
    std::string url(const std::string& path) const;
    int port() const { return m_port; }
    // Requests received for a path, by method ("GET", "HEAD"); any method when empty.
    int hits(const std::string& path, const std::string& method = "") const;

private:
    void accept_loop();
    void serve(int fd);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, HttpAnswer> m_answers;
    std::vector<std::pair<std::string, std::string>> m_log;  // method, path
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

}  // namespace citybus::testing
