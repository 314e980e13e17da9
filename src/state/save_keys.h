/*
 * Names the entries of the save store: fixed names as constants, and numbered families as
 * functions that put the number between a prefix and a suffix. The strings are what existing saves
 * are stored under, so changing one leaves the value saved under the old name unread.
 */
#pragma once
// Every key the game keeps in the save store, in one place.

#include <string>

namespace citybus::keys {

inline constexpr const char* money = "money";
// 0 until the first-run grant has been made, then 1.
inline constexpr const char* startpara = "startpara";
inline constexpr const char* carpref = "carpref";
inline constexpr const char* wheelpref = "wheelpref";
inline constexpr const char* spoilerpref = "spoilerpref";
inline constexpr const char* girlbuy = "girlbuy";
inline constexpr const char* girlactive = "girlactive";
inline constexpr const char* plaka = "plaka";
// Name of the scene to load; it must be written before SceneLoadManagers::Levelsec is called.
inline constexpr const char* clicklevel = "clicklevel";
// Number of the level to play: 0 and 1 both mean level 1, and a number above 20 names none.
inline constexpr const char* openlevels = "openlevels";
inline constexpr const char* moregame = "moregame";
inline constexpr const char* rateus = "rateus";
inline constexpr const char* rateok = "rateok";
inline constexpr const char* moregameok = "moregameok";
inline constexpr const char* instapara = "instapara";
inline constexpr const char* youtubepara = "youtubepara";
inline constexpr const char* tiktokpara = "tiktokpara";
inline constexpr const char* telegrampara = "telegrampara";
inline constexpr const char* videoURL = "videoURL";
inline constexpr const char* videoCounter = "videoCounter";

// "car1buy".."car4buy", "wheel1buy".."wheel9buy", "spoiler1buy".."spoiler5buy".
inline std::string carbuy(int n) { return "car" + std::to_string(n) + "buy"; }
// The number is not checked against the range above, so callers must keep within it.
inline std::string wheelbuy(int n) { return "wheel" + std::to_string(n) + "buy"; }
inline std::string spoilerbuy(int n) { return "spoiler" + std::to_string(n) + "buy"; }
// "level2ok".."level21ok": the flag numbered n unlocks level n and marks level n-1 completed.
inline std::string levelok(int n) { return "level" + std::to_string(n) + "ok"; }

}  // namespace citybus::keys
