/*
 * Puts a forwarding VFS in front of SQLite's default one and turns file writes into errors while
 * an error code is set. x_open builds a File wrapper around the real file handle and installs
 * kMethods, so SQLite's later calls on that file land in the functions here and are passed on to
 * the real handle. Calls on the VFS itself reach the real one through g_real, which the
 * constructor sets before it registers the new VFS. The error code and the refusal count are
 * static, so these plain callbacks can use them without an object, and all open files share them.
 */
#include "faulty_disk.h"

#include <cstring>

namespace citybus::testing {

namespace {

// base has to come first: SQLite only knows a sqlite3_file*, and real() casts that same address
// back to File*. SQLite allocates the memory for both this struct and the real handle in one
// block.
struct File {
    sqlite3_file base;
    sqlite3_file* real;  // right after this struct
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int x_close(sqlite3_file* f) {
    sqlite3_file* r = real(f);
    // A null method table on the real handle means there is nothing open behind it, so closing
    // succeeds without a call through null.
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int x_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return real(f)->pMethods->xRead(real(f), buf, n, off);
}
int x_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    // The code is read at each write, so fail_writes() and heal() also act on files that are
    // already open. SQLITE_OK is 0 and falls through to the real write; SQLITE_FULL is 13, so it
    // is counted and returned and no byte reaches the file. Only xWrite is held back: truncating,
    // syncing and locking still work during a failure.
    if (int e = FaultyDisk::failing()) {
        FaultyDisk::count_refusal();
        return e;
    }
    return real(f)->pMethods->xWrite(real(f), buf, n, off);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int x_sync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int x_file_size(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int x_lock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int x_unlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int x_check(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int x_control(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int x_sector(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int x_device(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int x_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int x_shm_unmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int x_fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
    return real(f)->pMethods->xFetch(real(f), off, n, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return real(f)->pMethods->xUnfetch(real(f), off, p); }

// The entries follow the member order of sqlite3_io_methods. The leading 3 is the interface
// version, which tells SQLite that the shared memory and fetch members are present too.
const sqlite3_io_methods kMethods = {
    3,        x_close,  x_read,   x_write,     x_truncate,    x_sync,       x_file_size,
    x_lock,   x_unlock, x_check,  x_control,   x_sector,      x_device,     x_shm_map,
    x_shm_lock, x_shm_barrier, x_shm_unmap, x_fetch, x_unfetch,
};

// The callbacks have no FaultyDisk to ask, so the VFS they forward to is kept here. Being a single
// pointer, it serves one FaultyDisk at a time.
sqlite3_vfs* g_real = nullptr;

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    auto* file = reinterpret_cast<File*>(f);
    // file + 1 is the first byte after the wrapper, inside the extra room that szOsFile asked
    // SQLite for.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // Zeroed so that pMethods reads as null if the real xOpen fails before setting it; the choice
    // of method table below depends on that.
    std::memset(file->real, 0, static_cast<size_t>(g_real->szOsFile));
    int rc = g_real->xOpen(g_real, name, file->real, flags, out_flags);
    // SQLite calls xClose only when pMethods is set; a failed open leaves it null.
    file->base.pMethods = rc == SQLITE_OK && file->real->pMethods ? &kMethods : nullptr;
    return rc;
}
int x_delete(sqlite3_vfs*, const char* name, int sync) { return g_real->xDelete(g_real, name, sync); }
int x_access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int x_full(sqlite3_vfs*, const char* name, int n, char* out) { return g_real->xFullPathname(g_real, name, n, out); }
void* x_dlopen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void x_dlerror(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*x_dlsym(sqlite3_vfs*, void* h, const char* s))(void) { return g_real->xDlSym(g_real, h, s); }
void x_dlclose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int x_random(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int x_sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int x_time(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int x_last_error(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int x_time64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

}  // namespace

FaultyDisk::FaultyDisk() {
    sqlite3_initialize();
    m_real = sqlite3_vfs_find(nullptr);
    g_real = m_real;
    s_error = SQLITE_OK;
    s_refused = 0;
    // Version 2 reaches as far as xCurrentTimeInt64. The system call members of version 3 stay
    // null from the {} on m_vfs, and SQLite does not look at them.
    m_vfs.iVersion = 2;
    // SQLite allocates this many bytes for each open file. If the real handle takes 120 bytes and
    // File takes 16, each file gets 136, with the real handle starting at byte 16.
    m_vfs.szOsFile = static_cast<int>(sizeof(File)) + m_real->szOsFile;
    m_vfs.mxPathname = m_real->mxPathname;
    m_vfs.zName = "citybus-faulty-disk";
    m_vfs.xOpen = x_open;
    m_vfs.xDelete = x_delete;
    m_vfs.xAccess = x_access;
    m_vfs.xFullPathname = x_full;
    m_vfs.xDlOpen = x_dlopen;
    m_vfs.xDlError = x_dlerror;
    m_vfs.xDlSym = x_dlsym;
    m_vfs.xDlClose = x_dlclose;
    m_vfs.xRandomness = x_random;
    m_vfs.xSleep = x_sleep;
    m_vfs.xCurrentTime = x_time;
    m_vfs.xGetLastError = x_last_error;
    m_vfs.xCurrentTimeInt64 = x_time64;
    // The 1 makes this the default VFS, so code that opens a database without naming a VFS goes
    // through it unchanged.
    sqlite3_vfs_register(&m_vfs, 1);
}

FaultyDisk::~FaultyDisk() {
    s_error = SQLITE_OK;
    // The former default is put back before m_vfs leaves SQLite's list, and m_vfs must leave it
    // because it is a member that dies with this object. An open connection keeps a pointer to its
    // VFS, so databases opened through this disk have to be closed first.
    sqlite3_vfs_register(m_real, 1);
    sqlite3_vfs_unregister(&m_vfs);
}

}  // namespace citybus::testing
