#include "platform/save_store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/math.h"

namespace citybus {

namespace fs = std::filesystem;

struct SaveStore::Entry {
    bool is_int = true;
    int i = 0;
    std::string s;
};

struct SaveStore::Hash {
    using is_transparent = void;
    size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
};

struct SaveStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* put = nullptr;
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> values;

    ~Impl() { close(); }
    void close() {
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
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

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
SaveStore::~SaveStore() = default;

bool SaveStore::open(const std::string& path) {
    m->close();
    m->values.clear();
    m_path = path;
    std::error_code ec;
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);

    bool damaged = false;
    auto try_open = [&](std::string& error) -> bool {
        if (sqlite3_open_v2(path.c_str(), &m->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            error = m->db ? sqlite3_errmsg(m->db) : "cannot open";
            return false;
        }
        sqlite3_busy_timeout(m->db, 2000);
        if (!exec(m->db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error)) return false;
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(m->db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(m->db);
            return false;
        }
        bool ok = sqlite3_step(check) == SQLITE_ROW &&
                  std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
        if (!ok) {
            error = "integrity check failed";
            damaged = true;
            return false;
        }
        if (!exec(m->db,
                  "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                  " ival INTEGER, sval TEXT) WITHOUT ROWID;",
                  error))
            return false;
        sqlite3_stmt* all = nullptr;
        if (sqlite3_prepare_v2(m->db, "SELECT key, kind, ival, sval FROM prefs", -1, &all, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(m->db);
            return false;
        }
        int rc;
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
        if (rc != SQLITE_DONE) {
            error = sqlite3_errmsg(m->db);
            m->values.clear();
            return false;
        }
        if (sqlite3_prepare_v2(m->db, "INSERT OR REPLACE INTO prefs (key, kind, ival, sval) VALUES (?1, ?2, ?3, ?4)",
                               -1, &m->put, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(m->db);
            return false;
        }
        return true;
    };

    std::string error;
    if (try_open(error)) return true;
    int code = m->db ? (sqlite3_errcode(m->db) & 0xff) : SQLITE_CANTOPEN;
    damaged = damaged || code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
    m->close();
    m->values.clear();

    // No file yet: the folder itself cannot hold a store.
    if (!fs::exists(path, ec)) {
        say("SaveStore: cannot create " + path + " (" + error + "); values stay in memory for this run");
        return false;
    }
    // A store that is busy (another copy of the game) or not readable is left alone.
    if (!damaged) {
        say("SaveStore: " + path + " could not be opened (" + error + "); values stay in memory for this run");
        return false;
    }
    // Keep the bad file for the player's sake; never delete a save.
    std::string aside = dated_name(path);
    fs::rename(path, aside, ec);
    if (ec) {
        say("SaveStore: " + path + " could not be read (" + error + ") nor moved aside (" + ec.message() +
            "); values stay in memory for this run");
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"})
        if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, aside + suffix, ec);
    say("SaveStore: " + path + " could not be read (" + error + "); moved aside to " + aside +
        ", starting a fresh store");

    std::string error2;
    if (try_open(error2)) return true;
    m->close();
    m->values.clear();
    say("SaveStore: cannot create " + path + " (" + error2 + "); values stay in memory for this run");
    return false;
}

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
    it->second = Entry{true, value, {}};
    if (!m->put) return;
    sqlite3_bind_text(m->put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(m->put, 2, 0);
    sqlite3_bind_int(m->put, 3, value);
    sqlite3_bind_null(m->put, 4);
    if (sqlite3_step(m->put) != SQLITE_DONE) say(std::string("SaveStore: write failed: ") + sqlite3_errmsg(m->db));
    sqlite3_reset(m->put);
}

void SaveStore::set_string(std::string_view key, std::string_view value) {
    auto it = m->values.find(key);
    if (it == m->values.end()) it = m->values.emplace(std::string(key), Entry{}).first;
    it->second = Entry{false, 0, std::string(value)};
    if (!m->put) return;
    sqlite3_bind_text(m->put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(m->put, 2, 1);
    sqlite3_bind_null(m->put, 3);
    sqlite3_bind_text(m->put, 4, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(m->put) != SQLITE_DONE) say(std::string("SaveStore: write failed: ") + sqlite3_errmsg(m->db));
    sqlite3_reset(m->put);
}

void SaveStore::save_now() {
    if (!m->db) return;
    std::string error;
    // A full checkpoint copies the log into the file and syncs it.
    if (!exec(m->db, "PRAGMA wal_checkpoint(FULL);", error)) say("SaveStore: save failed: " + error);
}

std::string SaveStore::default_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/citybus";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/citybus";
    return ".citybus";
}

}  // namespace citybus
