#pragma once
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

namespace citybus {

// The on-screen marker over the destination with the distance label; the picture hides when the
// destination is nearer than 50 m or not in front of the camera.
class trackui : public Behaviour<trackui> {
private:
    Ref<Image> iconImg;

public:
    Ref<SceneObject> player;
    Ref<SceneObject> target;
    Ref<Camera> cam;
    Vec3 xyz{0};
    Ref<Text> targettext;
    Ref<Text> tracktext;
    float dist = 0;

    static constexpr float kNear = 50;  // metres

    static void describe(Describe<trackui>& d);
    void Start() override;
    void FixedUpdate() override;

private:
    void show_icon(bool on);
    void place_on_screen();
};

}  // namespace citybus
