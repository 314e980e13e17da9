/*
 * Polls the menu's current selection at each fixed step and copies the matching name to the label.
 */
#include "scenes/garage_item_name.h"

#include "garage/menu_manager.h"

namespace citybus {

CITYBUS_COMPONENT(GarageItemName);

void GarageItemName::describe(Describe<GarageItemName>& d) {
    d.field("menu", &GarageItemName::menu)
        .field("kind", &GarageItemName::kind)
        .field("names", &GarageItemName::names)
        .field("label", &GarageItemName::label);
}

void GarageItemName::FixedUpdate() {
    MenuManager* m = menu.get();
    Text* t = label.get();
    if (!m || !t) return;
    // A kind other than 0 or 1 reads the spoiler.
    const int index = kind == 0 ? m->selectcar : kind == 1 ? m->selectwheel : m->selectspoiler;
    // Outside the list the old text stays: with three names, -1 or 3 changes nothing.
    if (index >= 0 && static_cast<size_t>(index) < names.size()) t->text = names[static_cast<size_t>(index)];
}

}  // namespace citybus
