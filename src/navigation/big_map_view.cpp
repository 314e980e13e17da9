/*
 * Refits the orthographic camera on enabling and again every frame, so a resized window needs no
 * event of its own.
 */
#include "navigation/big_map_view.h"

#include <algorithm>

namespace citybus {

CITYBUS_COMPONENT(BigMapView);

void BigMapView::describe(Describe<BigMapView>& d) {
    d.field("mapcamera", &BigMapView::mapcamera)
        .field("center", &BigMapView::center)
        .field("halfwidth", &BigMapView::halfwidth)
        .field("halfdepth", &BigMapView::halfdepth)
        .field("margin", &BigMapView::margin);
}

void BigMapView::OnEnable() { fit(); }

void BigMapView::Update() { fit(); }

void BigMapView::fit() {
    Camera* cam = mapcamera.get();
    if (!cam) return;
    const float aspect = std::max(cam->aspect(), 0.1f);
    // The size is half the view's height, hence the division of the width by the aspect. With the
    // default extents and an aspect of 0.5, max(500, 1000) * 1.12 = 1120.
    cam->orthographicSize = std::max(halfdepth, halfwidth / aspect) * std::max(margin, 1.0f);
    cam->object().set_position(center);
}

}  // namespace citybus
