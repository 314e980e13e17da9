/*
 * Takes the browsed index from the MenuManager found at start, then tints the picture at that
 * index with nextcolor and the others with startcolor.
 */
#include "garage/spoilerselectgrid.h"

#include "garage/menu_manager.h"

namespace citybus {

CITYBUS_COMPONENT(spoilerselectgrid);

void spoilerselectgrid::describe(Describe<spoilerselectgrid>& d) {
    d.field("menu", &spoilerselectgrid::menu)
        .field("selectedspoiler", &spoilerselectgrid::selectedspoiler)
        .field("gridimages", &spoilerselectgrid::gridimages)
        .field("startcolor", &spoilerselectgrid::startcolor)
        .field("nextcolor", &spoilerselectgrid::nextcolor);
}

void spoilerselectgrid::Start() { menu = engine().find<MenuManager>(); }

void spoilerselectgrid::FixedUpdate() {
    // Without a menu the last index stays in use.
    if (MenuManager* m = menu.get()) selectedspoiler = m->selectspoiler;
    // An index outside the row matches nothing, so the whole row gets startcolor.
    for (size_t i = 0; i < gridimages.size(); ++i)
        if (Image* image = gridimages[i].get())
            image->color = static_cast<int>(i) == selectedspoiler ? nextcolor : startcolor;
}

}  // namespace citybus
