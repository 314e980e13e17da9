#pragma once
// Casts its material onto what lies in front of it along +z, like a slide projector: the pattern of the
// bus's long light on the road. The long light widens the pattern through `aspectRatio`.

#include <string>

#include "platform/engine.h"

namespace citybus {

class Projector : public Behaviour<Projector> {
  public:
    float aspectRatio = 1;   // width over height of the cast pattern
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 100;
    std::string material;  // name of the Material cast

    static void describe(Describe<Projector>& d);
};

}  // namespace citybus
