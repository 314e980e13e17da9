#pragma once
// What one request shares between the main thread and the web worker. The worker writes the results
// and then sets `finished` (release); the main thread reads them only after seeing it (acquire).

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/image_decoder.h"
#include "platform/web/web_request.h"

namespace citybus {

struct WebTransfer {
    WebRequest::Kind kind = WebRequest::Kind::Get;
    std::string url;
    WebLimits limits;

    std::atomic<bool> finished{false};
    std::atomic<bool> abort{false};

    // Results, written by the worker before `finished`.
    WebResult result = WebResult::InProgress;
    long response_code = 0;
    std::string error;
    std::vector<uint8_t> body;
    std::map<std::string, std::string> headers;
    std::optional<DecodedImage> image;

    // Ends the transfer at once (used before it reaches the worker, and by the worker).
    void finish(WebResult r, std::string why) {
        result = r;
        error = std::move(why);
        finished.store(true, std::memory_order_release);
        finished.notify_all();
    }
};

}  // namespace citybus
