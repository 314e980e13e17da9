/*
 * Creates the run's advert object when none exists yet and keeps it across scene loads. Awake
 * looks for a reklamdenetle first; the template must carry one, or the next scene would find none
 * and make a second object.
 */
#include "promotion/reklamcek.h"

#include "platform/kits/ads/ads_service.h"
#include "promotion/reklamdenetle.h"

namespace citybus {

CITYBUS_COMPONENT(reklamcek);

void reklamcek::describe(Describe<reklamcek>& d) {
    d.field("reklamtemplate", &reklamcek::reklamtemplate).field("reklamcode", &reklamcek::reklamcode);
}

void reklamcek::Awake() {
    Engine& e = engine();
    reklamcode = e.find<reklamdenetle>();
    if (reklamcode) return;
    SceneObject* original = reklamtemplate.get();
    if (!original) {
        log_line("reklamcek: no advert template, the run has no adverts");
        return;
    }
    // The SDK is ready before the slots ask for their first advert.
    ads::AdsService::get().initialize();
    SceneObject& copy = e.instantiate(*original);
    e.dont_destroy_on_load(copy);
}

}  // namespace citybus
