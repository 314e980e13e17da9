#pragma once
// Files in the app's data folder: the folder that holds the save store (the user's data folder, or
// --data-dir), and whole files written into it or tested for.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace citybus {

// The folder of the running engine's save store file; empty while the store lives only in memory.
std::string data_folder();
// `file_name` inside the data folder; empty when there is no data folder, or (with a log line) when
// the name is not one plain file name: a separator, "." or "..", a control character or an over-long
// name could reach outside the folder, so it is refused, whoever chose the name.
std::string data_folder_path(std::string_view file_name);
// Whether `file_name` is one plain file name that stays inside its folder.
bool plain_file_name(std::string_view file_name);

// Whether `path` names an existing regular file.
bool file_exists(const std::string& path);
// Writes `bytes` as the whole file at `path`, replacing an older one. The bytes go to a side file
// first and take the name only once they are all on disk, so a crash or a full disk never leaves a
// half-written file under the name. False, with a log line, when it cannot be written.
bool write_whole_file(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace citybus
