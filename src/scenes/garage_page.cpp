/*
 * Switches the garage to one page by hiding the other panels, showing its own and recolouring the
 * tabs.
 */
#include "scenes/garage_page.h"

namespace citybus {

CITYBUS_COMPONENT(GaragePage);

void GaragePage::describe(Describe<GaragePage>& d) {
    d.field("panels", &GaragePage::panels)
        .field("others", &GaragePage::others)
        .field("tab", &GaragePage::tab)
        .field("tabs", &GaragePage::tabs)
        .field("tabcolor", &GaragePage::tabcolor)
        .field("opencolor", &GaragePage::opencolor)
        .op("open", &GaragePage::open);
}

void GaragePage::open() {
    // Hidden first: a panel two pages share stays on.
    for (const Ref<SceneObject>& o : others)
        if (o) o->set_active(false);
    for (const Ref<SceneObject>& o : panels)
        if (o) o->set_active(true);
    // The resting colour goes on first, because tabs may include this page's own tab and would
    // otherwise wipe its highlight.
    for (const Ref<Image>& t : tabs)
        if (t) t->color = tabcolor;
    if (tab) tab->color = opencolor;
}

}  // namespace citybus
