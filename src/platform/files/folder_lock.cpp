#include "platform/files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/engine.h"

namespace citybus {

namespace fs = std::filesystem;

namespace {

// The process id the holder wrote into the file, or empty.
std::string holder_of(int fd) {
    char text[32] = {};
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return {};
    std::string pid(text, static_cast<size_t>(n));
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    for (char c : pid)
        if (c < '0' || c > '9') return {};
    return pid;
}

}  // namespace

FolderLock::Result FolderLock::take(const std::string& folder) {
    release();
    m_why.clear();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        m_why = "the data folder " + folder + " cannot be made (" + (ec ? ec.message() : "it is not a folder") + ")";
        return Result::NotWritable;
    }
    const std::string path = (fs::path(folder) / kFileName).string();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        m_why = "the data folder " + folder + " cannot be written (" + std::strerror(errno) + ")";
        return Result::NotWritable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        if (err == EWOULDBLOCK) {
            std::string pid = holder_of(fd);
            ::close(fd);
            m_why = "the data folder " + folder + " is in use by another copy of the game" +
                    (pid.empty() ? std::string() : " (process " + pid + ")");
            return Result::InUse;
        }
        // A file system without locks: play on, but a second copy would go unnoticed.
        if (Engine::exists())
            log_line("FolderLock: " + path + " cannot be locked (" + std::strerror(err) +
                     "); a second copy of the game on this folder would not be noticed");
    }
    m_fd = fd;
    // Only to tell a second copy who has the folder: a full disk here is the store's to report.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        if (Engine::exists()) log_line("FolderLock: cannot write into " + path + " (" + std::strerror(errno) + ")");
    }
    return Result::Taken;
}

void FolderLock::release() {
    if (m_fd < 0) return;
    ::close(m_fd);  // closing the only descriptor lets go of the lock
    m_fd = -1;
}

}  // namespace citybus
