/*
 * Recomputes the camera's viewport at Start and on every frame from the frame's current screen
 * rectangle, so both a resized window and a moved frame are followed.
 */
#include "navigation/map_frame.h"

#include "platform/render/screen.h"

namespace citybus {

CITYBUS_COMPONENT(MapFrame);

void MapFrame::describe(Describe<MapFrame>& d) {
    d.field("camera", &MapFrame::camera).field("frame", &MapFrame::frame).field("border", &MapFrame::border);
}

void MapFrame::fit() {
    if (!camera || !frame) return;
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    UiRect r = frame->screen_rect(w, h);
    const float b = border * Canvas::scale_for(w, h);
    // At a canvas scale of 2 the default border takes 8 screen pixels from each side; a frame
    // thinner than both borders gives size 0, not a negative one.
    r = {r.x + b, r.y + b, std::max(0.0f, r.w - 2 * b), std::max(0.0f, r.h - 2 * b)};
    // The viewport counts from the bottom-left.
    camera->viewport = {r.x / w, (h - r.y - r.h) / h, r.w / w, r.h / h};
}

}  // namespace citybus
