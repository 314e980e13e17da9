/*
 * Checks that a data folder has one holder at a time: between two locks in one process, through a
 * SaveStore that owns the lock, and between two processes. Each test takes the folder, sees a
 * second take() refused, ends the first holder in a different way and takes the folder again. The
 * last test covers a folder that cannot be created.
 */
#include "platform/files/folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "../web/real_time.h"
#include "platform/save_store.h"

namespace citybus::testing {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FolderLock, OneCopyAtATimeHasTheFolder) {
    TempDir dir;
    const std::string folder = dir.file("data");
    FolderLock first;
    ASSERT_EQ(first.take(folder), FolderLock::Result::Taken) << first.why();
    // The lock file carries the holder's process id and a newline, the same number that why()
    // reports to a copy that is refused.
    EXPECT_EQ(read_text(fs::path(folder) / FolderLock::kFileName), std::to_string(getpid()) + "\n");

    // The lock must also hold within one process, so the process named in the message is this one.
    FolderLock second;
    EXPECT_EQ(second.take(folder), FolderLock::Result::InUse);
    EXPECT_EQ(second.why(),
              "the data folder " + folder + " is in use by another copy of the game (process " +
                  std::to_string(getpid()) + ")");
    EXPECT_FALSE(second.held());

    first.release();
    // A refused take() leaves the object usable, so the same lock can simply try again.
    EXPECT_EQ(second.take(folder), FolderLock::Result::Taken);
}

TEST(FolderLock, TheStoreLetsGoOnlyOnceItsFileIsClosed) {
    TempDir dir;
    const std::string folder = dir.file("data");
    auto lock = std::make_unique<FolderLock>();
    ASSERT_EQ(lock->take(folder), FolderLock::Result::Taken);
    auto store = std::make_unique<SaveStore>();
    // The store owns the lock from here on, so only the end of the store can let go of the folder.
    store->hold(std::move(lock));
    ASSERT_TRUE(store->open(folder + "/save.db"));
    store->set_int("money", 5);

    FolderLock next;
    EXPECT_EQ(next.take(folder), FolderLock::Result::InUse);
    store.reset();
    EXPECT_EQ(next.take(folder), FolderLock::Result::Taken);
}

TEST(FolderLock, ACopyThatDiesLetsGoOfTheFolder) {
    TempDir dir;
    const std::string folder = dir.file("data");
    // The child reports through this pipe once its take() has returned, so the parent cannot try
    // the folder too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock lock;
        char taken = lock.take(folder) == FolderLock::Result::Taken ? 'y' : 'n';
        // _exit leaves without running the destructors and exit handlers that the child inherited
        // from the test process.
        if (write(ready[1], &taken, 1) != 1) _exit(3);
        pause();  // holds the folder until it is killed
        _exit(0);
    }
    // With the parent's write end closed, read() returns 0 if the child dies before reporting,
    // instead of waiting forever.
    close(ready[1]);
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    close(ready[0]);
    ASSERT_EQ(taken, 'y');

    FolderLock here;
    EXPECT_EQ(here.take(folder), FolderLock::Result::InUse);
    EXPECT_NE(here.why().find("(process " + std::to_string(child) + ")"), std::string::npos) << here.why();

    // SIGKILL gives the child no chance to run a destructor, so the release has to come from the
    // end of the process itself. waitpid makes sure that end has come before the folder is tried
    // again.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(here.take(folder), FolderLock::Result::Taken) << here.why();
}

TEST(FolderLock, AFolderThatCannotBeMadeIsSaidSo) {
    TempDir dir;
    // The temporary stream closes at the end of the statement and leaves a regular file, under
    // which no folder can be made.
    std::ofstream(dir.file("blocker")) << "a file";
    const std::string folder = dir.file("blocker") + "/data";
    FolderLock lock;
    EXPECT_EQ(lock.take(folder), FolderLock::Result::NotWritable);
    // rfind with position 0 tests for a prefix; the reason inside the brackets is left open.
    EXPECT_EQ(lock.why().rfind("the data folder " + folder + " cannot be made (", 0), 0u) << lock.why();
    EXPECT_FALSE(lock.held());
}

}  // namespace
}  // namespace citybus::testing
