#pragma once
// The maker's pages the garage links to. Example addresses until the studio has its own.

namespace citybus::links {

inline constexpr const char* instagram = "https://instagram.example.com/citybus";
inline constexpr const char* youtube = "https://youtube.example.com/@citybus";
inline constexpr const char* tiktok = "https://tiktok.example.com/@citybus";
inline constexpr const char* telegram = "https://telegram.example.com/citybus";
inline constexpr const char* website = "https://citybus.example.com";
// The studio's developer page in the app store.
inline constexpr const char* developer = "https://store.example.com/developer/citybus-studio";

}  // namespace citybus::links
