/*
 * Lays out the garage's promotion on a canvas of its own: a column of link buttons that also count
 * towards rewards, two prompts that start hidden, and a rewarded advert button. The builder at the
 * bottom first makes the adverts and one object with three promotion components, then passes these
 * to two helpers. The helpers bind each button to operations by name and store in the components
 * the objects they have to show or hide. No money is added here; that is left to the bound
 * operations.
 */
#include "scenes/garage_social.h"

#include "platform/kits/review/review_service.h"
#include "scenes/panel_switch.h"
#include "scenes/promotion_links.h"
#include "scenes/ui_kit.h"
#include "state/save_keys.h"

namespace citybus {

namespace {

const Color kPaid{0.2f, 0.7f, 0.32f, 1};
const Color kInk{0.1f, 0.12f, 0.16f, 1};
const Color kMuted{0.78f, 0.82f, 0.88f, 1};

// Needs the button to have a child named Text, even when its label is empty, as the advert
// button's is.
Text& caption(Button& b) { return *b.object().find_child("Text")->get_component<Text>(); }

// Each call puts another PanelSwitch on the target itself, so the rate panel, which two buttons
// close, carries two that act alike.
PanelSwitch& closer(SceneObject& target) {
    auto& s = target.add_component<PanelSwitch>();
    s.target = target;
    return s;
}

// One row of the social panel. The last two fields are pointers to members, so a single loop can
// fill a different pair of fields in the same component for each service; a new service needs its
// own pair there, and its own two operations.
struct Service {
    const char* name;
    Color colour;
    const char* link;
    const char* reward;
    Ref<SceneObject> yanpanelparaver::*para;
    Ref<SceneObject> yanpanelparaver::*okey;
};

// Right edge, under the wallet and above the level list (the garage shows it with the level list
// only): a row per service; its button opens the page and counts the tap towards the reward.
SceneObject& build_social_panel(SceneObject& canvas, yanpanelparaver& social) {
    SceneObject& panel =
        ui::image(canvas, "SocialPanel", "tr", 16, 88, 176, 392, ui::kPanel, "rounded").object();
    ui::text(panel, "Title", "FOLLOW US", "t", 0, 10, 160, 30, 22, ui::kAccent);
    ui::text(panel, "Offer", "+5000 $ each", "t", 0, 38, 160, 24, 17, kMuted);
    const Service services[] = {
        {"Instagram",
         {0.76f, 0.2f, 0.5f, 1},
         "instalink",
         "intaparasay",
         &yanpanelparaver::instagrampara,
         &yanpanelparaver::instagramokey},
        {"YouTube",
         {0.85f, 0.12f, 0.1f, 1},
         "youtubelink",
         "youtubeparasay",
         &yanpanelparaver::youtubepara,
         &yanpanelparaver::youtubeokey},
        {"TikTok",
         {0.1f, 0.1f, 0.12f, 1},
         "tiktoklink",
         "tiktokparasay",
         &yanpanelparaver::tiktokpara,
         &yanpanelparaver::tiktokokey},
        {"Telegram",
         {0.16f, 0.6f, 0.86f, 1},
         "telegramlink",
         "telegramparasay",
         &yanpanelparaver::telegrampara,
         &yanpanelparaver::telegramokey},
    };
    // Rows are 56 high on a step of 64, so they start at 70, 134, 198 and 262, and y leaves the
    // loop at 326. The website button then runs from 332 to 382, which is 10 short of the panel's
    // height of 392; a fifth service would need a taller panel.
    float y = 70;
    for (const Service& s : services) {
        Button& b = ui::button(panel, s.name, s.name, "tl", 10, y, 156, 56, s.colour, 20);
        caption(b).alignment = "left";
        // The caption ends at 10 + 100 = 110, just where the reward mark begins: 156 - 6 - 40 =
        // 110.
        layout(*b.object().find_child("Text"), "l", 10, 0, 100, 56);
        b.bind(social, s.link);
        b.bind(social, s.reward);
        Image& para = ui::image(b.object(), "Reward", "r", 6, 0, 40, 30, ui::kAccent, "rounded");
        para.raycastTarget = false;
        ui::text(para.object(), "Text", "$", "fill", 0, 0, 0, 0, 20, kInk);
        Image& okey = ui::image(b.object(), "Collected", "r", 8, 0, 34, 34, kPaid, "check");
        okey.raycastTarget = false;
        okey.object().set_active(false);
        // The two marks lie over the same end of the row, so the component gets both and can swap
        // one for the other. The tick starts off.
        social.*s.para = para.object();
        social.*s.okey = okey.object();
        y += 64;
    }
    // The website earns nothing: it has one operation and no marks.
    Button& web = ui::button(panel, "Website", "Website", "tl", 10, y + 6, 156, 50, ui::kButton, 20);
    web.bind(social, "weblink");
    return panel;
}

// Beside the side panel, over the showroom: the more-games prompt and the rate-us prompt side by
// side; the rewarded advert in the side panel's gap between the tabs and the social row.
void build_prompts(SceneObject& canvas, moregamespref& prompts, RManager& review, ReklamControl& adverts,
                   GarageSocial& out) {
    Image& more = ui::image(canvas, "MoreGames", "tl", 272, 96, 176, 170, ui::kPanel, "rounded");
    ui::text(more.object(), "Title", "MORE GAMES", "t", 0, 12, 160, 30, 22, ui::kAccent);
    ui::text(more.object(), "Line", "from our studio", "t", 0, 44, 160, 26, 18, kMuted);
    Button& show = ui::button(more.object(), "Show", "Show me", "b", 0, 16, 150, 56, ui::kButton, 22);
    show.bind(prompts, "linkgir");
    Button& skip = ui::button(more.object(), "Close", "X", "tr", 4, 4, 32, 32, {0.3f, 0.32f, 0.36f, 1}, 18);
    skip.bind(closer(more.object()), "hide");
    more.object().set_active(false);
    prompts.moregameimage = more.object();

    Image& rate = ui::image(canvas, "RateUs", "tl", 460, 96, 176, 230, ui::kPanel, "rounded");
    SceneObject& r = rate.object();
    ui::text(r, "Title", "RATE US", "t", 0, 12, 160, 30, 22, ui::kAccent);
    ui::text(r, "Line", "+5000 $", "t", 0, 44, 160, 26, 20, Color::white());
    Button& rate_button = ui::button(r, "Rate", "Rate", "t", 0, 80, 150, 56, kPaid, 24);
    rate_button.bind(prompts, "paraver");
    Button& rated = ui::button(r, "Rated", "Already rated", "b", 0, 14, 150, 40, {0.3f, 0.32f, 0.36f, 1}, 16);
    // Both this button and the X hide the prompt, but only this one also runs rateokgir.
    rated.bind(prompts, "rateokgir");
    rated.bind(closer(r), "hide");
    Button& close = ui::button(r, "Close", "X", "tr", 4, 4, 32, 32, {0.3f, 0.32f, 0.36f, 1}, 18);
    close.bind(closer(r), "hide");
    Text& error =
        ui::text(r, "Error", "Rating is not available now", "t", 0, 82, 160, 52, 17, {1, 0.45f, 0.35f, 1});
    error.object().set_active(false);
    r.set_active(false);
    prompts.rateusimage = r;
    // The error text lies where the Rate button is, 82 to 134 against 80 to 136, so the two can't
    // be read together; the component holds both to trade them.
    review.ratebtn = rate_button.object();
    review.error = error.object();

    // The same rewarded slot as the double pay, which skips its reward: this one pays it.
    Button& money = ui::button(canvas, "RewardedMoney", "", "tl", 28, 498, 216, 60, ui::kAccent, 20);
    caption(money).text = "Advert: +" + std::to_string(kRewardedAdvertMoney) + " $";
    caption(money).color = kInk;
    // Bound ahead of videoac, so that the reward is switched on before the video is asked for.
    money.bind(adverts, "skipadfalse");
    money.bind(adverts, "videoac");
    out.rewardedmoney = money;
}

}  // namespace

GarageSocial build_garage_social() {
    GarageSocial out;
    // Comes first because the advert button is bound to the control made here.
    out.adverts = build_scene_adverts();
    // The store's review service is up from the garage's start, so scripts can say how it answers.
    review::ReviewService::get().store();

    SceneObject& manager = engine().create_object("Promotion");
    // Made before the social component, which keeps a reference to it.
    auto& prompts = manager.add_component<moregamespref>();
    prompts.developerURL = links::developer;
    prompts.moneykeyname = keys::money;
    auto& social = manager.add_component<yanpanelparaver>();
    social.instagram = links::instagram;
    social.youtube = links::youtube;
    social.tiktok = links::tiktok;
    social.telegram = links::telegram;
    social.website = links::website;
    social.moregamecode = prompts;
    auto& review = manager.add_component<RManager>();

    SceneObject& canvas = ui::canvas("PromotionCanvas", 10);
    // The components must exist by now, since the helpers both bind to them and write into their
    // fields.
    out.socialpanel = build_social_panel(canvas, social);
    build_prompts(canvas, prompts, review, *out.adverts.control, out);
    out.canvas = canvas;
    out.social = social;
    out.prompts = prompts;
    out.review = review;
    return out;
}

}  // namespace citybus
