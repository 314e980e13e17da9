#pragma once
#include "platform/engine.h"

namespace citybus {

// Puts a scrolled list back where it started each time its panel opens again.
class scrollzero : public Behaviour<scrollzero> {
public:
    Ref<SceneObject> startpos;
    Vec3 v{0, 0, 0};  // where startpos stood at start
    int say = 0;      // times switched on

    static void describe(Describe<scrollzero>& d);
    void Start() override;
    void OnEnable() override;

    // A UI object's position is where its RectTransform puts it; any other object's, its local one.
    static Vec3 position_of(const SceneObject& o);
    static void move_to(SceneObject& o, const Vec3& p);
};

}  // namespace citybus
