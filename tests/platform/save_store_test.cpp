#include "platform/save_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
// GCC 12 warns, wrongly, that std::regex's own state machine may read an uninitialised std::function
// (-Wmaybe-uninitialized, in the optimised sanitizer build); quiet for that header alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include "faulty_disk.h"
#include "platform/engine.h"

namespace citybus::testing {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Makes a folder read-only for the test's run, for root too (there through the immutable flag).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const fs::path& dir) : m_dir(dir) {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        if (!can_write()) {
            m_ok = true;
            return;
        }
        m_immutable = set_immutable(true);
        m_ok = m_immutable && !can_write();
    }
    ~ReadOnlyFolder() {
        if (m_immutable) set_immutable(false);
        fs::permissions(m_dir, fs::perms::owner_all);
    }
    bool ok() const { return m_ok; }

private:
    bool can_write() const {
        fs::path probe = m_dir / "probe";
        int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
        if (fd < 0) return false;
        ::close(fd);
        fs::remove(probe);
        return true;
    }
    bool set_immutable(bool on) {
        int fd = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    fs::path m_dir;
    bool m_ok = false;
    bool m_immutable = false;
};

// Every test gets its own folder and an engine, so the store's log lines land in engine.log().
class SaveStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "citybus-save-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = (dir / SaveStore::kFileName).string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::vector<fs::path> moved_aside() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            if (n.rfind("save.db.corrupt-", 0) == 0 && n.find("-wal") == n.npos && n.find("-shm") == n.npos)
                out.push_back(e.path());
        }
        return out;
    }

    Engine engine;
    fs::path dir;
    std::string path;
};

TEST_F(SaveStoreTest, WritesThatReturnedSurviveSigkill) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The writer: a stream of increasing values, each reported only once its write has returned.
        close(pipe_fds[0]);
        SaveStore store;
        if (!store.open(path)) _exit(3);
        for (int32_t i = 1; i < 1'000'000; ++i) {
            store.set_int("money", i);
            store.set_string("plaka", "34 BUS " + std::to_string(i));
            store.set_int("w" + std::to_string(i), i);
            if (write(pipe_fds[1], &i, sizeof i) != sizeof i) _exit(4);
        }
        _exit(0);
    }
    close(pipe_fds[1]);
    std::vector<int32_t> reported;
    int32_t value;
    while (reported.size() < 400 && read(pipe_fds[0], &value, sizeof value) == sizeof value)
        reported.push_back(value);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    // Writes reported before the kill are still in the pipe.
    while (read(pipe_fds[0], &value, sizeof value) == sizeof value) reported.push_back(value);
    close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended before it was killed";
    ASSERT_GE(reported.size(), 400u);

    SaveStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_TRUE(moved_aside().empty());
    int32_t last = reported.back();
    EXPECT_GE(store.get_int("money"), last);
    std::string plate = store.get_string("plaka");
    ASSERT_EQ(plate.rfind("34 BUS ", 0), 0u) << plate;
    EXPECT_GE(std::stoi(plate.substr(7)), last);
    int missing = 0;
    for (int32_t i : reported)
        if (store.get_int("w" + std::to_string(i), -1) != i) ++missing;
    EXPECT_EQ(missing, 0) << "of " << reported.size() << " returned writes";
}

TEST_F(SaveStoreTest, ABadFileIsMovedAsideAndAFreshStoreStarts) {
    // A real store cut short, to stand for a save torn by a full disk.
    std::string truncated;
    {
        fs::path full = dir / "full.db";
        SaveStore good;
        ASSERT_TRUE(good.open(full.string()));
        for (int i = 0; i < 2000; ++i) good.set_string("key" + std::to_string(i), std::string(200, 'x'));
        good.save_now();
        std::string bytes = read_bytes(full);
        truncated = bytes.substr(0, bytes.size() / 3);
    }
    std::string garbage;
    for (int i = 0; i < 8192; ++i) garbage.push_back(static_cast<char>((i * 7919 + 13) & 0xff));

    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"garbage bytes", garbage},
        {"a truncated store", truncated},
        {"a text file", "money=5\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("save.db", 0) == 0) fs::remove(e.path());
        engine.log().clear();
        write_bytes(path, c.bytes);

        SaveStore store;
        EXPECT_TRUE(store.open(path));
        auto aside = moved_aside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(
            std::regex_match(aside[0].filename().string(), std::regex(R"(save\.db\.corrupt-\d{8}-\d{6})")))
            << aside[0];
        EXPECT_EQ(read_bytes(aside[0]), c.bytes);  // kept as it was, never deleted

        ASSERT_EQ(engine.log().written(), 1u);
        const std::string& line = engine.log().lines()[0].text;
        EXPECT_EQ(line.rfind("SaveStore: " + path + " could not be read (", 0), 0u) << line;
        EXPECT_NE(line.find("; moved aside to " + aside[0].string() + ", starting a fresh store"), line.npos)
            << line;

        EXPECT_FALSE(store.has_key("key1"));
        store.set_int("money", 250);
        SaveStore again;
        ASSERT_TRUE(again.open(path));
        EXPECT_EQ(again.get_int("money"), 250);
        EXPECT_EQ(moved_aside().size(), 1u);  // the fresh store opens cleanly
    }
}

// Runs SQL on a file with plain SQLite, as another program would have made it.
void make_database(const fs::path& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

TEST_F(SaveStoreTest, WhatIsNotASaveOfTheGameIsMovedAsideUntouched) {
    struct Case {
        const char* name;
        const char* sql;  // null: a folder stands at the store's name
        const char* reason;
    };
    const Case cases[] = {
        {"a prefs table with other columns", "CREATE TABLE prefs (name TEXT, value TEXT); INSERT INTO prefs VALUES ('a', 'b');",
         "its prefs table has the columns (name, value), not (key, kind, ival, sval)"},
        {"our columns without the key", "CREATE TABLE prefs (key TEXT, kind INTEGER, ival INTEGER, sval TEXT);",
         "its prefs table is not keyed by key"},
        {"a view named prefs", "CREATE TABLE t (x); CREATE VIEW prefs AS SELECT x FROM t;",
         "its prefs is a view, not a table"},
        {"an index named PREFS", "CREATE TABLE t (x); CREATE INDEX PREFS ON t (x);", "its prefs is an index, not a table"},
        {"another program's tables", "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);",
         "it holds other tables and no prefs table"},
        {"a folder", nullptr, "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        engine.log().clear();
        std::string before;
        if (c.sql) {
            make_database(path, c.sql);
            before = read_bytes(path);
            ASSERT_FALSE(before.empty());
        } else {
            fs::create_directory(path);
            write_bytes(fs::path(path) / "inside.txt", "kept");
        }

        SaveStore store;
        EXPECT_TRUE(store.open(path));
        EXPECT_EQ(store.problem(), "");
        auto aside = moved_aside();
        ASSERT_EQ(aside.size(), 1u);
        // As it was: not even switched to a write-ahead log before it was judged.
        if (c.sql)
            EXPECT_EQ(read_bytes(aside[0]), before);
        else
            EXPECT_EQ(read_bytes(aside[0] / "inside.txt"), "kept");
        ASSERT_EQ(engine.log().lines().size(), 1u);
        EXPECT_EQ(engine.log().lines()[0].text, "SaveStore: " + path + " is not a save of this game (" + c.reason +
                                                    "); moved aside to " + aside[0].string() +
                                                    ", starting a fresh store");

        store.set_int("money", 75);
        SaveStore again;
        ASSERT_TRUE(again.open(path));
        EXPECT_EQ(again.get_int("money"), 75);
        EXPECT_EQ(moved_aside().size(), 1u);
    }
}

TEST_F(SaveStoreTest, OlderSavesOfOursOpenAsTheyAre) {
    // Made before the store used a write-ahead log, and with a table of some later use beside it.
    make_database(path,
                  "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, sval TEXT)"
                  " WITHOUT ROWID;"
                  "INSERT INTO prefs VALUES ('money', 0, 4200, NULL), ('plaka', 1, NULL, '34 OLD 34');"
                  "CREATE TABLE extra (x); INSERT INTO extra VALUES (1);");
    SaveStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_TRUE(moved_aside().empty());
    EXPECT_TRUE(engine.log().lines().empty());
    EXPECT_EQ(store.get_int("money"), 4200);
    EXPECT_EQ(store.get_string("plaka"), "34 OLD 34");
    store.set_int("money", 4300);
    SaveStore again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.get_int("money"), 4300);
}

// Sets environment variables for one scope and puts the old values back.
class Environment {
public:
    void set(const char* name, const char* value) {
        if (!m_old.count(name)) {
            const char* old = std::getenv(name);
            m_old[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        for (auto& [name, value] : m_old) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> m_old;
};

TEST_F(SaveStoreTest, TheDataFolderFollowsTheXdgRules) {
    const passwd* pw = getpwuid(getuid());
    ASSERT_TRUE(pw && pw->pw_dir && pw->pw_dir[0] == '/');
    const std::string account = std::string(pw->pw_dir) + "/.local/share/citybus";
    struct Case {
        const char* xdg;
        const char* home;
        std::string dir;
        std::string says;  // the one log line, or empty
    };
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/citybus", ""},
        {"", "/home/p", "/home/p/.local/share/citybus", ""},
        {nullptr, "/home/p", "/home/p/.local/share/citybus", ""},
        {"rel/data", "/home/p", "/home/p/.local/share/citybus",
         "SaveStore: XDG_DATA_HOME (rel/data) is not an absolute path; ignored"},
        {nullptr, nullptr, account,
         "SaveStore: HOME is not set; the store goes in " + account + ", under the user's home folder"},
        {nullptr, "here", account,
         "SaveStore: HOME (here) is not an absolute path; the store goes in " + account +
             ", under the user's home folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        Environment env;
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        engine.log().clear();
        EXPECT_EQ(SaveStore::default_dir(), c.dir);
        if (c.says.empty()) {
            EXPECT_TRUE(engine.log().lines().empty());
        } else {
            ASSERT_EQ(engine.log().lines().size(), 1u);
            EXPECT_EQ(engine.log().lines()[0].text, c.says);
        }
    }
}

TEST_F(SaveStoreTest, ReadsOfMissingKeysAndOfTheWrongKindGiveTheDefault) {
    SaveStore store;
    ASSERT_TRUE(store.open(path));
    store.set_int("money", 1200);
    store.set_string("plaka", "34 AB 123");
    store.set_int("carpref", 2);
    store.set_string("carpref", "red");  // a key takes the kind of its last write

    auto check = [](const SaveStore& s) {
        EXPECT_EQ(s.get_int("nothing"), 0);
        EXPECT_EQ(s.get_int("nothing", 7), 7);
        EXPECT_EQ(s.get_string("nothing"), "");
        EXPECT_EQ(s.get_string("nothing", "fallback"), "fallback");
        EXPECT_FALSE(s.has_key("nothing"));
        EXPECT_EQ(s.get_int("plaka", -1), -1);
        EXPECT_EQ(s.get_int("plaka"), 0);
        EXPECT_EQ(s.get_string("money", "none"), "none");
        EXPECT_EQ(s.get_int("money"), 1200);
        EXPECT_EQ(s.get_string("plaka"), "34 AB 123");
        EXPECT_EQ(s.get_int("carpref", -1), -1);
        EXPECT_EQ(s.get_string("carpref"), "red");
        EXPECT_TRUE(s.has_key("plaka"));
    };
    check(store);
    SaveStore reopened;
    ASSERT_TRUE(reopened.open(path));
    check(reopened);
}

TEST_F(SaveStoreTest, ValuesSurviveCloseAndReopenUnderCaseSensitiveKeys) {
    const std::string nul_inside("34\0AB", 5);
    {
        SaveStore store;
        ASSERT_TRUE(store.open(path));
        store.set_int("money", 1);
        store.set_int("Money", 2);
        store.set_int("MONEY", 3);
        store.set_int("low", INT_MIN);
        store.set_int("high", INT_MAX);
        store.set_int("zero", 0);
        store.set_string("empty", "");
        store.set_string("plaka", "İSTANBUL ÇĞŞ 34");
        store.set_string("nul", nul_inside);
        store.set_string(std::string("k\0ey", 4), "odd key");
        store.set_int("money", 10);  // the last write wins
    }
    SaveStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(store.get_int("money"), 10);
    EXPECT_EQ(store.get_int("Money"), 2);
    EXPECT_EQ(store.get_int("MONEY"), 3);
    EXPECT_FALSE(store.has_key("mOney"));
    EXPECT_EQ(store.get_int("low"), INT_MIN);
    EXPECT_EQ(store.get_int("high"), INT_MAX);
    EXPECT_TRUE(store.has_key("zero"));
    EXPECT_EQ(store.get_int("zero", 5), 0);
    EXPECT_TRUE(store.has_key("empty"));
    EXPECT_EQ(store.get_string("empty", "x"), "");
    EXPECT_EQ(store.get_string("plaka"), "İSTANBUL ÇĞŞ 34");
    EXPECT_EQ(store.get_string("nul"), nul_inside);
    EXPECT_EQ(store.get_string(std::string("k\0ey", 4)), "odd key");
    EXPECT_FALSE(store.has_key("k"));
}

// Numbers put into the file by something else (an older build, a hand edit) may not fit 32 bits.
TEST_F(SaveStoreTest, StoredNumbersOutside32BitsStopAtTheNearestEnd) {
    {
        SaveStore store;
        ASSERT_TRUE(store.open(path));
        store.set_int("seed", 1);
    }
    struct Case {
        const char* key;
        const char* stored;  // an SQL literal
        int read;
    } cases[] = {
        {"big", "9999999999", INT_MAX},
        {"small", "-9999999999", INT_MIN},
        {"just_over", "2147483648", INT_MAX},
        {"just_under", "-2147483649", INT_MIN},
        {"top", "2147483647", INT_MAX},
        {"bottom", "-2147483648", INT_MIN},
        {"huge_real", "1e30", INT_MAX},
        {"plain", "1410065407", 1410065407},
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (const Case& c : cases) {
        std::string sql = std::string("INSERT INTO prefs (key, kind, ival) VALUES ('") + c.key + "', 0, " +
                          c.stored + ")";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    sqlite3_close(db);

    SaveStore store;
    ASSERT_TRUE(store.open(path));
    for (const Case& c : cases) EXPECT_EQ(store.get_int(c.key), c.read) << c.key << " stored as " << c.stored;
}

int lines_with(const Log& log, const std::string& part) {
    int n = 0;
    for (const auto& line : log.lines()) n += line.text.find(part) != std::string::npos;
    return n;
}

TEST_F(SaveStoreTest, WritesTheDiskRefusesAreKeptAndWrittenAgain) {
    struct Case {
        const char* name;
        int error;
        const char* says;
        const char* retry;  // what writes them once the disk takes writes again
    };
    const Case cases[] = {
        {"a full disk", SQLITE_FULL, "database or disk is full", "the next write"},
        {"an I/O error", SQLITE_IOERR_WRITE, "disk I/O error", "the next frame"},
        {"a full disk", SQLITE_FULL, "database or disk is full", "save now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", written again by " + c.retry);
        for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        engine.log().clear();
        FaultyDisk disk;
        {
            auto owned = std::make_unique<SaveStore>();
            SaveStore& store = *owned;
            engine.set_save_store(std::move(owned));
            ASSERT_TRUE(store.open(path));
            store.set_int("money", 10);
            ASSERT_EQ(store.unsaved_count(), 0u);

            disk.fail_writes(c.error);
            store.set_int("money", 20);
            store.set_string("plaka", "34 FULL 34");
            EXPECT_EQ(store.get_int("money"), 20);  // the game goes on with what it wrote
            EXPECT_EQ(store.unsaved_count(), 2u);
            EXPECT_EQ(store.problem(), "writing to " + path + " fails (" + c.says + ")");
            // Tried again each frame and by a save, and said once, not every time.
            for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60);
            store.save_now();
            EXPECT_EQ(store.unsaved_count(), 2u);
            EXPECT_GE(FaultyDisk::refused(), 5);
            EXPECT_EQ(lines_with(engine.log(), "SaveStore: write failed: "), 1);
            EXPECT_EQ(lines_with(engine.log(), "SaveStore: write failed: " + std::string(c.says) +
                                                   "; 1 value is kept and written again"),
                      1);
            {
                SaveStore on_disk;
                ASSERT_TRUE(on_disk.open(path));
                EXPECT_EQ(on_disk.get_int("money"), 10);
                EXPECT_FALSE(on_disk.has_key("plaka"));
            }

            disk.heal();
            if (std::string(c.retry) == "the next write")
                store.set_int("level2ok", 1);
            else if (std::string(c.retry) == "the next frame")
                engine.frame(1.0 / 60);
            else
                store.save_now();
            EXPECT_EQ(store.unsaved_count(), 0u);
            EXPECT_EQ(store.problem(), "");
            EXPECT_EQ(lines_with(engine.log(), "SaveStore: the values kept back are written now"), 1);
            engine.set_save_store(std::make_unique<SaveStore>());
        }
        SaveStore again;
        ASSERT_TRUE(again.open(path));
        EXPECT_EQ(again.get_int("money"), 20);
        EXPECT_EQ(again.get_string("plaka"), "34 FULL 34");
    }
}

TEST_F(SaveStoreTest, SaveNowPutsEveryValueIntoTheMainFile) {
    SaveStore store;
    ASSERT_TRUE(store.open(path));
    for (int i = 0; i < 50; ++i) store.set_int("level" + std::to_string(i) + "ok", 1);
    store.set_string("plaka", "06 CB 06");
    store.save_now();
    // Only the main file, without its write-ahead log: what a copy to another device would carry.
    fs::path copy = dir / "copy.db";
    fs::copy_file(path, copy);
    ASSERT_FALSE(fs::exists(copy.string() + "-wal"));
    SaveStore from_copy;
    ASSERT_TRUE(from_copy.open(copy.string()));
    EXPECT_EQ(from_copy.get_int("level49ok"), 1);
    EXPECT_EQ(from_copy.get_string("plaka"), "06 CB 06");
    EXPECT_TRUE(engine.log().lines().empty());
}

TEST_F(SaveStoreTest, AStoreThatCannotBeWrittenStaysInMemory) {
    // A plain file where the folder should be: no folder and no store can be made there, even as root.
    write_bytes(dir / "blocker", "not a folder");
    std::string bad = (dir / "blocker" / SaveStore::kFileName).string();
    SaveStore store;
    EXPECT_FALSE(store.open(bad));
    store.set_int("money", 40);
    store.set_string("plaka", "35 IZ 35");
    store.save_now();
    EXPECT_EQ(store.get_int("money"), 40);
    EXPECT_EQ(store.get_string("plaka"), "35 IZ 35");
    EXPECT_EQ(read_bytes(dir / "blocker"), "not a folder");
    ASSERT_EQ(engine.log().written(), 1u);
    const std::string& line = engine.log().lines()[0].text;
    EXPECT_EQ(line.rfind("SaveStore: cannot create " + bad + " (", 0), 0u) << line;
    EXPECT_NE(line.find("); values stay in memory for this run"), line.npos) << line;
}

TEST_F(SaveStoreTest, AReadOnlyFolderKeepsTheSaveAndRunsInMemory) {
    fs::path folder = dir / "ro";
    fs::create_directory(folder);
    std::string saved = (folder / SaveStore::kFileName).string();
    {
        SaveStore store;
        ASSERT_TRUE(store.open(saved));
        store.set_int("money", 99);
    }
    std::string before = read_bytes(saved);
    {
        ReadOnlyFolder read_only(folder);
        if (!read_only.ok()) GTEST_SKIP() << "cannot make a read-only folder here";
        SaveStore store;
        EXPECT_FALSE(store.open(saved));
        store.set_int("money", 5);
        EXPECT_EQ(store.get_int("money"), 5);
        ASSERT_EQ(engine.log().written(), 1u);
        const std::string& line = engine.log().lines()[0].text;
        // Not damaged, only unreadable here: it is not moved aside.
        EXPECT_EQ(line.rfind("SaveStore: " + saved + " could not be opened (", 0), 0u) << line;
        EXPECT_NE(line.find("); values stay in memory for this run"), line.npos) << line;
    }
    EXPECT_EQ(read_bytes(saved), before);
    SaveStore again;
    ASSERT_TRUE(again.open(saved));
    EXPECT_EQ(again.get_int("money"), 99);
}

}  // namespace
}  // namespace citybus::testing
