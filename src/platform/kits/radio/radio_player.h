#pragma once
// The internet-radio player: plays its station while its object is on. Stations are stream
// addresses: http or https, or a file of `stationFolder` (the station list's own folder; nothing else
// of the machine is ever opened). The stream is fetched and decoded on a worker thread
// (RadioTuner) and played through `speaker`, whose volume the game may turn down. A station that
// can't be played is said once in the log, in plain words, and the radio stays silent; the
// next-station operation moves on to the next address, round the list.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/engine.h"

namespace citybus {

class RadioTuner;

class RadioPlayer : public Behaviour<RadioPlayer> {
public:
    std::vector<std::string> stations;
    std::string stationFolder;   // where the station list lies: the one folder files may play from
    int station = 0;             // index into stations of the one on (or to come on)
    Ref<AudioSource> speaker;    // unset: the AudioSource on the player's object
    Ref<SceneObject> searching;  // shown while the radio is on but no station plays
    float timeout = 8;           // seconds a station may keep silent before it counts as failed
    bool onAir = false;          // the station's sound is coming (read only)

    static void describe(Describe<RadioPlayer>& d);
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    void nextStation();

    // The name of the clip `speaker` plays while a station is on: the player's stream.
    std::string stream_clip() const;

private:
    // Runtime state that a copy (a template's instance) does not share.
    struct Tuning {
        Tuning();
        Tuning(const Tuning&);
        Tuning& operator=(const Tuning&) { return *this; }
        ~Tuning();
        std::unique_ptr<RadioTuner> current;
        std::vector<std::unique_ptr<RadioTuner>> stopping;
        std::vector<bool> said;  // per station: its failure is in the log already
        bool said_no_stations = false;
        bool want = false;      // tune in at the next frame
        bool speaking = false;  // the speaker plays the current station's stream
    };

    void tune();
    void stop_tuning();
    void set_searching(bool on);
    void say_once(int index, const std::string& what);
    AudioSource* output() const;

    Tuning m_tuning;
};

}  // namespace citybus
