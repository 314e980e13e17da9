#pragma once
// The persistent key-value store: 32-bit integers and strings under case-sensitive keys, kept in
// SQLite (WAL). Reads come from memory; every write is committed before it returns, so a crash loses
// no write that returned; save_now() forces a durable sync. A file is judged before anything in it is
// changed: one that is damaged or not a store of this game (another table "prefs", a folder under
// the name) is moved aside under a dated name (never deleted) and the game goes on with a fresh
// store; one that only cannot be opened here (busy, no access) is left as it is.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace citybus {

class FolderLock;

class SaveStore {
public:
    SaveStore();  // in memory only, until open()
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    // Opens (or creates) the store file. A bad file is moved aside and a fresh store started; false
    // only when no file store could be made at all (the store then stays in memory).
    bool open(const std::string& path);
    const std::string& path() const { return m_path; }
    // Why values are not being saved (no file, or writes that fail), for the player; empty when they are.
    const std::string& problem() const { return m_problem; }
    // Leaves the file alone and keeps values in memory for this run, for the reason given (logged).
    void stay_in_memory(const std::string& why);
    // The data folder's lock, let go only once the file is closed, so that no other copy opens it
    // while this one still writes.
    void hold(std::unique_ptr<FolderLock> lock);

    int get_int(std::string_view key, int fallback = 0) const;
    std::string get_string(std::string_view key, std::string_view fallback = {}) const;
    void set_int(std::string_view key, int value);
    void set_string(std::string_view key, std::string_view value);
    bool has_key(std::string_view key) const;
    // Writes what is kept back, then forces the file to disk.
    void save_now();

    // A write the disk refused (full, an I/O error) keeps its value in memory, problem() says why,
    // and it is written again with the next write, frame (write_unsaved) or save_now().
    size_t unsaved_count() const;
    // True when nothing is kept back any more.
    bool write_unsaved();

    // The user's data folder for the game: XDG_DATA_HOME/citybus, else ~/.local/share/citybus (a relative
    // XDG_DATA_HOME is ignored; with no HOME, the account's home folder). Any fallback is logged.
    static std::string default_dir();
    static constexpr const char* kFileName = "save.db";

private:
    struct Entry;
    struct Hash;
    struct Impl;
    std::unique_ptr<FolderLock> m_lock;  // before m: goes after the file is closed
    std::unique_ptr<Impl> m;
    std::string m_path;
    std::string m_problem;
};

}  // namespace citybus
