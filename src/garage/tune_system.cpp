/*
 * Applies the saved tuning to one bus model by switching scene objects on and off, each part from
 * its own save key. Start runs the three parts together; they are also exposed as operations, so
 * the model can be brought up to date after the save changes.
 */
#include "garage/tune_system.h"

#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(TuneSystem);

void TuneSystem::describe(Describe<TuneSystem>& d) {
    d.field("Wheels", &TuneSystem::Wheels)
        .field("Spoilers", &TuneSystem::Spoilers)
        .field("girl", &TuneSystem::girl)
        .field("WheelsPivotZero", &TuneSystem::WheelsPivotZero)
        .op("tuneactive", &TuneSystem::tuneactive)
        .op("wheelsec", &TuneSystem::wheelsec)
        .op("spoilersec", &TuneSystem::spoilersec)
        .op("girlsec", &TuneSystem::girlsec);
}

namespace {

// Switches every entry off and the stored one on; a stored index the list does not hold leaves the
// list as the scene set it.
void show_stored(const std::vector<Ref<SceneObject>>& list, const char* key, int last) {
    for (const Ref<SceneObject>& entry : list) {
        const int stored = engine().save().get_int(key);
        // Both limits apply: a stored 7 with last at 9 is still refused by a list of 6.
        if (stored < 0 || stored > last || static_cast<size_t>(stored) >= list.size()) continue;
        if (entry) entry->set_active(false);
        // Comes after the switch-off because the loop also reaches the chosen entry itself, which
        // must end up on.
        if (SceneObject* chosen = list[static_cast<size_t>(stored)].get()) chosen->set_active(true);
    }
}

}  // namespace

void TuneSystem::Start() { tuneactive(); }

void TuneSystem::tuneactive() {
    wheelsec();
    spoilersec();
    girlsec();
}

void TuneSystem::wheelsec() {
    show_stored(Wheels, keys::wheelpref, 9);
    for (const Ref<SceneObject>& pivot : WheelsPivotZero)
        if (pivot) pivot->set_local_position(Vec3(0));
}

void TuneSystem::spoilersec() { show_stored(Spoilers, keys::spoilerpref, 5); }

void TuneSystem::girlsec() {
    // Any stored value other than 1 hides the companion.
    if (girl) girl->set_active(engine().save().get_int(keys::girlactive) == 1);
}

}  // namespace citybus
