#include "platform/physics/collider.h"

#include "platform/physics/physics_internal.h"

namespace citybus {

CITYBUS_COMPONENT(Collider);

void Collider::describe(Describe<Collider>& d) {
    d.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}

// A copy (template instance) is a new collider: it shares nothing with the world's record of this one.
Collider::Collider(const Collider& other)
    : AbstractBehaviour<Collider>(other), isTrigger(other.isTrigger), center(other.center) {}

Collider::~Collider() {
    if (m_proxy && Engine::exists())
        if (auto* w = engine().find_system<PhysicsWorld>()) w->drop(*this, false);
}

Rigidbody* Collider::attached_rigidbody() const {
    return m_proxy && m_proxy->body ? m_proxy->body->rb : nullptr;
}

bool Collider::in_world() const { return m_proxy && m_proxy->role != ColliderRole::None; }

// The world takes the switch at its next step; one undone before then costs it nothing.
void Collider::OnEnable() {
    if (m_proxy)
        physics().queue_switch(*this);
    else
        physics().queue(*this);
}

void Collider::OnDisable() {
    if (m_proxy) physics().queue_switch(*this);
}

void Collider::OnDestroy() {
    if (m_proxy) physics().drop(*this, true);
}

}  // namespace citybus
