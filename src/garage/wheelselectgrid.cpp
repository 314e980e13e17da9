/*
 * Reads the browsed rim index from the MenuManager found at start and recolours the row on each
 * fixed step, so the highlight follows browsing without being notified.
 */
#include "garage/wheelselectgrid.h"

#include "garage/menu_manager.h"

namespace citybus {

CITYBUS_COMPONENT(wheelselectgrid);

void wheelselectgrid::describe(Describe<wheelselectgrid>& d) {
    d.field("menu", &wheelselectgrid::menu)
        .field("selectedwheel", &wheelselectgrid::selectedwheel)
        .field("gridimages", &wheelselectgrid::gridimages)
        .field("startcolor", &wheelselectgrid::startcolor)
        .field("nextcolor", &wheelselectgrid::nextcolor);
}

void wheelselectgrid::Start() { menu = engine().find<MenuManager>(); }

void wheelselectgrid::FixedUpdate() {
    // If the menu is gone, the previous index keeps its highlight.
    if (MenuManager* m = menu.get()) selectedwheel = m->selectwheel;
    // Empty slots are skipped but still count, keeping picture i matched to rim set i.
    for (size_t i = 0; i < gridimages.size(); ++i)
        if (Image* image = gridimages[i].get())
            image->color = static_cast<int>(i) == selectedwheel ? nextcolor : startcolor;
}

}  // namespace citybus
