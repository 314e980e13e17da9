#pragma once
// The game's sounds made from numbers at start-up: engine, horn, doors, chime, ambience, tyres,
// retarder, radio tune, engine stop, till and passenger voices. Nothing is read from a file.

#include <cstdint>
#include <string_view>
#include <vector>

namespace citybus {

inline constexpr int kClipSampleRate = 22050;

// Mono 16-bit samples of the named clip, `duration` seconds long (rounded to whole samples). A clip
// the game loops (clip_names.h) ends where it begins, so it repeats without a click. Empty for a
// name with no recipe or a length that is not positive. The same name always gives the same samples.
std::vector<int16_t> synthesise_clip(std::string_view name, float duration,
                                     int sample_rate = kClipSampleRate);

// Whether there is a recipe for the name.
bool has_clip_recipe(std::string_view name);

}  // namespace citybus
