#pragma once
#include <string>

#include "platform/engine.h"

namespace citybus {

class RManager;

// Decides at each scene start whether the more-games and rate-us prompts show, opens the maker's
// developer page, and pays 5000 for rating.
class moregamespref : public Behaviour<moregamespref> {
public:
    Ref<SceneObject> moregameimage;
    Ref<SceneObject> rateusimage;
    Ref<RManager> rmanager;
    std::string developerURL;
    std::string moneykeyname;

    static constexpr int kOdul = 5000;

    static void describe(Describe<moregamespref>& d);
    void Start() override;

    void linkgir();
    void rateokgir();
    void paraver();
};

}  // namespace citybus
