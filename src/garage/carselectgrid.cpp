/*
 * Takes the browsed index from the menu on every fixed step and gives the image at that index one
 * colour and the others another.
 */
#include "garage/carselectgrid.h"

#include "garage/menu_manager.h"

namespace citybus {

CITYBUS_COMPONENT(carselectgrid);

void carselectgrid::describe(Describe<carselectgrid>& d) {
    d.field("menu", &carselectgrid::menu)
        .field("selectedcar", &carselectgrid::selectedcar)
        .field("gridimages", &carselectgrid::gridimages)
        .field("startcolor", &carselectgrid::startcolor)
        .field("nextcolor", &carselectgrid::nextcolor);
}

void carselectgrid::Start() { menu = engine().find<MenuManager>(); }

void carselectgrid::FixedUpdate() {
    // Without a menu the last index stays in use. An index with no image, such as 5 in a list of
    // five, highlights nothing.
    if (MenuManager* m = menu.get()) selectedcar = m->selectcar;
    for (size_t i = 0; i < gridimages.size(); ++i)
        if (Image* image = gridimages[i].get())
            image->color = static_cast<int>(i) == selectedcar ? nextcolor : startcolor;
}

}  // namespace citybus
