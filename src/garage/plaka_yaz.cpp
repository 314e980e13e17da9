/*
 * Copies the saved plate text into a text mesh, then schedules its own next run, so a changed
 * plate shows within about a second.
 */
#include "garage/plaka_yaz.h"

#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(PlakaYaz);

void PlakaYaz::describe(Describe<PlakaYaz>& d) {
    d.field("plaka", &PlakaYaz::plaka).op("plakakontrol", &PlakaYaz::plakakontrol);
}

void PlakaYaz::Start() { plakakontrol(); }

void PlakaYaz::plakakontrol() {
    if (TextMesh* t = plaka.get()) t->text = engine().save().get_string(keys::plaka);
    ScheduleCall("plakakontrol", 1.0f);
}

}  // namespace citybus
