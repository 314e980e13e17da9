/*
 * Holds the clip registry, a map from name to clip that the static functions of AudioClip share.
 */
#include "platform/audio/audio_clip.h"

#include <cmath>
#include <map>

#include "platform/log.h"

namespace citybus {

namespace {
// Built on first use; std::less<> lets find() search by string_view without making a string.
std::map<std::string, AudioClip, std::less<>>& clips() {
    static std::map<std::string, AudioClip, std::less<>> c;
    return c;
}
}  // namespace

bool AudioClip::add(std::string name, float duration, bool loop) {
    if (name.empty() || !std::isfinite(duration) || duration < 0) {
        log_line("AudioClip: refused clip '" + name + "' of length " + std::to_string(duration));
        return false;
    }
    // Replacing a clip overwrites it in place, so pointers from find() stay valid and show the new
    // values until remove_all().
    AudioClip& c = clips()[name];
    c.name = std::move(name);
    c.duration = duration;
    c.loop = loop;
    return true;
}

const AudioClip* AudioClip::find(std::string_view name) {
    auto it = clips().find(name);
    return it == clips().end() ? nullptr : &it->second;
}

std::vector<const AudioClip*> AudioClip::all() {
    std::vector<const AudioClip*> out;
    for (auto& [n, c] : clips()) out.push_back(&c);
    return out;
}

void AudioClip::remove_all() { clips().clear(); }

}  // namespace citybus
