#pragma once
// A disk that refuses writes on demand, under SQLite: while it lives, every database SQLite opens goes
// through it, and while failing() is set each write is answered with that error (SQLITE_FULL for a
// full disk, SQLITE_IOERR_WRITE for an I/O error) instead of reaching the file.

#include <sqlite3.h>

namespace citybus::testing {

class FaultyDisk {
public:
    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    void fail_writes(int sqlite_error) { s_error = sqlite_error; }
    void heal() { s_error = SQLITE_OK; }
    static int failing() { return s_error; }
    // Writes refused so far.
    static int refused() { return s_refused; }
    static void count_refusal() { ++s_refused; }

private:
    static inline int s_error = SQLITE_OK;
    static inline int s_refused = 0;
    sqlite3_vfs m_vfs{};
    sqlite3_vfs* m_real = nullptr;
};

}  // namespace citybus::testing
