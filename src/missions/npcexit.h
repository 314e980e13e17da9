#pragma once
#include "platform/engine.h"

namespace citybus {

// A passenger leaving the bus at the destination: steps out, turns away from the bus, walks off and
// is gone 6 s after it appeared.
class npcexit : public Behaviour<npcexit> {
public:
    Ref<SceneObject> rearlook;

    static void describe(Describe<npcexit>& d);
    void Start() override;

    void yolcubak();
    void yuru();
    void sil();

private:
    void play(const char* state);
};

}  // namespace citybus
