/*
 * Copies the fixed table of game clips into the clip registry.
 */
#include "platform/audio/clip_names.h"

#include "platform/audio/audio_clip.h"

namespace citybus {

void register_game_clips() {
    for (const GameClip& c : kGameClips) AudioClip::add(c.name, c.duration, c.loop);
}

}  // namespace citybus
