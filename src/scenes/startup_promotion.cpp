/*
 * Creates an object with an AppDataManager and fills its three addresses, the list address both
 * first and last with the fallback between them.
 */
#include "scenes/startup_promotion.h"

#include "platform/engine.h"
#include "promotion/app_data_manager.h"
#include "promotion/promotion_addresses.h"

namespace citybus {

AppDataManager& build_promotion_record() {
    SceneObject& o = engine().create_object("AppDataManager");
    auto& record = o.add_component<AppDataManager>();
    record.txtURLs = {promotion::kListAddress, promotion::kListFallbackAddress, promotion::kListAddress};
    return record;
}

}  // namespace citybus
