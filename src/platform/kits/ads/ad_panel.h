#pragma once
#include <string>

#include "platform/engine.h"

namespace citybus {

// The full-screen advert on show: its buttons (and scripts) close it early, click it, or let it
// play out at once.
class AdPanel : public Behaviour<AdPanel> {
public:
    std::string format;  // "interstitial" or "rewarded"
    std::string title;

    static void describe(Describe<AdPanel>& d);
    void close();
    void click();
    void finish();
};

}  // namespace citybus
