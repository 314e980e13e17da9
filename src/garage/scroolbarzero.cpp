/*
 * Returns a Scrollbar to 0 on both enable and disable.
 */
#include "garage/scroolbarzero.h"

namespace citybus {

CITYBUS_COMPONENT(Scroolbarzero);

void Scroolbarzero::describe(Describe<Scroolbarzero>& d) { d.field("scrol", &Scroolbarzero::scrol); }

// Replaces a reference set through the described field with the bar on this very object.
void Scroolbarzero::Start() { scrol = get_component<Scrollbar>(); }

void Scroolbarzero::OnEnable() {
    if (Scrollbar* s = scrol.get()) s->set_value(0);
}

void Scroolbarzero::OnDisable() {
    if (Scrollbar* s = scrol.get()) s->set_value(0);
}

}  // namespace citybus
