/*
 * Counts scene starts in the save store to decide when two prompts appear, and carries out the
 * actions that follow from them. Start raises both counters and shows or hides each prompt;
 * rateok, once set by rateokgir or paraver, stops later starts from touching the rate-us prompt.
 * paraver also credits the reward and hands over to the RManager found in Start for the review
 * itself.
 */
#include "promotion/moregamespref.h"

#include <algorithm>
#include <climits>

#include "platform/browser/url_opener.h"
#include "promotion/r_manager.h"
#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(moregamespref);

namespace {
void show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* p = o.get()) p->set_active(on);
}

// Adds one, stopping at the top rather than wrapping round.
int bump(SaveStore& save, const char* key) {
    // Start no longer resets the rateus count once rateok is set, so that count can keep growing;
    // at INT_MAX it stays put.
    const int v = save.get_int(key);
    const int next = v < INT_MAX ? v + 1 : v;
    save.set_int(key, next);
    return next;
}
}  // namespace

void moregamespref::describe(Describe<moregamespref>& d) {
    d.field("moregameimage", &moregamespref::moregameimage)
        .field("rateusimage", &moregamespref::rateusimage)
        .field("rmanager", &moregamespref::rmanager)
        .field("developerURL", &moregamespref::developerURL)
        .field("moneykeyname", &moregamespref::moneykeyname)
        .op("linkgir", &moregamespref::linkgir)
        .op("rateokgir", &moregamespref::rateokgir)
        .op("paraver", &moregamespref::paraver);
}

void moregamespref::Start() {
    rmanager = engine().find<RManager>();
    SaveStore& save = engine().save();
    const int moregame = bump(save, keys::moregame);
    const int rateus = bump(save, keys::rateus);
    // From a count of 0, the first two starts store 1 and 2 and hide the prompt; the third reaches
    // 3, shows it and stores 0 again.
    if (moregame == 3) {
        show(moregameimage, true);
        save.set_int(keys::moregame, 0);
    } else {
        show(moregameimage, false);
    }
    // Rated: the rate-us prompt keeps whatever the scene gave it.
    if (save.get_int(keys::rateok) != 0) return;
    if (rateus == 2) {
        show(rateusimage, true);
        save.set_int(keys::rateus, 0);
    } else {
        show(rateusimage, false);
    }
}

void moregamespref::linkgir() {
    if (SceneObject* prompt = moregameimage.get()) engine().destroy(*prompt);
    engine().save().set_int(keys::moregameok, 1);
    browser::open_url(developerURL);
}

void moregamespref::rateokgir() { engine().save().set_int(keys::rateok, 1); }

void moregamespref::paraver() {
    SaveStore& save = engine().save();
    save.set_int(keys::rateok, 1);
    if (moneykeyname.empty()) {
        log_line("moregamespref: no money key to pay the rating reward into");
    } else {
        // Added in 64 bits and capped: a balance of 2147480000 plus 5000 is 2147485000, which is
        // stored as 2147483647.
        const long long sum = static_cast<long long>(save.get_int(moneykeyname)) + kOdul;
        save.set_int(moneykeyname, static_cast<int>(std::min<long long>(sum, INT_MAX)));
    }
    if (RManager* review = rmanager.get())
        review->btnbas();
    else
        log_line("moregamespref: no RManager to ask for a review");
}

}  // namespace citybus
