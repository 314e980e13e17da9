/*
 * Runs a panel that pays once for each of four social services and opens their pages. The save
 * store holds a tap count per service, and both the payment and the badges follow from it: Start
 * reads the counts to set the badges, and parasay reads, pays and advances them. The reward
 * buttons all go through parasay with their own key and badge pair, while the link buttons only
 * open an address and leave the counts alone.
 */
#include "promotion/yanpanelparaver.h"

#include <algorithm>
#include <climits>

#include "platform/browser/url_opener.h"
#include "promotion/moregamespref.h"
#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(yanpanelparaver);

namespace {
// An unset or vanished badge is skipped, so a panel may leave out badges.
void show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* p = o.get()) p->set_active(on);
}
}  // namespace

void yanpanelparaver::describe(Describe<yanpanelparaver>& d) {
    d.field("instagrampara", &yanpanelparaver::instagrampara)
        .field("youtubepara", &yanpanelparaver::youtubepara)
        .field("tiktokpara", &yanpanelparaver::tiktokpara)
        .field("telegrampara", &yanpanelparaver::telegrampara)
        .field("instagramokey", &yanpanelparaver::instagramokey)
        .field("youtubeokey", &yanpanelparaver::youtubeokey)
        .field("tiktokokey", &yanpanelparaver::tiktokokey)
        .field("telegramokey", &yanpanelparaver::telegramokey)
        .field("instagram", &yanpanelparaver::instagram)
        .field("youtube", &yanpanelparaver::youtube)
        .field("tiktok", &yanpanelparaver::tiktok)
        .field("telegram", &yanpanelparaver::telegram)
        .field("website", &yanpanelparaver::website)
        .field("moregamecode", &yanpanelparaver::moregamecode)
        .op("intaparasay", &yanpanelparaver::intaparasay)
        .op("youtubeparasay", &yanpanelparaver::youtubeparasay)
        .op("tiktokparasay", &yanpanelparaver::tiktokparasay)
        .op("telegramparasay", &yanpanelparaver::telegramparasay)
        .op("instalink", &yanpanelparaver::instalink)
        .op("youtubelink", &yanpanelparaver::youtubelink)
        .op("tiktoklink", &yanpanelparaver::tiktoklink)
        .op("telegramlink", &yanpanelparaver::telegramlink)
        .op("weblink", &yanpanelparaver::weblink);
}

void yanpanelparaver::Start() {
    const SaveStore& save = engine().save();
    auto badges = [&](const char* key, const Ref<SceneObject>& para, const Ref<SceneObject>& okey) {
        // The count is read before a tap and stored one higher after it, so the paying tap leaves
        // 2. Counts of 0 and 1 therefore still show the offer, and 2 or more shows it as taken.
        const bool paid = save.get_int(key) >= 2;
        show(para, !paid);
        show(okey, paid);
    };
    badges(keys::instapara, instagrampara, instagramokey);
    badges(keys::youtubepara, youtubepara, youtubeokey);
    badges(keys::tiktokpara, tiktokpara, tiktokokey);
    badges(keys::telegrampara, telegrampara, telegramokey);
}

// The stored count is the number of earlier taps: 0 on the first tap, 1 on the second, 2 on the
// third. Only the value 1 enters the paying branch, so later taps cannot pay again.
void yanpanelparaver::parasay(const char* key, const Ref<SceneObject>& para, const Ref<SceneObject>& okey) {
    SaveStore& save = engine().save();
    const int taps = save.get_int(key);
    // The first tap only counts (the player goes to the page); the second pays.
    if (taps == 1) {
        const moregamespref* names = moregamecode.get();
        if (!names || names->moneykeyname.empty()) {
            log_line("yanpanelparaver: no money key to pay the reward into");
        } else {
            // The sum is made in 64 bits and then capped, because int addition could overflow. A
            // wallet of 2147483000 plus 5000 ends at 2147483647 instead of going negative.
            const long long sum = static_cast<long long>(save.get_int(names->moneykeyname)) + kOdul;
            save.set_int(names->moneykeyname, static_cast<int>(std::min<long long>(sum, INT_MAX)));
            // Swaps the badges at once, since Start will not run again to do it while the panel
            // lives.
            show(para, false);
            show(okey, true);
        }
    }
    // The count stops at INT_MAX; adding one more would overflow.
    if (taps < INT_MAX) save.set_int(key, taps + 1);
}

// Each wrapper must pass the key and badges of the same service, in the same pairing as in Start,
// or the badges would disagree with the payments.
void yanpanelparaver::intaparasay() { parasay(keys::instapara, instagrampara, instagramokey); }
void yanpanelparaver::youtubeparasay() { parasay(keys::youtubepara, youtubepara, youtubeokey); }
void yanpanelparaver::tiktokparasay() { parasay(keys::tiktokpara, tiktokpara, tiktokokey); }
void yanpanelparaver::telegramparasay() { parasay(keys::telegrampara, telegrampara, telegramokey); }

void yanpanelparaver::instalink() { browser::open_url(instagram); }
void yanpanelparaver::youtubelink() { browser::open_url(youtube); }
void yanpanelparaver::tiktoklink() { browser::open_url(tiktok); }
void yanpanelparaver::telegramlink() { browser::open_url(telegram); }
void yanpanelparaver::weblink() { browser::open_url(website); }

}  // namespace citybus
