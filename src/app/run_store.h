#pragma once
// The save store of one run of the game, in its data folder (--data-dir, else the user's data folder).
// Both front ends start through here, so the headless runner and the window treat a folder alike.

#include <memory>
#include <string>

#include "platform/files/folder_lock.h"
#include "platform/save_store.h"

namespace citybus {

struct RunStore {
    // Another copy of the game has the folder: `store` is left unopened and nothing is touched.
    bool in_use = false;
    std::unique_ptr<SaveStore> store;  // holds the folder's lock until it is closed
    // Why nothing this run does would be saved, for the player; empty when the store has its file.
    std::string problem;
};

// Takes the folder DIR, then opens DIR/save.db; `data_dir` empty means SaveStore::default_dir().
RunStore open_run_store(const std::string& data_dir);

}  // namespace citybus
