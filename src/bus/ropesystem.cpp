/*
 * On every fixed step, picks the filler cap nearer to the first rope segment, moves the last
 * segment part of the way to its goal and copies the segment positions into the line. The caps are
 * found by tag in a delayed call that Start and each enable book. The active flag, which is only
 * read here, decides between the cap and the rest point as the goal.
 */
#include "bus/ropesystem.h"

#include "platform/time.h"

namespace citybus {

CITYBUS_COMPONENT(ropesystem);

void ropesystem::describe(Describe<ropesystem>& d) {
    d.field("ropeparts", &ropesystem::ropeparts)
        .field("linecode", &ropesystem::linecode)
        .field("ropevectors", &ropesystem::ropevectors)
        .field("active", &ropesystem::active)
        .field("depo", &ropesystem::depo)
        .field("kafabaslangic", &ropesystem::kafabaslangic)
        .field("selectdepo", &ropesystem::selectdepo)
        .op("depocek", &ropesystem::depocek);
}

void ropesystem::Start() {
    ScheduleCall("depocek", 1);
    if (linecode) linecode->set_position_count(static_cast<int>(ropeparts.size()));
    ropevectors.resize(ropeparts.size());
}

// The bus in play may have changed since the hose last looked.
void ropesystem::OnEnable() { ScheduleCall("depocek", 1); }

void ropesystem::depocek() {
    // Both slots must exist before they are written by index.
    if (depo.size() < 2) depo.resize(2);
    depo[0] = engine().find_with_tag("fuelcube");
    depo[1] = engine().find_with_tag("fuelcube2");
}

void ropesystem::FixedUpdate() {
    if (ropeparts.empty()) return;
    SceneObject* pump_end = ropeparts.front().get();
    SceneObject* cap0 = depo.size() > 0 ? depo[0].get() : nullptr;
    SceneObject* cap1 = depo.size() > 1 ? depo[1].get() : nullptr;
    if (pump_end && cap0 && cap1) {
        const float a = distance(pump_end->position(), cap0->position());
        const float b = distance(pump_end->position(), cap1->position());
        // The test is strict, so at equal distances the second cap is taken.
        selectdepo = a < b ? depo[0] : depo[1];
    } else if (cap0 || cap1) {
        // With one cap, or no pump end to measure from, the first cap present is used; with none,
        // the previous choice stays.
        selectdepo = cap0 ? depo[0] : depo[1];
    }

    const float dt = Time::delta_time();
    SceneObject* goal = active ? selectdepo.get() : kafabaslangic.get();
    if (SceneObject* nozzle = ropeparts.back().get(); nozzle && goal) {
        // With a step of 0.02 s the factor is 0.1 towards the bus and 0.2 towards rest, a share of
        // the distance left. The clamp stops a long step from overshooting.
        const float f = clamp01(dt * (active ? kToBus : kToRest));
        nozzle->set_position(glm::mix(nozzle->position(), goal->position(), f));
    }

    // The segment list may have changed since Start, so both sizes are matched before indexing.
    if (ropevectors.size() != ropeparts.size()) ropevectors.resize(ropeparts.size());
    if (linecode && linecode->position_count() != static_cast<int>(ropeparts.size()))
        linecode->set_position_count(static_cast<int>(ropeparts.size()));
    for (size_t i = 0; i < ropeparts.size(); ++i) {
        if (!ropeparts[i]) continue;
        ropevectors[i] = ropeparts[i]->position();
        if (linecode) linecode->set_position(static_cast<int>(i), ropevectors[i]);
    }
}

}  // namespace citybus
