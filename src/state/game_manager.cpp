/*
 * Registers the component and publishes its four references by name; it has no behaviour of its
 * own.
 */
#include "state/game_manager.h"

namespace citybus {

CITYBUS_COMPONENT(GameManager);

void GameManager::describe(Describe<GameManager>& d) {
    d.field("drivecanvas", &GameManager::drivecanvas)
        .field("cruisecode", &GameManager::cruisecode)
        .field("molases", &GameManager::molases)
        .field("otobusbildirses", &GameManager::otobusbildirses);
}

}  // namespace citybus
