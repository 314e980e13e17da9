/*
 * Plays the chosen station by handing its address to a RadioTuner and joining that tuner's stream
 * to a named clip on the speaker. Enabling and nextStation only raise want; the next Update calls
 * tune, starts the speaker at the first sound, then follows the tuner's state into onAir and the
 * searching object. A tuner that is given up moves to a stopping list and stays there until its
 * worker has finished, so changing stations doesn't hold up the frame.
 */
#include "platform/kits/radio/radio_player.h"

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_stream.h"
#include "platform/kits/radio/radio_tuner.h"
#include "platform/log.h"

namespace citybus {

CITYBUS_COMPONENT(RadioPlayer);

void RadioPlayer::describe(Describe<RadioPlayer>& d) {
    d.field("stations", &RadioPlayer::stations)
        .field("stationFolder", &RadioPlayer::stationFolder)
        .field("station", &RadioPlayer::station)
        .field("speaker", &RadioPlayer::speaker)
        .field("searching", &RadioPlayer::searching)
        .field("timeout", &RadioPlayer::timeout)
        .field("onAir", &RadioPlayer::onAir)
        .op("nextStation", &RadioPlayer::nextStation);
}

RadioPlayer::Tuning::Tuning() = default;
// Starts empty whatever the source holds: the tuners are unique_ptrs, and a copied player has to
// tune in for itself.
RadioPlayer::Tuning::Tuning(const Tuning&) {}
RadioPlayer::Tuning::~Tuning() = default;

std::string RadioPlayer::stream_clip() const {
    // Index 12 with generation 3 gives "radio-stream-12-3", so two players with different ids
    // don't share a clip name.
    return "radio-stream-" + std::to_string(id().index) + "-" + std::to_string(id().generation);
}

AudioSource* RadioPlayer::output() const {
    if (AudioSource* s = speaker.get()) return s;
    return get_component<AudioSource>();
}

void RadioPlayer::set_searching(bool on) {
    if (SceneObject* s = searching.get()) s->set_active(on);
}

// The flag goes by station index and covers failing and going off the air alike; Update meets an
// ended station frame after frame, and this keeps it to one line.
void RadioPlayer::say_once(int index, const std::string& what) {
    auto& said = m_tuning.said;
    if (said.size() < stations.size()) said.resize(stations.size(), false);
    if (index < 0 || static_cast<size_t>(index) >= said.size() || said[index]) return;
    said[index] = true;
    log_line("Radio: station " + std::to_string(index + 1) + " (" + stations[index] + ") " + what);
}

// Tuning starts at the next frame, so a radio switched on and off again in one frame (a scene that
// switches its radio off as it starts) never reaches for the network.
void RadioPlayer::OnEnable() {
    m_tuning.want = true;
    onAir = false;
    set_searching(true);
}

void RadioPlayer::OnDisable() {
    m_tuning.want = false;
    stop_tuning();
    set_searching(false);
}

void RadioPlayer::OnDestroy() {
    stop_tuning();
    m_tuning.stopping.clear();  // joins: each was told to stop and lets go promptly
}

void RadioPlayer::stop_tuning() {
    if (m_tuning.current) {
        m_tuning.current->request_stop();
        m_tuning.stopping.push_back(std::move(m_tuning.current));
    }
    AudioStream::detach(stream_clip());
    // A speaker that has meanwhile been given another clip is left playing.
    if (AudioSource* s = output(); s && s->clip == stream_clip()) s->stop();
    onAir = false;
    m_tuning.speaking = false;
}

void RadioPlayer::tune() {
    m_tuning.want = false;
    // The old tuner has to go first: both use the same clip name, and a detach after the attach
    // would take the new stream away.
    stop_tuning();
    if (stations.empty()) {
        if (!m_tuning.said_no_stations) log_line("Radio: no stations to play");
        m_tuning.said_no_stations = true;
        return;
    }
    station = std::clamp(station, 0, static_cast<int>(stations.size()) - 1);
    m_tuning.current = std::make_unique<RadioTuner>(stations[station], stationFolder, timeout);
    AudioStream::attach(stream_clip(), m_tuning.current->stream());
}

void RadioPlayer::nextStation() {
    if (stations.empty()) return;
    // With three stations, 1 goes to 2 and 2 goes back to 0; a stored 7 is first clamped to 2, so
    // it also goes to 0.
    station = (std::clamp(station, 0, static_cast<int>(stations.size()) - 1) + 1) %
              static_cast<int>(stations.size());
    if (live()) m_tuning.want = true;
}

void RadioPlayer::Update() {
    // Workers told to stop go once they have let go.
    std::erase_if(m_tuning.stopping, [](const std::unique_ptr<RadioTuner>& t) { return t->finished(); });
    if (m_tuning.want) tune();
    RadioTuner* t = m_tuning.current.get();
    if (!t) {
        set_searching(true);
        return;
    }
    // The speaker starts with the first sound, even of a station that has ended since.
    if (t->sounded() && !m_tuning.speaking) {
        m_tuning.speaking = true;
        if (AudioSource* s = output()) {
            AudioClip::add(stream_clip(), 0, true);
            s->clip = stream_clip();
            s->loop = true;
            s->play();
        }
    }
    switch (t->state()) {
        case RadioTuner::State::Tuning:
            break;
        case RadioTuner::State::Playing:
            onAir = true;
            break;
        case RadioTuner::State::Failed:
            say_once(station, "can't be played: " + t->failure() + "; the radio stays silent");
            // Leaves no current tuner, so nothing is tried again until want is raised.
            stop_tuning();
            break;
        case RadioTuner::State::Ended:
            // What it sent before it ended still plays out of the stream.
            if (std::string why = t->failure(); !why.empty())
                say_once(station, "went off the air: " + why);
            else
                say_once(station, "went off the air");
            onAir = false;
            break;
    }
    set_searching(!onAir);
}

}  // namespace citybus
