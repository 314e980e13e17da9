#pragma once
#include <vector>

#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

class MenuManager;

// Highlights the browsed spoiler in its row of pictures on every step.
class spoilerselectgrid : public Behaviour<spoilerselectgrid> {
public:
    Ref<MenuManager> menu;
    int selectedspoiler = 0;
    std::vector<Ref<Image>> gridimages;
    Color startcolor = Color::white();
    Color nextcolor = Color::white();

    static void describe(Describe<spoilerselectgrid>& d);
    void Start() override;
    void FixedUpdate() override;
};

}  // namespace citybus
