#pragma once
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

// The hint arrow at the engine key: each time its object is shown, the arrow shows for 10 s.
class startarrow : public Behaviour<startarrow> {
public:
    Ref<Image> arrow;

    static constexpr float kShowSeconds = 10;

    static void describe(Describe<startarrow>& d);
    void OnEnable() override;
    void kapat();
};

}  // namespace citybus
