#pragma once
#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"

namespace citybus {

// The seated companion: a random one of three short animations every 20 s, each held 3 s, and a
// random voice clip every 30 s; both first at 10 s.
class girlsitanim : public Behaviour<girlsitanim> {
public:
    Ref<Animator> girlanimator;
    float animtimer = 0;
    int animsec = 0;
    bool animoynat = false;
    float animoynattime = 0;
    std::vector<std::string> sesler;  // clip names
    Ref<AudioSource> sescalici;
    float sestime = 0;

    static void describe(Describe<girlsitanim>& d);
    void Start() override;
    void FixedUpdate() override;

private:
    void set_anims(bool a1, bool a2, bool a3);
};

}  // namespace citybus
