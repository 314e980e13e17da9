/*
 * Spreads its object's children evenly over the bar's range from 0 to 1 and eases their scales
 * according to which one the bar is nearest.
 */
#include "garage/swipe_menu.h"

#include "platform/ui/ui.h"

namespace citybus {

CITYBUS_COMPONENT(swipeMenu);

void swipeMenu::describe(Describe<swipeMenu>& d) {
    d.field("scrollbar", &swipeMenu::scrollbar)
        .hidden("scroll_pos", &swipeMenu::scroll_pos)
        .hidden("pos", &swipeMenu::pos);
}

void swipeMenu::FixedUpdate() {
    if (SceneObject* o = scrollbar.get())
        if (auto* bar = o->get_component<Scrollbar>()) scroll_pos = bar->value;
    const auto& entries = object().children();
    const size_t n = entries.size();
    // One entry fills the whole bar.
    const float d = n > 1 ? 1.0f / static_cast<float>(n - 1) : 1.0f;
    pos.assign(n, 0);
    // With 5 entries d is 0.25 and pos runs 0, 0.25, 0.5, 0.75, 1.
    for (size_t i = 0; i < n; ++i) pos[i] = static_cast<float>(i) * d;
    auto toward = [](SceneObject& o, float target) {
        Vec3 s = o.local_scale();
        // Covers a tenth of the gap per step: from 1 toward 1.2 gives 1.02, then 1.038.
        o.set_local_scale({s.x + (target - s.x) * 0.1f, s.y + (target - s.y) * 0.1f, 0});
    };
    for (size_t i = 0; i < n; ++i) {
        // Both bounds are strict, so a bar exactly midway between entries changes no scale.
        if (!(scroll_pos < pos[i] + d / 2 && scroll_pos > pos[i] - d / 2)) continue;
        log_line("Current Selected Level" + std::to_string(i));
        toward(*entries[i], 1.2f);
        for (size_t j = 0; j < n; ++j)
            if (j != i) toward(*entries[j], 0.8f);
    }
}

}  // namespace citybus
