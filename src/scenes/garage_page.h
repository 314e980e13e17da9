#pragma once
#include <vector>

#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

// One page of the garage's menu, opened by its tab: shows the page's panels, hides every other page's
// and lights its tab. The scene binds the tab to open() after the shop's own operations.
class GaragePage : public Behaviour<GaragePage> {
public:
    std::vector<Ref<SceneObject>> panels;  // what this page shows
    std::vector<Ref<SceneObject>> others;  // every panel of the other pages
    Ref<Image> tab;
    std::vector<Ref<Image>> tabs;  // every tab, put back to their own colour
    Color tabcolor = Color::white();
    Color opencolor = Color::white();

    static void describe(Describe<GaragePage>& d);
    void open();
};

}  // namespace citybus
