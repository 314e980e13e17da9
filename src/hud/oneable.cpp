#include "hud/oneable.h"

namespace citybus {

CITYBUS_COMPONENT(oneable);

}  // namespace citybus
