#pragma once
#include <vector>

#include "platform/engine.h"

namespace citybus {

// A list whose entries are the children of its object: the entry at the scroll bar's position grows,
// the others shrink. It never snaps; the bar stays where the player left it.
class swipeMenu : public Behaviour<swipeMenu> {
public:
    Ref<SceneObject> scrollbar;  // carries the list's Scrollbar
    float scroll_pos = 0;
    std::vector<float> pos;  // scroll position of each entry

    static void describe(Describe<swipeMenu>& d);
    void FixedUpdate() override;
};

}  // namespace citybus
