/*
 * Runs the driving scene's panels from button presses and delayed calls, changing game speed, blur
 * and the hold on the bus along with them. Start looks up the managers, schedules the bus
 * reference and matches the settings pictures to the current control mode, volume and quality
 * level. Leaving goes from garage or restart through a delayed step to load, which saves the scene
 * name and calls the loader. For another job, next clears the board's flags and schedules the
 * notices and then newmission, which holds the bus until newmissionclose frees it.
 */
#include "hud/menu_canvas.h"

#include "missions/car_manager.h"
#include "missions/mission_system.h"
#include "platform/audio/audio_listener.h"
#include "platform/physics/rigidbody.h"
#include "platform/quality.h"
#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(MenuCanvas);

namespace {

// Panels are optional: an unwired one is skipped without a log line, so callers need no checks.
void show(const Ref<SceneObject>& panel, bool on) {
    if (SceneObject* o = panel.get()) o->set_active(on);
}

void tint(const Ref<Image>& image, const Color& c) {
    if (Image* i = image.get()) i->color = c;
}

}  // namespace

// The delayed calls below name their methods by the strings given to op here, so renaming one
// means changing both places.
void MenuCanvas::describe(Describe<MenuCanvas>& d) {
    d.field("levelcode", &MenuCanvas::levelcode)
        .field("drivecanvas", &MenuCanvas::drivecanvas)
        .field("missioncanvas", &MenuCanvas::missioncanvas)
        .field("newmissionui", &MenuCanvas::newmissionui)
        .field("pausecanvas", &MenuCanvas::pausecanvas)
        .field("finishcanvas", &MenuCanvas::finishcanvas)
        .field("blurcode", &MenuCanvas::blurcode)
        .field("Player", &MenuCanvas::Player)
        .field("Settingsbt", &MenuCanvas::Settingsbt)
        .field("settings", &MenuCanvas::settings)
        .field("settingspanel", &MenuCanvas::settingspanel)
        .field("Low", &MenuCanvas::Low)
        .field("Medium", &MenuCanvas::Medium)
        .field("High", &MenuCanvas::High)
        .field("arrow", &MenuCanvas::arrow)
        .field("steer", &MenuCanvas::steer)
        .field("accelo", &MenuCanvas::accelo)
        .field("soundofimage", &MenuCanvas::soundofimage)
        .field("mobil", &MenuCanvas::mobil)
        .field("notice", &MenuCanvas::notice)
        .field("noticemoney", &MenuCanvas::noticemoney)
        .field("gamecamera", &MenuCanvas::gamecamera)
        .field("missioncode", &MenuCanvas::missioncode)
        .field("carcode", &MenuCanvas::carcode)
        .field("bigline", &MenuCanvas::bigline)
        .op("biglineac", &MenuCanvas::biglineac)
        .op("biglinekapa", &MenuCanvas::biglinekapa)
        .op("playersec", &MenuCanvas::playersec)
        .op("garage", &MenuCanvas::garage)
        .op("garageac", &MenuCanvas::garageac)
        .op("restart", &MenuCanvas::restart)
        .op("restartac", &MenuCanvas::restartac)
        .op("next", &MenuCanvas::next)
        .op("newmissionclose", &MenuCanvas::newmissionclose)
        .op("noticecek", &MenuCanvas::noticecek)
        .op("pause", &MenuCanvas::pause)
        .op("resume", &MenuCanvas::resume)
        .op("blurac", &MenuCanvas::blurac)
        .op("blurkapa", &MenuCanvas::blurkapa)
        .op("settingsbas", &MenuCanvas::settingsbas)
        .op("newmission", &MenuCanvas::newmission)
        .op("opbutton", &MenuCanvas::opbutton)
        .op("opsensor", &MenuCanvas::opsensor)
        .op("opsteer", &MenuCanvas::opsteer)
        .op("controldenetle", &MenuCanvas::controldenetle)
        .op("sesac", &MenuCanvas::sesac)
        .op("sescontrol", &MenuCanvas::sescontrol)
        .op("lowsec", &MenuCanvas::lowsec)
        .op("mediumsec", &MenuCanvas::mediumsec)
        .op("highsec", &MenuCanvas::highsec);
}

void MenuCanvas::Start() {
    // Both references are overwritten by the search, so values wired in the scene do not survive
    // Start.
    carcode = engine().find<CarManager>();
    levelcode = engine().find<LevelManager>();
    // The bus spawner has chosen the bus by then.
    ScheduleCall("playersec", 0.5f);
    controldenetle();
    sescontrol();
    show(newmissionui, false);
    apply_quality_at_start(QualitySettings::level());
}

// Player is copied once, so a later change of Selectcar is not followed. While Player is empty,
// freeze_player only logs.
void MenuCanvas::playersec() {
    if (!carcode) {
        log_line("MenuCanvas: no CarManager in the scene; no bus to hold");
        return;
    }
    Player = carcode->Selectcar;
}

// --- leaving the level ---------------------------------------------------------------------------

void MenuCanvas::garage() {
    // Back to full speed first, so the second before the load is a real second.
    Time::set_time_scale(1);
    ScheduleCall("garageac", 1.0f);
}

void MenuCanvas::garageac() {
    load("Garage");
    // A pause pressed during the one-second wait would have slowed the game to 0.1 again; this
    // puts it back to full speed.
    Time::set_time_scale(1);
}

void MenuCanvas::restart() {
    // At the pause speed of 0.1 the one-second wait would last ten real seconds, so the speed is
    // reset before scheduling.
    Time::set_time_scale(1);
    ScheduleCall("restartac", 1.0f);
}

void MenuCanvas::restartac() {
    load("GamePlay");
    Time::set_time_scale(1);
}

// Levelsec takes no argument, so the target scene is written to the save under clicklevel before
// the call. The name is saved even when no loader is found and nothing loads.
void MenuCanvas::load(const char* scene) {
    engine().save().set_string(keys::clicklevel, scene);
    SceneLoadManagers* loader = levelcode ? levelcode->levelcode.get() : nullptr;
    if (!loader) {
        log_line(std::string("MenuCanvas: no scene loader; \"") + scene + "\" is not loaded");
        return;
    }
    loader->Levelsec();
}

// --- jobs ----------------------------------------------------------------------------------------

void MenuCanvas::next() {
    set_blur(false);
    Time::set_time_scale(1);
    // The job flags drop at once, ahead of the delayed steps, so the board is already cleared when
    // its panel returns.
    if (MissionSystem* board = missioncode.get()) {
        board->missionactive = false;
        board->missionstarted = false;
    } else {
        log_line("MenuCanvas: no mission board wired; the job flags stay as they are");
    }
    // Counted from the press, the notices appear at 0.5 s and the board at 3 s, which leaves 2.5 s
    // between them.
    ScheduleCall("noticecek", 0.5f);
    ScheduleCall("newmission", 3.0f);
}

void MenuCanvas::newmission() {
    show(newmissionui, true);
    show(missioncanvas, true);
    show(drivecanvas, false);
    show(pausecanvas, false);
    show(finishcanvas, false);
    set_blur(true);
    // Held in place on the board, still free to turn.
    freeze_player(true);
}

// Undoes newmission: the driving controls come back, the board panels go, and both the blur and
// the hold on the bus end.
void MenuCanvas::newmissionclose() {
    show(newmissionui, false);
    show(drivecanvas, true);
    show(pausecanvas, false);
    show(finishcanvas, false);
    show(missioncanvas, false);
    set_blur(false);
    freeze_player(false);
}

void MenuCanvas::noticecek() {
    show(notice, true);
    show(noticemoney, true);
}

void MenuCanvas::freeze_player(bool frozen) {
    SceneObject* bus = Player.get();
    Rigidbody* body = bus ? bus->get_component<Rigidbody>() : nullptr;
    if (!body) {
        log_line(bus ? "MenuCanvas: the bus has no rigid body; it is not held or freed"
                     : "MenuCanvas: no bus yet; it is not held or freed");
        return;
    }
    // The constraints are replaced as a whole, so freeing the bus also drops any hold that other
    // code put on the same body.
    body->constraints = frozen ? RigidbodyConstraints::FreezePosition : RigidbodyConstraints::None;
}

// --- pause and panels ----------------------------------------------------------------------------

void MenuCanvas::set_blur(bool on) {
    if (ScreenBlur* b = blurcode.get()) b->set_enabled(on);
}

void MenuCanvas::pause() {
    // At 0.1, five real seconds move the game on by half a second; physics and delayed calls keep
    // running, only slower.
    Time::set_time_scale(kPauseTimeScale);
    set_blur(true);
}

void MenuCanvas::resume() {
    Time::set_time_scale(1);
    set_blur(false);
    // The flag must fall together with the panel. Left true, the next press of the settings button
    // would count as a close and the panel would stay hidden.
    settings = false;
    tint(Settingsbt, kUnselected);
    show(settingspanel, false);
}

void MenuCanvas::blurac() {
    Time::set_time_scale(kPauseTimeScale);
    set_blur(true);
}

// Unlike resume, this leaves the settings panel and its flag as they are.
void MenuCanvas::blurkapa() {
    Time::set_time_scale(1);
    set_blur(false);
}

void MenuCanvas::settingsbas() {
    // The old state is kept because the flag flips before the tint and the panel are set from it.
    const bool was_open = settings;
    settings = !settings;
    tint(Settingsbt, was_open ? kUnselected : kSelected);
    show(settingspanel, !was_open);
}

// --- settings ------------------------------------------------------------------------------------

void MenuCanvas::opbutton() {
    // The mode numbers passed by these three buttons are the ones controldenetle reads back: 0
    // lights arrow, 1 accelo and 2 steer.
    if (mobil) mobil->SetMobileController(0);
    controldenetle();
}

void MenuCanvas::opsensor() {
    if (mobil) mobil->SetMobileController(1);
    controldenetle();
}

void MenuCanvas::opsteer() {
    if (mobil) mobil->SetMobileController(2);
    controldenetle();
}

// Lights the button from the mode the controls hold, not from the button pressed, so Start and the
// three mode buttons share it. An unknown mode repaints nothing and earlier tints stay.
void MenuCanvas::controldenetle() {
    MobileControls* controls = mobil.get();
    if (!controls) {
        log_line("MenuCanvas: no mobile controls wired; the control mode is not shown");
        return;
    }
    switch (controls->mobileController) {
        case 0:
            light_control(arrow.get());
            break;
        case 1:
            light_control(accelo.get());
            break;
        case 2:
            light_control(steer.get());
            break;
        default:
            break;  // a mode the panel has no button for
    }
}

// Repaints all three options, so the previously chosen one loses its tint. If the chosen image is
// unwired, lit is null and the wired options all turn white.
void MenuCanvas::light_control(Image* lit) {
    for (const Ref<Image>* option : {&arrow, &accelo, &steer})
        tint(*option, option->get() == lit ? kSelected : kUnselected);
}

void MenuCanvas::sesac() {
    // Works as a mute switch and does not remember the old level: 0.5 goes to 0, and the next
    // press gives 1.
    AudioListener::set_volume(AudioListener::volume() == 0 ? 1.0f : 0.0f);
    sescontrol();
}

// The picture is the muted sign: it shows only at a volume of exactly 0.
void MenuCanvas::sescontrol() { show(soundofimage, AudioListener::volume() == 0); }

void MenuCanvas::light_quality(Image* lit) {
    for (const Ref<Image>* option : {&Low, &Medium, &High})
        tint(*option, option->get() == lit ? kSelected : kUnselected);
}

// Used by the buttons, so it changes the platform's quality level too, which
// apply_quality_at_start leaves alone.
void MenuCanvas::set_quality(Image* lit, int level, int frame_rate, float far_distance) {
    light_quality(lit);
    QualitySettings::set_level(level);
    Application::set_target_frame_rate(frame_rate);
    if (Camera* cam = gamecamera.get()) cam->farClipPlane = far_distance;
}

void MenuCanvas::lowsec() { set_quality(Low.get(), 0, 30, 250); }
void MenuCanvas::mediumsec() { set_quality(Medium.get(), 2, 60, 750); }
void MenuCanvas::highsec() { set_quality(High.get(), 5, 60, 1000); }

// The level is already in force at the start, so only the lit button, frame rate and view distance
// follow from it. Level 3, for example, lights Medium and sets 60 frames and a far distance of
// 650.
void MenuCanvas::apply_quality_at_start(int level) {
    struct Row {
        Image* lit;
        int frame_rate;
        float far_distance;
    };
    // Levels 1, 3 and 4 are reachable only as the platform's starting level, never by a button.
    const Row rows[] = {{Low.get(), 30, 250},    {Low.get(), 45, 350},    {Medium.get(), 60, 500},
                        {Medium.get(), 60, 650}, {Medium.get(), 60, 750}, {High.get(), 60, 1000}};
    // A level outside 0 to 5 has no row; the tints, frame rate and camera then keep their present
    // values.
    if (level < 0 || level >= static_cast<int>(std::size(rows))) return;
    const Row& row = rows[level];
    light_quality(row.lit);
    Application::set_target_frame_rate(row.frame_rate);
    if (Camera* cam = gamecamera.get()) cam->farClipPlane = row.far_distance;
}

}  // namespace citybus
