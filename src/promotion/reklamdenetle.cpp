/*
 * Registers the marker component by which reklamcek recognises an existing advert object.
 */
#include "promotion/reklamdenetle.h"

namespace citybus {

CITYBUS_COMPONENT(reklamdenetle);

}  // namespace citybus
