#pragma once
// A strip through a list of points: the guide line to the stop and the route line on the map. It is
// shown while the component is live and drawn by the cameras that show its object's layer. Its width
// runs from startWidth at the first point to endWidth at the last, times widthMultiplier.

#include <string>
#include <vector>

#include "platform/engine.h"

namespace citybus {

class LineRenderer : public Behaviour<LineRenderer> {
  public:
    float startWidth = 1;
    float endWidth = 1;
    float widthMultiplier = 1;
    bool useWorldSpace = true;  // false: the points are in the object's own frame
    Color color = Color::white();
    std::string material;  // name of a Material; "" draws plain `color`

    static void describe(Describe<LineRenderer>& d);

    int position_count() const { return static_cast<int>(m_positions.size()); }
    // Growing adds points at the origin (0, 0, 0); shrinking drops the last ones. A negative count is
    // logged and taken as 0.
    void set_position_count(int count);
    // An index outside 0..position_count()-1 is logged; set ignores it, get gives the origin.
    void set_position(int index, const Vec3& point);
    Vec3 get_position(int index) const;
    // Replaces every point (the count becomes the list's length).
    void set_positions(const std::vector<Vec3>& points);
    const std::vector<Vec3>& positions() const { return m_positions; }

    // Point `index` in world space, whichever space the points are kept in.
    Vec3 world_position(int index) const;
    // The drawn width at fraction t of the way along the line (0 first point, 1 last).
    float width_at(float t) const;

  private:
    std::vector<Vec3> m_positions;
};

}  // namespace citybus
