#pragma once

#include <string>

namespace citybus {

// A loaded scene: its objects go with it. Objects of a scene that is still being built are not in
// play (never active) until the load activates it.
class Scene {
public:
    explicit Scene(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }
    bool in_play() const { return m_in_play; }
    bool persistent() const { return m_persistent; }

private:
    friend class Engine;
    std::string m_name;
    bool m_in_play = false;
    bool m_persistent = false;
};

}  // namespace citybus
