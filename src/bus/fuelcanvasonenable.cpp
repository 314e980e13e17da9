/*
 * Registers the component; its whole behaviour is inline in the header.
 */
#include "bus/fuelcanvasonenable.h"

namespace citybus {

CITYBUS_COMPONENT(fuelcanvasonenable);

}  // namespace citybus
