#pragma once
// Keeps a map camera's picture inside its frame on the driving panel: the camera's viewport (screen
// fractions) follows the frame's rectangle (UI layout) on any shape of window.

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

namespace citybus {

class MapFrame : public Behaviour<MapFrame> {
public:
    Ref<Camera> camera;
    Ref<RectTransform> frame;
    float border = 4;  // reference pixels of frame left round the picture

    static void describe(Describe<MapFrame>& d);
    void Start() override { fit(); }
    void Update() override { fit(); }
    void fit();
};

}  // namespace citybus
