#pragma once
// Tests of work on other threads (downloads, video decoding) run engine frames with a little real
// time between them, up to a generous limit that only guards against a hang.

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/engine.h"

namespace citybus::testing {

inline bool run_until(Engine& e, const std::function<bool()>& done, double limit_seconds = 30) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        e.frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// `frames` frames of 1/60 s, with a little real time between them.
inline void run_frames(Engine& e, int frames) {
    for (int i = 0; i < frames; ++i) {
        e.frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "citybus-XXXXXX").string();
        m_path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

}  // namespace citybus::testing
