#pragma once
#include <vector>

#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

class MenuManager;

// Highlights the browsed bus in its row of pictures on every step.
class carselectgrid : public Behaviour<carselectgrid> {
public:
    Ref<MenuManager> menu;
    int selectedcar = 0;
    std::vector<Ref<Image>> gridimages;
    Color startcolor = Color::white();
    Color nextcolor = Color::white();

    static void describe(Describe<carselectgrid>& d);
    void Start() override;
    void FixedUpdate() override;
};

}  // namespace citybus
