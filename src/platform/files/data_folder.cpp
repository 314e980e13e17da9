/*
 * Works out where the save store lives, builds paths beside it and replaces files there whole. A
 * path starts in data_folder(), gains a name in data_folder_path() once plain_file_name() accepts
 * it, and then goes to file_exists() or write_whole_file(). An empty string means "no path" all
 * the way along, and both of those answer it with false, so callers may chain the calls unchecked.
 */
#include "platform/files/data_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/engine.h"

namespace citybus {

namespace fs = std::filesystem;

std::string data_folder() {
    if (!Engine::exists()) return {};
    const std::string& store = engine().save().path();
    if (store.empty()) return {};
    return fs::path(store).parent_path().string();
}

bool plain_file_name(std::string_view file_name) {
    if (file_name.empty() || file_name.size() > 255 || file_name == "." || file_name == "..") return false;
    for (char c : file_name) {
        auto u = static_cast<unsigned char>(c);
        // Compared unsigned, so the bytes of a UTF-8 name, 0x80 and up, pass; as signed chars they
        // would be negative and fall under 0x20.
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

std::string data_folder_path(std::string_view file_name) {
    std::string folder = data_folder();
    if (folder.empty()) return {};
    if (!plain_file_name(file_name)) {
        std::string shown(file_name.substr(0, 80));
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        log_line("Files: refused the file name '" + shown + "': not a plain name inside the data folder");
        return {};
    }
    return (fs::path(folder) / fs::path(file_name)).string();
}

bool file_exists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool write_whole_file(const std::string& path, std::span<const uint8_t> bytes) {
    auto fail = [&](const std::string& why) {
        if (Engine::exists())
            log_line("Files: cannot write " + (path.empty() ? "(no path)" : path) + ": " + why);
        return false;
    };
    if (path.empty()) return fail("no data folder");
    // The side file sits in the same folder because rename() replaces a file in one step only
    // within one file system.
    const std::string side = path + ".part";
    int fd = ::open(side.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(std::strerror(errno));
    size_t written = 0;
    while (written < bytes.size()) {
        // A write may take less than it was offered: of 10000 bytes it may take 4096, and the next
        // round offers the other 5904.
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Copied before close() and unlink(), which may overwrite errno.
            std::string why = std::strerror(errno);
            ::close(fd);
            ::unlink(side.c_str());
            return fail(why);
        }
        written += static_cast<size_t>(n);
    }
    // Synced before the rename, so the name never points at bytes still waiting in memory. The
    // descriptor is closed even when this fails, hence the saved error.
    bool synced = ::fsync(fd) == 0;
    int sync_error = errno;
    if (::close(fd) != 0 || !synced) {
        std::string why = std::strerror(synced ? errno : sync_error);
        ::unlink(side.c_str());
        return fail(why);
    }
    if (::rename(side.c_str(), path.c_str()) != 0) {
        std::string why = std::strerror(errno);
        ::unlink(side.c_str());
        return fail(why);
    }
    return true;
}

}  // namespace citybus
