/*
 * Moves each accepted transfer from the calling thread to one worker thread and drives them all
 * there on a single curl multi handle. send() checks the address, queues the shared WebTransfer
 * under m_mutex and wakes the worker. run() takes the queue over, builds an easy handle for each
 * entry and lets on_body and on_header gather the answer. complete() turns curl's verdict into a
 * WebResult, and its finish() call is what makes the results readable on the other side.
 */
#include "platform/web/web_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/web/web_transfer.h"

namespace citybus {

namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Loopback never goes through a proxy: the machine's own servers answer directly.
std::string no_proxy_list() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* var : {"no_proxy", "NO_PROXY"})
        if (const char* v = std::getenv(var); v && *v) return std::string(v) + "," + list;
    return list;
}

// One transfer on the worker: its curl handle and what the callbacks gather.
struct Active {
    std::shared_ptr<WebTransfer> transfer;
    CURL* easy = nullptr;
    // curl may write here for as long as the handle lives, so an Active must not move in memory;
    // run() keeps each one behind a unique_ptr.
    char error[CURL_ERROR_SIZE] = {};
    bool too_large = false;
    size_t header_bytes = 0;
};

constexpr size_t kMaxHeaderBytes = 256 * 1024;

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* a = static_cast<Active*>(user);
    size_t n = size * count;
    std::vector<uint8_t>& body = a->transfer->body;
    // Checked before the insert, so the body never grows past the limit. The flag is needed
    // because curl reports only a general write error for the short return, and complete() has to
    // tell the two apart.
    if (body.size() + n > a->transfer->limits.max_body_bytes) {
        a->too_large = true;
        return 0;  // curl stops with a write error
    }
    body.insert(body.end(), data, data + n);
    return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* a = static_cast<Active*>(user);
    size_t n = size * count;
    // Counted over the whole redirect chain, since a new status line clears the map below but not
    // this count. Going over ends the transfer with curl's write error while too_large stays
    // unset.
    a->header_bytes += n;
    if (a->header_bytes > kMaxHeaderBytes) return 0;
    std::string_view line(data, n);
    auto& headers = a->transfer->headers;
    // Each response of a redirect chain starts with its status line: keep the last response's headers.
    if (line.starts_with("HTTP/")) {
        headers.clear();
        return n;
    }
    size_t colon = line.find(':');
    // Lines without a name, such as the blank one that ends the headers, are skipped, but n must
    // still be returned or curl would stop the transfer.
    if (colon == std::string_view::npos || colon == 0) return n;
    std::string name = trim(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = trim(line.substr(colon + 1));
    auto [it, fresh] = headers.emplace(name, value);
    // A repeated name is joined to the first: "Vary: a" and then "vary: b" end as one entry "vary"
    // with "a, b".
    if (!fresh) it->second += ", " + value;
    return n;
}

CURL* make_easy(Active& a) {
    const WebTransfer& t = *a.transfer;
    CURL* easy = curl_easy_init();
    if (!easy) return nullptr;
    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &a);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, a.error);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);  // a name lookup still running does not hold up the exit
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(t.limits.max_redirects));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.limits.connect_timeout_ms));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(t.limits.total_timeout_ms));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, t.limits.min_bytes_per_second));
    // curl counts this in whole seconds and takes 0 as no check at all, hence the floor of 1:
    // 15000 ms gives 15, while 500 ms divides to 0 and is raised to 1.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, static_cast<long>(t.limits.stall_timeout_ms / 1000)));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limits.max_body_bytes));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "citybus");
    static const std::string no_proxy = no_proxy_list();
    curl_easy_setopt(easy, CURLOPT_NOPROXY, no_proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &a);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &a);
    if (t.kind == WebRequest::Kind::Head) curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    return easy;
}

// Runs while the easy handle is still alive, because the status is read from it. Each path fills
// in the results first and calls finish() last, as the other thread may read them from then on. An
// HTTP error keeps its body and headers; an oversized answer loses its body.
void complete(Active& a, CURLcode code) {
    WebTransfer& t = *a.transfer;
    long status = 0;
    curl_easy_getinfo(a.easy, CURLINFO_RESPONSE_CODE, &status);
    t.response_code = status;
    if (a.too_large || code == CURLE_FILESIZE_EXCEEDED) {
        t.body.clear();
        t.finish(WebResult::ConnectionError,
                 "response larger than " + std::to_string(t.limits.max_body_bytes) + " bytes");
        return;
    }
    if (code != CURLE_OK) {
        std::string why = curl_easy_strerror(code);
        if (a.error[0]) why += std::string(": ") + a.error;
        t.finish(WebResult::ConnectionError, std::move(why));
        return;
    }
    if (status >= 400) {
        t.finish(WebResult::ProtocolError, "HTTP " + std::to_string(status));
        return;
    }
    if (t.kind == WebRequest::Kind::GetTexture) {
        std::string why;
        // Decoded here on the worker, so WebRequest::texture() only has to hand the finished
        // pixels over.
        t.image = decode_image(t.body, &why);
        if (!t.image) {
            t.finish(WebResult::DataProcessingError, "cannot decode the picture: " + why);
            return;
        }
    }
    t.finish(WebResult::Success, {});
}

}  // namespace

WebClient::WebClient() { init_curl_once(); }

WebClient::~WebClient() {
    if (!m_worker.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // The worker may be asleep in curl_multi_poll. The multi handle can be freed only after the
    // join, since the worker uses it until then.
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    m_worker.join();
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

std::shared_ptr<WebRequest> WebClient::send(WebRequest::Kind kind, std::string url) {
    auto transfer = std::make_shared<WebTransfer>();
    transfer->kind = kind;
    transfer->limits = m_limits;
    // A run that waits for every answer never waits on one for minutes.
    if (WebRequest::waits_until_done())
        transfer->limits.total_timeout_ms =
            std::min(transfer->limits.total_timeout_ms, std::max(1, transfer->limits.wait_until_done_ms));
    transfer->url = std::move(url);
    auto request = std::make_shared<WebRequest>(transfer);
    if (transfer->url.size() > m_limits.max_address_length) {
        transfer->finish(WebResult::ConnectionError, "address too long");
        return request;
    }
    if (!is_web_address(transfer->url)) {
        transfer->finish(WebResult::ConnectionError, "not an http or https address");
        return request;
    }
    // m_worker and m_limits are used without the lock, so sends have to come from one thread.
    start_worker();
    if (!m_multi) {
        transfer->finish(WebResult::ConnectionError, "the web worker cannot start");
        return request;
    }
    {
        std::lock_guard lock(m_mutex);
        m_incoming.push_back(std::move(transfer));
    }
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    return request;
}

void WebClient::start_worker() {
    if (m_worker.joinable()) return;
    m_multi = curl_multi_init();
    if (!m_multi) return;
    m_worker = std::thread([this] { run(); });
}

void WebClient::run() {
    auto* multi = static_cast<CURLM*>(m_multi);
    std::vector<std::unique_ptr<Active>> active;
    auto drop = [&](Active& a) {
        // A handle has to leave the multi before it is cleaned up. The null marks the entry for
        // erase_if, as erasing inside the loop over active would break its iteration.
        curl_multi_remove_handle(multi, a.easy);
        curl_easy_cleanup(a.easy);
        a.easy = nullptr;
    };
    for (;;) {
        std::deque<std::shared_ptr<WebTransfer>> incoming;
        bool stop;
        {
            std::lock_guard lock(m_mutex);
            // The swap keeps the lock short. Reading the stop under the same lock means that
            // requests queued before it are still taken up and finished as aborted, so nobody is
            // left waiting on them.
            incoming.swap(m_incoming);
            stop = m_stop;
        }
        for (auto& t : incoming) {
            auto a = std::make_unique<Active>();
            a->transfer = std::move(t);
            a->easy = make_easy(*a);
            if (!a->easy || curl_multi_add_handle(multi, a->easy) != CURLM_OK) {
                if (a->easy) curl_easy_cleanup(a->easy);
                a->transfer->finish(WebResult::ConnectionError, "cannot start the transfer");
                continue;
            }
            active.push_back(std::move(a));
        }
        for (auto& a : active) {
            if (stop || a->transfer->abort.load(std::memory_order_relaxed)) {
                drop(*a);
                a->transfer->finish(WebResult::ConnectionError, "aborted");
            }
        }
        std::erase_if(active, [](const auto& a) { return a->easy == nullptr; });
        if (stop) break;

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Active* a = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&a));
            if (!a) continue;
            // Copied first, since msg is no longer valid once drop() has removed the handle.
            CURLcode code = msg->data.result;
            complete(*a, code);
            drop(*a);
        }
        std::erase_if(active, [](const auto& a) { return a->easy == nullptr; });
        // Woken early by a new request or the stop; otherwise looks at the aborts ten times a second.
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
}

WebClient& web_client() { return engine().system<WebClient>(); }

}  // namespace citybus
