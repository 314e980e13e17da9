/*
 * Splits text into lines, trims white space in UTF-8 and reads decimal integers. The views
 * returned point into the caller's buffer, which must outlive them. parse_int32 trims its input
 * itself, while split_lines leaves its pieces as they are, so the carriage return of a CRLF line
 * end stays until trim removes it.
 */
#include "promotion/promotion_text.h"

#include <array>
#include <charconv>

namespace citybus::promotion {

namespace {

// Length of the white-space character at the start (or, with `from_end`, the end) of `s`; 0 if none.
size_t space_at(std::string_view s, bool from_end) {
    if (s.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(from_end ? s.back() : s.front());
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    static constexpr std::array<std::string_view, 19> kUnicodeSpaces = {
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
        "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
        "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
        "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    // Whole sequences are compared and their full length returned, so trim removes a multi-byte
    // space as a unit: the ideographic space counts 3 bytes.
    for (std::string_view sp : kUnicodeSpaces)
        if (from_end ? s.ends_with(sp) : s.starts_with(sp)) return sp.size();
    return 0;
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (;;) {
        size_t lf = text.find('\n');
        lines.push_back(text.substr(0, lf));
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

std::string_view trim(std::string_view text) {
    while (size_t n = space_at(text, false)) text.remove_prefix(n);
    while (size_t n = space_at(text, true)) text.remove_suffix(n);
    return text;
}

std::optional<int32_t> parse_int32(std::string_view text) {
    text = trim(text);
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // from_chars takes a minus but no plus, hence the plus is removed by hand; without this
        // test "+-5" would read as -5.
        if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // "12a" stops at the letter and "2147483648" sets a range error; both give nothing.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace citybus::promotion
