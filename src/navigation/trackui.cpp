/*
 * Each physics step measures the player's distance to the target, projects the target onto the
 * screen and moves the marker there. Hiding the picture and placing the marker are separate: a
 * near target hides the picture but the text and position are still updated, while a target not in
 * front of the camera ends the step before either.
 */
#include "navigation/trackui.h"

#include <cmath>

#include "platform/render/screen.h"

namespace citybus {

CITYBUS_COMPONENT(trackui);

void trackui::describe(Describe<trackui>& d) {
    d.hidden("iconImg", &trackui::iconImg)
        .field("player", &trackui::player)
        .field("target", &trackui::target)
        .field("cam", &trackui::cam)
        .field("xyz", &trackui::xyz)
        .field("targettext", &trackui::targettext)
        .field("tracktext", &trackui::tracktext)
        .field("dist", &trackui::dist);
}

void trackui::Start() {
    iconImg = get_component<Image>();
    if (!iconImg) log_line("trackui: no marker picture on '" + object().name() + "'");
}

void trackui::show_icon(bool on) {
    if (Image* i = iconImg.get()) i->set_enabled(on);
}

void trackui::FixedUpdate() {
    SceneObject* p = player.get();
    SceneObject* t = target.get();
    Camera* c = cam.get();
    if (p && t) dist = distance(p->position(), t->position());
    if (dist < kNear) show_icon(false);
    if (c && t) xyz = c->world_to_screen_point(t->position());
    if (!t || !c) return;

    Vec3 to = t->position() - c->object().position();
    Vec3 dir = glm::length(to) > 0.00001f ? glm::normalize(to) : Vec3(0);
    // Zero or less means beside or behind the camera, where a projected point is no use for
    // placing a marker. A target exactly at the camera has a zero direction and is treated the
    // same way.
    if (glm::dot(dir, c->object().forward()) <= 0) {
        show_icon(false);
        return;
    }
    // At exactly 50 m neither distance test applies and the picture stays as it was.
    if (dist > kNear) show_icon(true);
    if (tracktext && targettext) tracktext->text = targettext->text;
    place_on_screen();
}

// The screen point counts y from the bottom in screen pixels; the marker sits in its canvas's
// top-left reference pixels, which the canvas scales to the screen (Canvas::scale_for).
void trackui::place_on_screen() {
    auto* rt = get_component<RectTransform>();
    if (!rt) return;
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    const float scale = Canvas::scale_for(w, h);
    rt->anchorMin = rt->anchorMax = {0, 0};
    // For a screen 1080 high at scale 2, the point (960, 270) becomes (480, 405).
    rt->anchoredPosition = {xyz.x / scale, (h - xyz.y) / scale};
}

}  // namespace citybus
