#pragma once
// Reading the promotion list file: its lines and values as the file's writers mean them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace citybus::promotion {

// The pieces between line feeds, empty ones kept ("a\n" gives "a" and "").
std::vector<std::string_view> split_lines(std::string_view text);
// Without leading and trailing white space: ASCII blanks and the Unicode spaces (no-break, the
// typographic spaces, the ideographic space) a text editor may leave.
std::string_view trim(std::string_view text);
// A signed decimal 32-bit number, white space around it allowed ("+5", " -3 "); nothing for anything
// else or a number out of range.
std::optional<int32_t> parse_int32(std::string_view text);

}  // namespace citybus::promotion
