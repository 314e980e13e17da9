#pragma once
// The maker's pages, opened in the system browser from the garage's social buttons.

namespace citybus::maker_links {

inline constexpr const char* website = "https://www.example.com/citybus";
inline constexpr const char* instagram = "https://www.example.com/citybus/instagram";
inline constexpr const char* youtube = "https://www.example.com/citybus/youtube";
inline constexpr const char* tiktok = "https://www.example.com/citybus/tiktok";
inline constexpr const char* telegram = "https://www.example.com/citybus/telegram";

}  // namespace citybus::maker_links
