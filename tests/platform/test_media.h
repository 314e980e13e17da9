#pragma once
// Small pictures and films made by the tests themselves: PNG and WebP icons in one colour, and short
// mp4 clips whose frames change colour half-way through.

#include <cstdint>
#include <string>
#include <vector>

namespace citybus::testing {

struct Rgba {
    uint8_t r, g, b, a;
};

std::string make_png(int width, int height, Rgba colour);
std::string make_webp(int width, int height, Rgba colour);

struct ClipShape {
    int width = 64;
    int height = 48;
    int frames = 10;
    int fps = 10;
    bool faststart = false;  // the index at the front, so a cut-off copy still starts
};
// An mp4 (MPEG-4 video, no sound): the first half of the frames red, the rest blue. Written to `path`;
// returns the file's bytes (empty when FFmpeg could not make it).
std::string make_clip(const std::string& path, const ClipShape& shape = {});

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace citybus::testing
