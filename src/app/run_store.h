#pragma once
// The save store of one run of the game, in its data folder (--data-dir, else the user's data folder).
// Both front ends start through here, so the headless runner and the window treat a folder alike.

#include <memory>
#include <string>

#include "platform/save_store.h"

namespace citybus {

struct RunStore {
    std::unique_ptr<SaveStore> store;
    // Why nothing this run does would be saved, for the player; empty when the store has its file.
    std::string problem;
};

// Opens DIR/save.db; `data_dir` empty means SaveStore::default_dir(). Logs what it finds.
RunStore open_run_store(const std::string& data_dir);

}  // namespace citybus
