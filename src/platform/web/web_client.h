#pragma once
// The web worker: one background thread that runs every transfer of the engine through libcurl,
// many at once, and hands the results back through each request's shared state. It starts with the
// first request and stops with the engine; transfers still running then end as "aborted".

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/engine.h"
#include "platform/web/web_request.h"

namespace citybus {

class WebClient : public System {
public:
    WebClient();
    ~WebClient() override;
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    std::shared_ptr<WebRequest> send(WebRequest::Kind kind, std::string url);

    // Limits for requests sent from now on.
    void set_limits(const WebLimits& limits) { m_limits = limits; }
    const WebLimits& limits() const { return m_limits; }

private:
    void start_worker();
    void run();

    WebLimits m_limits;
    std::mutex m_mutex;
    std::deque<std::shared_ptr<WebTransfer>> m_incoming;
    bool m_stop = false;
    void* m_multi = nullptr;  // CURLM*, made and freed by the worker's owner
    std::thread m_worker;
};

// The running engine's web worker.
WebClient& web_client();

}  // namespace citybus
