#pragma once
#include "platform/engine.h"

namespace citybus {

// Hides its own object 1 s after it is shown.
class kapat : public Behaviour<kapat> {
public:
    static void describe(Describe<kapat>& d) { d.op("kapata", &kapat::kapata); }
    void OnEnable() override { ScheduleCall("kapata", 1.0f); }
    void kapata() { object().set_active(false); }
};

}  // namespace citybus
