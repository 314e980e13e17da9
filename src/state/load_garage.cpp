/*
 * Writes "Garage" to "clicklevel" before calling Levelsec, which reads the scene name from there.
 */
#include "state/load_garage.h"

#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(LoadGarage);

void LoadGarage::Start() {
    engine().save().set_string(keys::clicklevel, "Garage");
    if (levelcode) levelcode->Levelsec();
}

}  // namespace citybus
