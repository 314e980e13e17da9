/*
 * Gives game code static access to the time state held by the engine; nothing is stored here.
 */
#include "platform/time.h"

#include "platform/engine.h"

namespace citybus {

double Time::time() { return engine().now(); }
float Time::delta_time() {
    const auto& t = engine().time();
    return t.in_fixed_step ? t.fixed_delta_time : t.delta_time;
}
float Time::fixed_delta_time() { return engine().time().fixed_delta_time; }
float Time::time_scale() { return engine().time().time_scale; }
// A negative scale is stored as 0, so -0.5 stops scaled time instead of running it backwards.
void Time::set_time_scale(float s) { engine().time().time_scale = s < 0 ? 0 : s; }
double Time::unscaled_time() { return engine().time().unscaled_time; }
uint64_t Time::frame_count() { return engine().time().frame_count; }

}  // namespace citybus
