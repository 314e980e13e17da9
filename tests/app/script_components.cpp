/*
 * Applies CITYBUS_COMPONENT once to each of the six component classes declared in the header.
 */
#include "script_components.h"

namespace citybus::testing {
CITYBUS_COMPONENT(Lamp);
CITYBUS_COMPONENT(Wallet);
CITYBUS_COMPONENT(Dice);
CITYBUS_COMPONENT(Switcher);
CITYBUS_COMPONENT(SecondsLog);
CITYBUS_COMPONENT(Greeter);
}  // namespace citybus::testing
