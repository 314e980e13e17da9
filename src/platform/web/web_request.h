#pragma once
// Web requests for the game: GET of a text, of raw bytes or of an image (decoded to a texture), and
// HEAD with the response headers. Each runs on the web worker (web_client.h) and is a Request, so a
// routine waits for it with `co_await wait_for(req)`; its results are read on the main thread once it
// is done. Only http and https addresses are fetched; anything else fails at once. Nothing a server
// sends is ever run: bodies are kept as bytes, and pictures only decoded.
//
//   auto req = WebRequest::get(url);
//   co_await wait_for(req);
//   if (req->result() == WebResult::Success) use(req->text());

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/routine.h"

namespace citybus {

class Texture;
struct WebTransfer;

enum class WebResult {
    InProgress,
    Success,
    ConnectionError,      // no answer: bad address, refused, time-out, too many redirects, too large
    ProtocolError,        // the server answered with an HTTP error status (400 and above)
    DataProcessingError,  // the answer arrived but is not what was asked for (a texture that is no picture)
};
const char* to_string(WebResult result);

// Safety nets for every request. The game's own requests set no time-out; these only stop a transfer
// that would otherwise hang or flood the memory.
struct WebLimits {
    size_t max_body_bytes = size_t{64} << 20;
    int max_redirects = 5;
    int connect_timeout_ms = 15'000;
    // Slower than `min_bytes_per_second` for `stall_timeout_ms` ends a transfer: a server that only
    // trickles a few bytes a second is as good as a silent one. 512 bytes a second is far below the
    // slowest mobile link, and the largest download (the promotional video) still fits the total.
    long min_bytes_per_second = 512;
    int stall_timeout_ms = 15'000;
    int total_timeout_ms = 600'000;
    // A run that waits until each request is done (headless) lets one hold it this long at most: the
    // request then ends as a time-out, answered at the same frame as any other.
    int wait_until_done_ms = 15'000;
    size_t max_address_length = 8192;
};

// Whether `url` is an address the game may fetch: absolute http or https with a host.
bool is_web_address(std::string_view url);

class WebRequest : public Request {
public:
    enum class Kind { Get, GetTexture, Head };

    // Through the running engine's web worker.
    static std::shared_ptr<WebRequest> get(std::string url);
    static std::shared_ptr<WebRequest> get_texture(std::string url);
    static std::shared_ptr<WebRequest> head(std::string url);

    explicit WebRequest(std::shared_ptr<WebTransfer> transfer);
    // A transfer still running when the last holder lets go is stopped.
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    bool done() const override;
    // On, the first question whether a request is done waits until it is: a headless run then says
    // the same for the same seed and script, however fast the network and the machine are. Requests
    // sent while it is on end within WebLimits::wait_until_done_ms.
    static void set_wait_until_done(bool on);
    static bool waits_until_done();
    Kind kind() const;
    const std::string& url() const;
    // InProgress until done.
    WebResult result() const;
    bool succeeded() const { return result() == WebResult::Success; }
    // The final response's HTTP status, 0 when there was none.
    long response_code() const;
    // Why it failed (empty on success).
    const std::string& error() const;

    // The body as received (empty for HEAD and until done).
    std::span<const uint8_t> bytes() const;
    // The body as UTF-8 text, without a leading byte-order mark.
    std::string_view text() const;
    // A header of the final response, by case-insensitive name; several of one name are joined
    // with ", ". Nothing before the request is done or when the server sent none.
    std::optional<std::string> response_header(std::string_view name) const;
    const std::map<std::string, std::string>& response_headers() const;  // lower-case names

    // For texture requests that succeeded: the picture, as a texture of the engine's store (made on
    // the first call, on the main thread). Null otherwise.
    std::shared_ptr<Texture> texture();

    // Stops the transfer; it ends as a ConnectionError "aborted" unless it had already finished.
    void abort();

private:
    std::shared_ptr<WebTransfer> m_transfer;
    std::shared_ptr<Texture> m_texture;
};

}  // namespace citybus
