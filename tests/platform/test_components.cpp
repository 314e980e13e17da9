/*
 * Applies the engine's component macro to Probe, in one source file.
 */
#include "test_components.h"

namespace citybus::testing {
CITYBUS_COMPONENT(Probe);
}
