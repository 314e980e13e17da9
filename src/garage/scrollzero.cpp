/*
 * Remembers where an object stood when Start ran and moves it back there on later switch-ons,
 * using the anchored position for a UI object and the local position for any other.
 */
#include "garage/scrollzero.h"

#include "platform/ui/ui.h"

namespace citybus {

CITYBUS_COMPONENT(scrollzero);

void scrollzero::describe(Describe<scrollzero>& d) {
    d.field("startpos", &scrollzero::startpos).hidden("v", &scrollzero::v).hidden("say", &scrollzero::say);
}

Vec3 scrollzero::position_of(const SceneObject& o) {
    if (auto* rt = o.get_component<RectTransform>())
        return {rt->anchoredPosition.x, rt->anchoredPosition.y, 0};
    return o.local_position();
}

void scrollzero::move_to(SceneObject& o, const Vec3& p) {
    // Must branch as position_of does, since v holds anchored units in one case and local ones in
    // the other.
    if (auto* rt = o.get_component<RectTransform>())
        rt->anchoredPosition = {p.x, p.y};
    else
        o.set_local_position(p);
}

void scrollzero::Start() {
    if (SceneObject* o = startpos.get()) v = position_of(*o);
}

void scrollzero::OnEnable() {
    ++say;
    // The first switch-on comes before Start has seen where the list starts.
    if (say >= 2)
        if (SceneObject* o = startpos.get()) move_to(*o, v);
}

}  // namespace citybus
