/*
 * Gives callers their side of a WebTransfer that the worker fills. The static get, get_texture and
 * head send it through web_client(), and the result accessors ask done() first: until that is true
 * they return empty values, so half-written results are not seen. done() is also where the waiting
 * mode blocks. Because the transfer is shared, it outlives a WebRequest that is dropped while the
 * worker still uses it.
 */
#include "platform/web/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>

#include "platform/render/texture.h"
#include "platform/web/web_client.h"
#include "platform/web/web_transfer.h"

namespace citybus {

const char* to_string(WebResult result) {
    switch (result) {
        case WebResult::InProgress:
            return "InProgress";
        case WebResult::Success:
            return "Success";
        case WebResult::ConnectionError:
            return "ConnectionError";
        case WebResult::ProtocolError:
            return "ProtocolError";
        case WebResult::DataProcessingError:
            return "DataProcessingError";
    }
    return "?";
}

bool is_web_address(std::string_view url) {
    // Measured against the default limit of 8192 bytes, not against limits set on a client;
    // WebClient::send() checks those itself.
    if (url.empty() || url.size() > WebLimits{}.max_address_length) return false;
    // Control characters and spaces never belong in an address (curl would refuse most of them too).
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }))
        return false;
    CURLU* u = curl_url();
    if (!u) return false;
    bool ok = false;
    if (curl_url_set(u, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            std::string s = scheme;
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
            ok = (s == "http" || s == "https") && host && *host;
        }
        // Both strings were allocated by curl for the caller. curl_free ignores null, so a failed
        // lookup needs no case of its own.
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return ok;
}

std::shared_ptr<WebRequest> WebRequest::get(std::string url) {
    return web_client().send(Kind::Get, std::move(url));
}
std::shared_ptr<WebRequest> WebRequest::get_texture(std::string url) {
    return web_client().send(Kind::GetTexture, std::move(url));
}
std::shared_ptr<WebRequest> WebRequest::head(std::string url) {
    return web_client().send(Kind::Head, std::move(url));
}

WebRequest::WebRequest(std::shared_ptr<WebTransfer> transfer) : m_transfer(std::move(transfer)) {}

WebRequest::~WebRequest() { abort(); }

namespace {
std::atomic<bool> g_wait_until_done{false};
}  // namespace

void WebRequest::set_wait_until_done(bool on) { g_wait_until_done = on; }
bool WebRequest::waits_until_done() { return g_wait_until_done; }

bool WebRequest::done() const {
    // Sleeps while finished is false and is woken by the notify_all in finish(). The acquire pairs
    // with the release there, so the results are visible once done() returns true.
    if (g_wait_until_done) m_transfer->finished.wait(false, std::memory_order_acquire);
    return m_transfer->finished.load(std::memory_order_acquire);
}
WebRequest::Kind WebRequest::kind() const { return m_transfer->kind; }
const std::string& WebRequest::url() const { return m_transfer->url; }
WebResult WebRequest::result() const { return done() ? m_transfer->result : WebResult::InProgress; }
long WebRequest::response_code() const { return done() ? m_transfer->response_code : 0; }

const std::string& WebRequest::error() const {
    static const std::string none;
    return done() ? m_transfer->error : none;
}

std::span<const uint8_t> WebRequest::bytes() const {
    if (!done()) return {};
    // A view into the transfer's body, not a copy, so it must not be used after the request is
    // gone.
    return m_transfer->body;
}

std::string_view WebRequest::text() const {
    std::span<const uint8_t> b = bytes();
    std::string_view s(reinterpret_cast<const char*>(b.data()), b.size());
    if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    return s;
}

const std::map<std::string, std::string>& WebRequest::response_headers() const {
    static const std::map<std::string, std::string> none;
    return done() ? m_transfer->headers : none;
}

std::optional<std::string> WebRequest::response_header(std::string_view name) const {
    // on_header stores names in lower case, so "Content-Type" has to be looked up as
    // "content-type".
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto& headers = response_headers();
    auto it = headers.find(key);
    if (it == headers.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<Texture> WebRequest::texture() {
    // One return serves two cases: the texture made earlier, or null when there is nothing to make
    // one from. The decoded image can be used just once, since its pixels are moved out below.
    if (m_texture || !done() || m_transfer->result != WebResult::Success || !m_transfer->image)
        return m_texture;
    DecodedImage& image = *m_transfer->image;
    m_texture = textures().create("web", image.width, image.height);
    m_texture->set_pixels(image.width, image.height, std::move(image.rgba));
    m_transfer->image.reset();
    return m_texture;
}

void WebRequest::abort() {
    if (!done()) m_transfer->abort.store(true, std::memory_order_relaxed);
}

}  // namespace citybus
