#pragma once
#include <vector>

#include "platform/engine.h"

namespace citybus {

// Map details that come and go with this object.
class mmapiconenable : public Behaviour<mmapiconenable> {
public:
    std::vector<Ref<SceneObject>> mapdetay;

    static void describe(Describe<mmapiconenable>& d);
    void OnEnable() override;
    void OnDisable() override;

private:
    void show(bool on);
};

}  // namespace citybus
