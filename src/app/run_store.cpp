/*
 * Locks the data folder before opening the save file in it, and reports through `problem` and
 * `in_use` when either step fails.
 */
#include "app/run_store.h"

namespace citybus {

RunStore open_run_store(const std::string& data_dir) {
    RunStore run;
    const std::string dir = data_dir.empty() ? SaveStore::default_dir() : data_dir;
    run.store = std::make_unique<SaveStore>();
    auto lock = std::make_unique<FolderLock>();
    switch (lock->take(dir)) {
        case FolderLock::Result::InUse:
            run.in_use = true;
            run.problem = lock->why();
            return run;
        case FolderLock::Result::NotWritable:
            run.problem = lock->why();
            // The store object is still returned, so a caller may carry on without a file.
            run.store->stay_in_memory(run.problem);
            return run;
        case FolderLock::Result::Taken:
            break;
    }
    // The store takes over the lock before the file is opened.
    run.store->hold(std::move(lock));
    if (!run.store->open(dir + "/" + SaveStore::kFileName)) run.problem = run.store->problem();
    return run;
}

}  // namespace citybus
