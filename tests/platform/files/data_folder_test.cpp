#include "platform/files/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "../test_media.h"
#include "../web/real_time.h"
#include "platform/engine.h"

namespace citybus::testing {
namespace {

std::span<const uint8_t> as_bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(DataFolder, IsTheSaveStoresFolder) {
    Engine engine;
    EXPECT_EQ(data_folder(), "");  // a store in memory has no folder
    EXPECT_EQ(data_folder_path("video.mp4"), "");
    TempDir dir;
    auto store = std::make_unique<SaveStore>();
    ASSERT_TRUE(store->open(dir.file("save.db")));
    engine.set_save_store(std::move(store));
    EXPECT_EQ(data_folder(), dir.path());
    EXPECT_EQ(data_folder_path("video.mp4"), dir.file("video.mp4"));

    // Names that would reach outside the folder give no path at all.
    for (const std::string& bad :
         std::vector<std::string>{"../video.mp4", "..", ".", "/etc/passwd", "a/b.mp4", "a\\b.mp4", "",
                                  std::string("v\0.mp4", 6), "v\n.mp4", std::string(256, 'a')}) {
        EXPECT_EQ(data_folder_path(bad), "") << bad;
        EXPECT_FALSE(plain_file_name(bad)) << bad;
    }
    EXPECT_TRUE(engine.log().contains("Files: refused the file name '../video.mp4'"));
    EXPECT_TRUE(plain_file_name("..video.mp4"));  // dots inside a name are harmless
}

TEST(DataFolder, WholeFilesAreWrittenAndReplacedOrNotAtAll) {
    Engine engine;
    TempDir dir;
    std::string path = dir.file("video.mp4");
    EXPECT_FALSE(file_exists(path));
    ASSERT_TRUE(write_whole_file(path, as_bytes("first version")));
    EXPECT_TRUE(file_exists(path));
    ASSERT_TRUE(write_whole_file(path, as_bytes("new")));
    EXPECT_EQ(read_file(path), "new");
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    EXPECT_FALSE(file_exists(dir.path()));  // a folder is not a file
    EXPECT_FALSE(file_exists(""));

    std::string nowhere = dir.file("no/such/folder/video.mp4");
    EXPECT_FALSE(write_whole_file(nowhere, as_bytes("x")));
    EXPECT_TRUE(engine.log().contains("Files: cannot write " + nowhere));
    EXPECT_FALSE(write_whole_file("", as_bytes("x")));
    EXPECT_TRUE(engine.log().contains("no data folder"));
    EXPECT_EQ(read_file(path), "new");  // the file already there is untouched by the failures
}

}  // namespace
}  // namespace citybus::testing
