/*
 * Only the component macro stands here; OnEnable in the header does the hiding.
 */
#include "hud/noticeonenable.h"

namespace citybus {

CITYBUS_COMPONENT(noticeonenable);

}  // namespace citybus
