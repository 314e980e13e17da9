#pragma once
// The padlock on a locked level card. The card's own button takes no clicks while its level is
// locked, so the padlock has a button of its own: a click says how the level opens (three paid jobs
// in one play of the level before it) on the level page's hint line for a few seconds.

#include <string>

#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

class LevelLock : public Behaviour<LevelLock> {
public:
    Ref<Button> card;           // the level's card: locked while it is not interactable
    int level = 1;              // the level the card starts
    Ref<SceneObject> lockicon;  // the padlock and its button, shown while the card is locked
    Ref<Text> hint;             // the level page's hint line
    float hintseconds = 4;

    static void describe(Describe<LevelLock>& d);
    void Update() override;
    // The padlock's click: the hint line says how this level opens.
    void tell();
    void hidehint();

    static std::string how_to_open(int level);
};

}  // namespace citybus
