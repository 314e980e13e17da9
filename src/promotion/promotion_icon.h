#pragma once
// The icon loader both promotion panels share. Nothing for an empty or blank address. Otherwise a
// HEAD request asks for the type: a server that says "image/webp" gets a raw download decoded into a
// new 2 x 2 texture (the decoder gives it the picture's size); any other type, or none, a texture
// download. `loaded` receives the texture only when it has one; every failure ends silently.

#include <functional>
#include <memory>
#include <string>

#include "platform/routine.h"

namespace citybus {

class Component;
class Texture;

namespace promotion {

Routine load_icon(std::string iconURL, std::function<void(std::shared_ptr<Texture>)> loaded);

// Starts `sub` on `owner` and gives what to wait for until it has ended.
std::shared_ptr<Request> run_sub_routine(Component& owner, Routine sub);

}  // namespace promotion
}  // namespace citybus
