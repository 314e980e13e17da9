/*
 * Sets the money to 5000 while "startpara" is still 0, then sets that flag so that later starts
 * return early.
 */
#include "state/startparaver.h"

#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(startparaver);

void startparaver::Start() {
    SaveStore& save = engine().save();
    if (save.get_int(keys::startpara) != 0) return;
    // This replaces the stored amount; it does not add to it.
    save.set_int(keys::money, 5000);
    save.set_int(keys::startpara, 1);
}

}  // namespace citybus
