#pragma once
#include <vector>

#include "platform/engine.h"

namespace citybus {

// The notice container: closes its notices and itself 10 s after it was switched on.
class noticecode : public Behaviour<noticecode> {
public:
    float count = 10;
    std::vector<Ref<SceneObject>> noticegroups;

    static void describe(Describe<noticecode>& d) {
        d.field("count", &noticecode::count).field("noticegroups", &noticecode::noticegroups);
    }
    void Start() override { count = 10; }
    void OnEnable() override { count = 10; }
    void OnDisable() override { count = 10; }
    void FixedUpdate() override;
};

}  // namespace citybus
