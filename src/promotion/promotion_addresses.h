#pragma once
// Where the game looks for the list of the maker's titles to promote, in the order it tries them:
// the maker's web host, the same file on a file-hosting service's direct-download link, and the web
// host again. These are the only copies of the addresses; the startup scene puts them into
// AppDataManager.txtURLs, which tests point at a server of their own.
//
// Placeholders until the maker's real addresses go in: they sit under the reserved ".example" name,
// which never resolves, so a build with them fetches nothing on any machine.

namespace citybus::promotion {

inline constexpr const char* kListAddress = "https://www.citybus.example/apps/apps.txt";
inline constexpr const char* kListFallbackAddress = "https://files.citybus.example/download/apps.txt?dl=1";

}  // namespace citybus::promotion
