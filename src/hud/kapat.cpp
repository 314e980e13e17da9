#include "hud/kapat.h"

namespace citybus {

CITYBUS_COMPONENT(kapat);

}  // namespace citybus
