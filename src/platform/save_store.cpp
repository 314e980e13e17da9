/*
 * Keeps integers and strings in a map in memory and mirrors it to one SQLite table. open() judges
 * whatever is at the path, loads the rows into the map and prepares the write statement; the
 * getters then read only the map. A setter changes the map, adds the key to `unsaved` and calls
 * write_unsaved(), which clears that set only once SQLite has accepted the rows. Without a usable
 * file the same calls go on working in memory with the statement null. open() empties the map, so
 * it has to come before values that are to be saved.
 */
#include "platform/save_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/engine.h"
#include "platform/files/folder_lock.h"
#include "platform/log.h"
#include "platform/math.h"

namespace citybus {

namespace fs = std::filesystem;

// Holds one kind at a time. The setters replace the whole entry, so the half not in use is back at
// its default.
struct SaveStore::Entry {
    bool is_int = true;
    int i = 0;
    std::string s;
};

struct SaveStore::Hash {
    using is_transparent = void;
    size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
};

// `put` is prepared as the last step of opening, so a non-null `put` means that the table exists
// and its rows are loaded; write_unsaved() relies on that. Each key in `unsaved` also has an entry
// in `values`, because the setters add it there first.
struct SaveStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* put = nullptr;
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> values;
    // Written by the game but not yet in the file (a full disk, an I/O error): written again on the
    // next write, frame or save, in key order so that runs repeat.
    std::set<std::string, std::less<>> unsaved;
    std::string write_error;  // the last failed write's error while `unsaved` is not empty

    ~Impl() { close(); }
    void close() {
        // The statement goes first: sqlite3_close refuses a connection that still has unfinalized
        // statements. With both pointers nulled, close() can be called again.
        if (put) sqlite3_finalize(put);
        put = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
    }
};

namespace {

void say(const std::string& text) {
    if (Engine::exists()) log_line(text);
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
}

// By length, not up to the first zero byte: a plate text may hold anything the player typed.
std::string column_string(sqlite3_stmt* st, int col) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    // The bytes are counted after the text call, since that call may convert the value and change
    // its length. An SQL NULL comes out as an empty string.
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// The stamp counts whole seconds, so a second file set aside within the same second gets "-2" and
// the next "-3", and the rename does not replace an earlier one.
std::string dated_name(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    for (int n = 2; fs::exists(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

}  // namespace

SaveStore::SaveStore() : m(std::make_unique<Impl>()) {}
SaveStore::~SaveStore() {
    // A last try for what a full disk kept back.
    if (m->db) write_unsaved();
}

namespace {

// What a look at a file found, before anything in it is changed.
enum class Verdict { Ours, Empty, NotOurs, Damaged, Unreadable };

struct Judgement {
    Verdict verdict = Verdict::Ours;
    std::string reason;
};

// A store of this game holds a table "prefs" (key, kind, ival, sval) keyed by `key`; other tables
// beside it are left alone. Anything else under the name belongs to someone else.
Judgement judge(sqlite3* db) {
    auto failed = [&](Verdict v) {
        // The low byte of an extended result code is the primary code. Corruption overrides the
        // verdict passed in, so a damaged file is moved aside while a locked one stays Unreadable
        // and is left in place.
        int code = sqlite3_errcode(db) & 0xff;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) v = Verdict::Damaged;
        return Judgement{v, sqlite3_errmsg(db)};
    };
    sqlite3_stmt* st = nullptr;
    // quick_check answers "ok" when it finds nothing wrong, otherwise its rows describe the
    // faults. A file that is no database at all fails here with SQLITE_NOTADB, which failed()
    // turns into Damaged.
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) return failed(Verdict::Unreadable);
    int rc = sqlite3_step(st);
    std::string check = rc == SQLITE_ROW ? column_string(st, 0) : std::string();
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return failed(Verdict::Unreadable);
    if (check != "ok") return {Verdict::Damaged, "integrity check failed"};

    // Object names are not case-sensitive: a "PREFS" would stand in our table's way as well.
    if (sqlite3_prepare_v2(db, "SELECT type, (SELECT count(*) FROM sqlite_master) FROM sqlite_master"
                               " WHERE name = 'prefs' COLLATE NOCASE",
                           -1, &st, nullptr) != SQLITE_OK)
        return failed(Verdict::Unreadable);
    rc = sqlite3_step(st);
    std::string type = rc == SQLITE_ROW ? column_string(st, 0) : std::string();
    sqlite3_finalize(st);
    if (rc == SQLITE_DONE) {
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) != SQLITE_OK)
            return failed(Verdict::Unreadable);
        rc = sqlite3_step(st);
        sqlite3_int64 objects = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        if (objects < 0) return failed(Verdict::Unreadable);
        if (objects == 0) return {Verdict::Empty, {}};
        return {Verdict::NotOurs, "it holds other tables and no prefs table"};
    }
    if (rc != SQLITE_ROW) return failed(Verdict::Unreadable);
    if (type != "table") return {Verdict::NotOurs, "its prefs is " + std::string(type == "index" ? "an " : "a ") + type + ", not a table"};

    if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs')", -1, &st, nullptr) != SQLITE_OK)
        return failed(Verdict::Unreadable);
    static const char* const kColumns[] = {"key", "kind", "ival", "sval"};
    std::string columns;
    bool same_names = true, keyed = true;
    size_t n = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string name = column_string(st, 0);
        columns += (n ? ", " : "") + name;
        if (n >= std::size(kColumns) || sqlite3_stricmp(name.c_str(), kColumns[n]) != 0) same_names = false;
        // pk is 0 for a column outside the primary key, else its place in it. It must be non-zero
        // for the first column and zero for the rest: with a key over (key, kind), kind has pk 2
        // at n = 1, and `keyed` turns false.
        if ((sqlite3_column_int(st, 1) != 0) != (n == 0)) keyed = false;
        ++n;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return failed(Verdict::Unreadable);
    if (!same_names || n != std::size(kColumns))
        return {Verdict::NotOurs, "its prefs table has the columns (" + columns + "), not (key, kind, ival, sval)"};
    if (!keyed) return {Verdict::NotOurs, "its prefs table is not keyed by key"};
    return {Verdict::Ours, {}};
}

// Why a path that should be a store file is not one, or empty when it is a file (or nothing yet).
std::string not_a_file(const std::string& path) {
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    // A path that cannot be examined passes too, so that opening it reports the actual error.
    // Without this test a folder would fail in SQLite as a plain open error and be left in place
    // instead of moved aside.
    if (ec || !fs::exists(st) || fs::is_regular_file(st)) return {};
    switch (st.type()) {
        case fs::file_type::directory: return "it is a folder";
        case fs::file_type::fifo: return "it is a pipe";
        case fs::file_type::socket: return "it is a socket";
        case fs::file_type::block:
        case fs::file_type::character: return "it is a device";
        default: return "it is not a plain file";
    }
}

}  // namespace

// Resets all state, makes the folder and tries the path. If that fails, the verdict decides
// between giving up and moving the file aside for one more try. Each return of false leaves the
// connection closed, the map empty and m_problem set.
bool SaveStore::open(const std::string& path) {
    m->close();
    m->values.clear();
    m->unsaved.clear();
    m->write_error.clear();
    m_path = path;
    m_problem.clear();
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder)) {
            std::string why = ec ? ec.message() : "it is not a folder";
            say("SaveStore: cannot create " + path + " (the folder " + folder.string() + " cannot be made: " + why +
                "); values stay in memory for this run");
            m_problem = "the data folder " + folder.string() + " cannot be made (" + why + ")";
            return false;
        }
    }

    // Judged as it is first: nothing in a file is changed (not even its journal mode) until it is ours.
    auto try_open = [&](Judgement& j) -> bool {
        j = {};
        if (std::string why = not_a_file(path); !why.empty()) {
            j = {Verdict::NotOurs, why};
            return false;
        }
        int rc = sqlite3_open_v2(path.c_str(), &m->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            j = {Verdict::Unreadable, m->db ? sqlite3_errmsg(m->db) : "cannot open"};
            if (m->db && sqlite3_system_errno(m->db)) j.reason += std::string(": ") + std::strerror(sqlite3_system_errno(m->db));
            return false;
        }
        // Set before judging, so that a lock held briefly by another connection is waited for, up
        // to 2000 ms, rather than reported at once as Unreadable.
        sqlite3_busy_timeout(m->db, 2000);
        j = judge(m->db);
        if (j.verdict != Verdict::Ours && j.verdict != Verdict::Empty) {
            if (j.verdict == Verdict::Unreadable && sqlite3_system_errno(m->db))
                j.reason += std::string(": ") + std::strerror(sqlite3_system_errno(m->db));
            return false;
        }
        auto fail = [&](const std::string& error) {
            j = {Verdict::Unreadable, error};
            if (sqlite3_system_errno(m->db)) j.reason += std::string(": ") + std::strerror(sqlite3_system_errno(m->db));
            return false;
        };
        std::string error;
        // In WAL mode with synchronous=NORMAL a commit is not synced to disk by itself; the sync
        // comes with a checkpoint, such as the one in save_now().
        if (!exec(m->db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error)) return fail(error);
        if (!exec(m->db,
                  "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                  " ival INTEGER, sval TEXT) WITHOUT ROWID;",
                  error))
            return fail(error);
        sqlite3_stmt* all = nullptr;
        if (sqlite3_prepare_v2(m->db, "SELECT key, kind, ival, sval FROM prefs", -1, &all, nullptr) != SQLITE_OK)
            return fail(sqlite3_errmsg(m->db));
        while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
            std::string key = column_string(all, 0);
            Entry e;
            e.is_int = sqlite3_column_int64(all, 1) == 0;
            if (e.is_int)
                e.i = clamp_to_int(sqlite3_column_int64(all, 2));
            else
                e.s = column_string(all, 3);
            m->values[std::move(key)] = std::move(e);
        }
        sqlite3_finalize(all);
        // The loop also ends on a read error. The rows read so far are dropped then, as a partial
        // map would make stored keys look as if they had never been set.
        if (rc != SQLITE_DONE) {
            m->values.clear();
            return fail(sqlite3_errmsg(m->db));
        }
        if (sqlite3_prepare_v2(m->db, "INSERT OR REPLACE INTO prefs (key, kind, ival, sval) VALUES (?1, ?2, ?3, ?4)",
                               -1, &m->put, nullptr) != SQLITE_OK)
            return fail(sqlite3_errmsg(m->db));
        return true;
    };

    Judgement j;
    if (try_open(j)) return true;
    m->close();
    m->values.clear();

    // No file yet: the folder itself cannot hold a store.
    if (!fs::exists(fs::symlink_status(path, ec))) {
        say("SaveStore: cannot create " + path + " (" + j.reason + "); values stay in memory for this run");
        m_problem = "the save store " + path + " cannot be created (" + j.reason + ")";
        return false;
    }
    // A store that is busy or not readable here is left alone: it may be fine elsewhere.
    if (j.verdict == Verdict::Unreadable) {
        say("SaveStore: " + path + " could not be opened (" + j.reason + "); values stay in memory for this run");
        m_problem = "the save store " + path + " cannot be opened (" + j.reason + ")";
        return false;
    }
    // Kept for the player's sake, damaged or someone else's; a save is never deleted.
    const std::string what = j.verdict == Verdict::Damaged ? "could not be read" : "is not a save of this game";
    std::string aside = dated_name(path);
    fs::rename(path, aside, ec);
    if (ec) {
        say("SaveStore: " + path + " " + what + " (" + j.reason + ") nor moved aside (" + ec.message() +
            "); values stay in memory for this run");
        m_problem = "the save store " + path + " cannot be used (" + j.reason + ") nor moved aside (" +
                    ec.message() + ")";
        return false;
    }
    // SQLite finds a log by the name of its database, so one left behind would be met by the fresh
    // store under the same path. Next to the moved file it also keeps commits that had not yet
    // reached that file.
    for (const char* suffix : {"-wal", "-shm"})
        if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, aside + suffix, ec);
    say("SaveStore: " + path + " " + what + " (" + j.reason + "); moved aside to " + aside +
        ", starting a fresh store");

    Judgement again;
    // The path is free now, so this try normally finds an Empty database and creates the table.
    // There is no second move aside: a failure here ends with values in memory.
    if (try_open(again)) return true;
    m->close();
    m->values.clear();
    say("SaveStore: cannot create " + path + " (" + again.reason + "); values stay in memory for this run");
    m_problem = "the save store " + path + " cannot be created (" + again.reason + ")";
    return false;
}

void SaveStore::hold(std::unique_ptr<FolderLock> lock) { m_lock = std::move(lock); }

// Values already loaded stay readable and can still be set. With the statement gone
// write_unsaved() cannot write, so keys set from now on add up in `unsaved`.
void SaveStore::stay_in_memory(const std::string& why) {
    m->close();
    m_problem = why;
    say("SaveStore: " + why + "; values stay in memory for this run");
}

// A key that holds a string counts as missing here, as an integer does in get_string(), while
// has_key() is true for either kind. Nothing is converted: after set_string("n", "5"),
// get_int("n", 7) gives 7.
int SaveStore::get_int(std::string_view key, int fallback) const {
    auto it = m->values.find(key);
    return it != m->values.end() && it->second.is_int ? it->second.i : fallback;
}

std::string SaveStore::get_string(std::string_view key, std::string_view fallback) const {
    auto it = m->values.find(key);
    return it != m->values.end() && !it->second.is_int ? it->second.s : std::string(fallback);
}

bool SaveStore::has_key(std::string_view key) const { return m->values.find(key) != m->values.end(); }

void SaveStore::set_int(std::string_view key, int value) {
    auto it = m->values.find(key);
    if (it == m->values.end()) it = m->values.emplace(std::string(key), Entry{}).first;
    // Replaces the entry whatever kind it had. The key is listed before the write, so a failed
    // write leaves the new value in memory and due again; a key set twice meanwhile is listed once
    // and written with its latest value.
    it->second = Entry{true, value, {}};
    m->unsaved.emplace(key);
    write_unsaved();
}

void SaveStore::set_string(std::string_view key, std::string_view value) {
    auto it = m->values.find(key);
    if (it == m->values.end()) it = m->values.emplace(std::string(key), Entry{}).first;
    it->second = Entry{false, 0, std::string(value)};
    m->unsaved.emplace(key);
    write_unsaved();
}

size_t SaveStore::unsaved_count() const { return m->unsaved.size(); }

// Writes all of `unsaved` or none of it: the set is cleared only at the end, and a failure part
// way rolls back the rows already put. With no statement it returns false and leaves m_problem
// alone.
bool SaveStore::write_unsaved() {
    if (m->unsaved.empty()) return true;
    if (!m->put) return false;
    sqlite3* db = m->db;
    auto put = [&](const std::string& key) {
        const Entry& e = m->values.at(key);
        sqlite3_bind_text(m->put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(m->put, 2, e.is_int ? 0 : 1);
        // Both value columns are bound each time, one of them to null, because sqlite3_reset keeps
        // the old bindings and the previous row's value would otherwise be written again.
        if (e.is_int) {
            sqlite3_bind_int(m->put, 3, e.i);
            sqlite3_bind_null(m->put, 4);
        } else {
            sqlite3_bind_null(m->put, 3);
            sqlite3_bind_text(m->put, 4, e.s.data(), static_cast<int>(e.s.size()), SQLITE_TRANSIENT);
        }
        bool ok = sqlite3_step(m->put) == SQLITE_DONE;
        sqlite3_reset(m->put);
        return ok;
    };
    // One value commits by itself; several that were kept back go in one transaction.
    std::string error;
    bool ok;
    if (m->unsaved.size() == 1) {
        ok = put(*m->unsaved.begin());
        if (!ok) error = sqlite3_errmsg(db);
    } else {
        // IMMEDIATE takes the write lock at the start, so a busy file shows up here rather than
        // after some rows have been put.
        ok = exec(db, "BEGIN IMMEDIATE;", error);
        for (auto it = m->unsaved.begin(); ok && it != m->unsaved.end(); ++it) {
            ok = put(*it);
            if (!ok) error = sqlite3_errmsg(db);
        }
        if (ok) ok = exec(db, "COMMIT;", error);
    }
    if (!ok) {
        // Some errors, a full disk among them, can make SQLite roll back on its own; autocommit is
        // then on again and a ROLLBACK would only fail. `error` was taken earlier, since this
        // statement replaces the connection's last message.
        if (!sqlite3_get_autocommit(db)) {
            std::string ignored;
            exec(db, "ROLLBACK;", ignored);
        }
        // Only the first failure in a row is logged; later tries just renew write_error and
        // m_problem.
        if (m->write_error.empty())
            say("SaveStore: write failed: " + error + "; " + std::to_string(m->unsaved.size()) +
                (m->unsaved.size() == 1 ? " value is" : " values are") + " kept and written again");
        m->write_error = error;
        m_problem = "writing to " + m_path + " fails (" + error + ")";
        return false;
    }
    if (!m->write_error.empty()) {
        say("SaveStore: the values kept back are written now (" + std::to_string(m->unsaved.size()) + ")");
        m->write_error.clear();
        m_problem.clear();
    }
    m->unsaved.clear();
    return true;
}

void SaveStore::save_now() {
    if (!m->db) return;
    // Goes first so that kept-back values are in the log the checkpoint copies. If they still
    // cannot be written, the checkpoint runs all the same for what was committed before.
    write_unsaved();
    std::string error;
    // A full checkpoint copies the log into the file and syncs it.
    if (!exec(m->db, "PRAGMA wal_checkpoint(FULL);", error)) say("SaveStore: save failed: " + error);
}

std::string SaveStore::default_dir() {
    // Only absolute folders count: a relative one would move with the folder the game starts in.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        if (xdg[0] == '/') return std::string(xdg) + "/citybus";
        say(std::string("SaveStore: XDG_DATA_HOME (") + xdg + ") is not an absolute path; ignored");
    }
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/citybus";
    std::string why = home && *home ? std::string("HOME (") + home + ") is not an absolute path" : "HOME is not set";
    std::string dir;
    // The account's entry is asked only when HOME gave no absolute path. The last resort is
    // .citybus in the current folder.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        dir = std::string(pw->pw_dir) + "/.local/share/citybus";
        say("SaveStore: " + why + "; the store goes in " + dir + ", under the user's home folder");
    } else {
        std::error_code ec;
        dir = (fs::current_path(ec) / ".citybus").string();
        say("SaveStore: " + why + " and the user has no home folder; the store goes in " + dir);
    }
    return dir;
}

}  // namespace citybus
