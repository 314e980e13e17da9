#pragma once
#include <vector>

#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

class MenuManager;

// Highlights the browsed rim set in its row of pictures on every step.
class wheelselectgrid : public Behaviour<wheelselectgrid> {
public:
    Ref<MenuManager> menu;
    int selectedwheel = 0;
    std::vector<Ref<Image>> gridimages;
    Color startcolor = Color::white();
    Color nextcolor = Color::white();

    static void describe(Describe<wheelselectgrid>& d);
    void Start() override;
    void FixedUpdate() override;
};

}  // namespace citybus
