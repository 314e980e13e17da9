#pragma once
#include <vector>

#include "platform/engine.h"

namespace citybus {

// A notice that replaces the others: showing it hides those listed with it.
class noticeonenable : public Behaviour<noticeonenable> {
public:
    std::vector<Ref<SceneObject>> kapatilcak;

    static void describe(Describe<noticeonenable>& d) { d.field("kapatilcak", &noticeonenable::kapatilcak); }
    void OnEnable() override {
        for (auto& o : kapatilcak)
            if (o) o->set_active(false);
    }
};

}  // namespace citybus
