#pragma once
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

class MenuManager;

// The name of the browsed bus, rim set or spoiler on the shop's browse bar, refreshed every step.
class GarageItemName : public Behaviour<GarageItemName> {
public:
    Ref<MenuManager> menu;
    int kind = 0;  // 0 bus, 1 rim set, 2 spoiler
    std::vector<std::string> names;
    Ref<Text> label;

    static void describe(Describe<GarageItemName>& d);
    void FixedUpdate() override;
};

}  // namespace citybus
