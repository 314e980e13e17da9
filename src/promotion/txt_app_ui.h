#pragma once
// The banner panel of the promoted title: hidden until the promotion record is ready, the banner is
// wanted and its icon has loaded; then it shows the icon, the description and a store button.

#include <memory>
#include <string>

#include "platform/ui/ui.h"

namespace citybus {

class Texture;

class TxtAppUI : public Behaviour<TxtAppUI> {
public:
    Ref<SceneObject> uiContainer;
    Ref<RawImage> appIcon;
    Ref<Text> descriptionText;
    Ref<Button> openLinkButton;

    static void describe(Describe<TxtAppUI>& d);
    void Start() override;

    Routine SetupUI();
    Routine LoadIcon(std::string iconURL);
    // The store button: opens the promoted title's store page and hides the banner.
    void OpenStorePage();

private:
    std::string m_targetURL;
    std::shared_ptr<Texture> m_icon;
};

}  // namespace citybus
