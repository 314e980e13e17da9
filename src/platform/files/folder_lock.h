#pragma once
// One copy of the game to a data folder: two copies would each keep their own wallet in memory and
// overwrite each other's earnings. The lock is an exclusive flock on a file in the folder, held while
// the FolderLock lives; the system lets go of it when the process ends, however it ends.

#include <string>

namespace citybus {

class FolderLock {
public:
    static constexpr const char* kFileName = "citybus.lock";

    enum class Result {
        Taken,        // this copy has the folder
        InUse,        // another copy has it
        NotWritable,  // the folder cannot be made or written
    };

    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Makes the folder if need be and takes it. On InUse and NotWritable, why() says so for the player.
    Result take(const std::string& folder);
    void release();
    bool held() const { return m_fd >= 0; }
    const std::string& why() const { return m_why; }

private:
    int m_fd = -1;
    std::string m_why;
};

}  // namespace citybus
