/*
 * Holds the scene names that register_scenes pairs with their builders.
 */
#pragma once

namespace citybus {

inline constexpr const char* kStartupScene = "Startup";
inline constexpr const char* kGarageScene = "Garage";
inline constexpr const char* kGamePlayScene = "GamePlay";

}  // namespace citybus
