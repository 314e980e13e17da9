#include "state/save_keys.h"
