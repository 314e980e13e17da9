#pragma once
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

// The result panel: pays the job into the wallet each time it opens, and once more on every
// double-pay.
class FinishCanvas : public Behaviour<FinishCanvas> {
public:
    int money = 0;
    Ref<Text> moneytex;
    Ref<Text> totalmoneytex;
    Ref<Text> adsmonettex;

    static void describe(Describe<FinishCanvas>& d);
    void OnEnable() override;

    void moneyx2();

private:
    int pay_into_wallet();
};

}  // namespace citybus
