#pragma once
#include <memory>
#include <string>

#include "platform/engine.h"

namespace citybus {

namespace ads {
struct BannerState;
}

// A banner strip on show; a click on it is the advert's click.
class AdBanner : public Behaviour<AdBanner> {
public:
    std::string unitId;
    std::string title;
    std::weak_ptr<ads::BannerState> banner;  // not a field: the network's own

    static void describe(Describe<AdBanner>& d);
    void click();
};

}  // namespace citybus
