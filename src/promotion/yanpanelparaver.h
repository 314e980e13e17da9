#pragma once
#include <string>

#include "platform/engine.h"

namespace citybus {

class moregamespref;

// The social side panel: each of four services pays 5000 once, on the second tap of its reward
// button; its badges show whether the reward is still to be had. The link buttons open the pages.
class yanpanelparaver : public Behaviour<yanpanelparaver> {
public:
    Ref<SceneObject> instagrampara;
    Ref<SceneObject> youtubepara;
    Ref<SceneObject> tiktokpara;
    Ref<SceneObject> telegrampara;
    Ref<SceneObject> instagramokey;
    Ref<SceneObject> youtubeokey;
    Ref<SceneObject> tiktokokey;
    Ref<SceneObject> telegramokey;
    std::string instagram;
    std::string youtube;
    std::string tiktok;
    std::string telegram;
    std::string website;
    Ref<moregamespref> moregamecode;  // names the money key

    static constexpr int kOdul = 5000;

    static void describe(Describe<yanpanelparaver>& d);
    void Start() override;

    void intaparasay();
    void youtubeparasay();
    void tiktokparasay();
    void telegramparasay();
    void instalink();
    void youtubelink();
    void tiktoklink();
    void telegramlink();
    void weblink();

private:
    void parasay(const char* key, const Ref<SceneObject>& para, const Ref<SceneObject>& okey);
};

}  // namespace citybus
