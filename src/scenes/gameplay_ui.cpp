/*
 * Builds the driving scene's canvases one by one, filling a struct of references as it goes. Each
 * helper makes its controls and binds clicks, by operation name, to the shared MenuCanvas or to
 * panel switches. Later helpers read what earlier ones stored: the pause panel needs the pause
 * button and the driving canvas, and the map wiring needs both map buttons. The menu's own fields
 * are copied from the struct last, once the panels exist. The canvas numbers set the layering,
 * from 0 for the driving panel to 25 for settings.
 */
#include "scenes/gameplay_ui.h"

#include <string>
#include <tuple>

#include "hud/noticeonenable.h"
#include "scenes/panel_switch.h"
#include "scenes/ui_kit.h"

namespace citybus {

namespace {

const Color kInk{0.1f, 0.12f, 0.16f, 1};  // captions on white option buttons
const Color kGo{0.2f, 0.66f, 0.34f, 1};
const Color kStop{0.82f, 0.24f, 0.2f, 1};
// Nearly clear, so the board's dark panel shows through and the white job text stays readable on
// it.
const Color kRow{1, 1, 1, 0.07f};
const Color kMuted{0.78f, 0.82f, 0.88f, 1};
// The red part is 139/255, which with full green gives a yellow-green; the fuel bar starts full in
// this colour.
const Color kFuelHigh{0.545098f, 1, 0, 1};
const Color kKeyOff{1, 0, 0, 1};

// Pictures on or inside controls let the pointer through to the control.
Image& decor(Image& image) {
    image.raycastTarget = false;
    return image;
}

// Needs a child named "Text" that carries a Text, and dereferences it at once. Call it on buttons
// from ui::button, not on the engine key or the wheel, which are assembled by hand.
Text& caption(Button& b) { return *b.object().find_child("Text")->get_component<Text>(); }
// The Image shares the button's object, so a new tint or sprite changes the button's own face.
Image& background(Button& b) { return *b.get_component<Image>(); }

// A dark translucent board with a title, centred on its canvas, which it makes a modal panel: while
// it shows, the driving panel under it is out of play.
SceneObject& board(SceneObject& canvas, const std::string& name, const std::string& title, float w, float h) {
    // The overlay goes on the canvas and not on the panel, because the canvas is what the builders
    // and the switches turn on and off.
    canvas.add_component<UiOverlay>();
    Image& panel = ui::image(canvas, name, "c", 0, 0, w, h, ui::kPanel);
    // The title keeps 80 clear on each side: on the 820 wide mission board it is 660 wide, and the
    // close button takes only the outer 72 (56 wide, 16 in).
    ui::text(panel.object(), "Title", title, "t", 0, 22, w - 160, 48, 34, ui::kAccent);
    return panel.object();
}

// A white button that the menu tints to show the chosen option.
Button& option(SceneObject& parent, const std::string& name, const std::string& label, float x, float y) {
    // The settings panel places three of these per row at 240, 410 and 580; at 150 wide that
    // leaves gaps of 20 and ends at 730 of 760.
    Button& b = ui::button(parent, name, label, "tl", x, y, 150, 56, Color::white(), 24);
    caption(b).color = kInk;
    return b;
}

// A held control: pressed while the pointer is down on it.
Button& held(SceneObject& parent, const std::string& name, const std::string& label, const char* anchor,
             float x, float y, float w, float h, const std::string& sprite, Component& target,
             float font = 26) {
    Button& b = ui::button(parent, name, label, anchor, x, y, w, h, Color{1, 1, 1, 0.9f}, font);
    background(b).sprite = sprite;
    caption(b).color = kInk;
    // Press and release go by name to a component that lives elsewhere, so a target must offer
    // both pointerDown and pointerUp.
    b.onDown.push_back({Ref<Component>(target), "pointerDown"});
    b.onUp.push_back({Ref<Component>(target), "pointerUp"});
    return b;
}

// Each call adds another PanelSwitch, since one holds a single target. They sit on the menu's
// object and not on the panels, so a switch is not hidden together with the panel it hides.
PanelSwitch& switcher(SceneObject& holder, SceneObject& target) {
    auto& s = holder.add_component<PanelSwitch>();
    s.target = target;
    return s;
}

// Must run before the other helpers: build_pause_panel reads pausebutton and drivecanvas from the
// struct. Unlike the modal panels, this canvas is left active at the end.
void build_driving_panel(GamePlayUi& out, MenuCanvas& menu, SceneObject& eventsystem) {
    SceneObject& drive = ui::canvas("drivecanvas", 0);
    out.drivecanvas = drive;
    auto& onenable = drive.add_component<DRIVECANVASONENABLE>();
    onenable.eventsystem = eventsystem;
    out.drivecanvasonenable = onenable;

    // Fuel, top-left: icon, bar and percentage.
    Image& fuel = ui::image(drive, "Fuel", "tl", 20, 20, 330, 64, ui::kPanel);
    decor(ui::image(fuel.object(), "FuelIcon", "l", 12, 0, 40, 40, Color::white(), "fuel"));
    // In the 330 wide panel the icon spans 12 to 52, the track 62 to 252 and the percentage 256 to
    // 320, so a longer track would run into the number.
    Image& track = decor(ui::image(fuel.object(), "FuelTrack", "l", 62, 0, 190, 20, Color{0, 0, 0, 0.55f}));
    Image& bar = decor(ui::image(track.object(), "FuelBar", "fill", 0, 0, 0, 0, kFuelHigh));
    // The bar stretches over its track and shows the level through fillAmount, so its size stays
    // fixed; 1 matches the starting text of 100 percent.
    bar.filled = true;
    bar.fillAmount = 1;
    out.fuelvalue = bar;
    out.fuelvaluetex =
        ui::text(fuel.object(), "FuelPercent", "%100", "r", 10, 0, 64, 40, 24, Color::white(), "right");

    // Distance to the destination, top centre, on a canvas of its own: the route line finds the label
    // by its tag while the board is open and the driving panel is hidden.
    SceneObject& always = ui::canvas("distancecanvas", 1);
    Image& dist = ui::image(always, "Distance", "t", 0, 20, 380, 56, ui::kPanel);
    Text& disttex = ui::text(dist.object(), "disttex", "到达目的地!", "fill", 0, 0, 0, 0, 30, ui::kAccent);
    disttex.object().set_tag("disttex");
    out.disttex = disttex;

    // Top-right: settings and pause in a row, the big map and the camera below them.
    Button& settings = ui::button(drive, "Settings", "Settings", "tr", 20, 20, 130, 56, Color::white(), 24);
    caption(settings).color = kInk;
    settings.bind(menu, "settingsbas");
    out.settingsbutton = settings;
    // The same button is handed out twice: as a Button for its clicks and as its background Image,
    // which becomes the menu's Settingsbt.
    out.Settingsbt = background(settings);

    // Settings covers 20 to 150 from the right edge, so 160 leaves a gap of 10. The clicks are
    // bound in build_pause_panel, where the canvas to show exists.
    Button& pause = ui::button(drive, "Pause", "Pause", "tr", 160, 20, 120, 56);
    out.pausebutton = pause;

    // Bound at the end of build_gameplay_ui, after the big map's canvas has been made.
    out.bigmap = ui::button(drive, "BigMap", "Map", "tr", 20, 86, 130, 56);

    out.changecamera = ui::button(drive, "Camera", "Camera", "tr", 20, 152, 130, 56);

    // Speed, bottom centre.
    Image& speed = ui::image(drive, "Speed", "b", 0, 20, 200, 100, ui::kPanel);
    out.speedtex = ui::text(speed.object(), "SpeedText", "0", "t", 0, 6, 200, 60, 52);
    ui::text(speed.object(), "SpeedUnit", "km/h", "b", 0, 6, 200, 28, 20, kMuted);

    // Pedals, bottom-right: brake beside the gas.
    auto& gas = drive.add_component<PedalInput>();
    gas.kind = "gas";
    auto& brake = drive.add_component<PedalInput>();
    brake.kind = "brake";
    out.gas = gas;
    out.brake = brake;
    // The pedal picture says what it is; a tint tells the two apart.
    out.gasbutton = held(drive, "Gas", "", "br", 30, 30, 130, 220, "pedal", gas);
    background(*out.gasbutton).color = Color{0.84f, 1, 0.86f, 0.95f};
    // Begins 20 past the gas, which covers 30 to 160 from the right edge. Its top is at 200,
    // exactly where the engine key starts.
    out.brakebutton = held(drive, "Brake", "", "br", 180, 30, 140, 170, "pedal", brake);
    background(*out.brakebutton).color = Color{1, 0.84f, 0.82f, 0.95f};

    // Engine key above the brake, with the key indicator on it (red while the engine is off).
    Image& keyface = ui::image(drive, "EngineStart", "br", 185, 200, 100, 100, ui::kPanel, "circle");
    // The face keeps taking the pointer because it is the control itself; the key picture on it
    // goes through decor.
    Button& keybutton = keyface.object().add_component<Button>();
    out.key = decor(ui::image(keybutton.object(), "Key", "c", 0, -10, 50, 50, kKeyOff, "key"));
    ui::text(keybutton.object(), "KeyLabel", "ENGINE", "b", 0, 8, 100, 22, 17, kMuted);
    auto& dashboard = keybutton.object().add_component<DashboardButton>();
    keybutton.bind(dashboard, "press");
    out.enginestart = keybutton;
    out.enginestartcode = dashboard;

    // Steering, bottom-left: the left/right buttons or the wheel, by control mode.
    auto& left = drive.add_component<PedalInput>();
    left.kind = "left";
    auto& right = drive.add_component<PedalInput>();
    right.kind = "right";
    out.left = left;
    out.right = right;
    SceneObject& buttons = ui::rect(drive, "SteerButtons", "bl", 30, 40, 300, 140);
    out.steerbuttons = buttons;
    out.leftbutton = held(buttons, "Left", "<", "l", 0, 0, 140, 140, "circle", left, 64);
    out.rightbutton = held(buttons, "Right", ">", "r", 0, 0, 140, 140, "circle", right, 64);

    SceneObject& wheelgroup = ui::rect(drive, "SteerWheel", "bl", 30, 30, 240, 240);
    // The wheel and the left/right buttons share the bottom-left corner, so one of the two groups
    // has to start hidden.
    wheelgroup.set_active(false);
    out.steerwheelgroup = wheelgroup;
    Image& wheelimage = ui::image(wheelgroup, "Wheel", "fill", 0, 0, 0, 0, Color{1, 1, 1, 0.9f}, "wheel");
    auto& wheel = wheelimage.object().add_component<SteeringWheel>();
    Button& wheelbutton = wheelimage.object().add_component<Button>();
    // The same press and release wiring as held(), written out because the wheel picture is itself
    // the control and has no caption to colour.
    wheelbutton.onDown.push_back({Ref<Component>(wheel), "pointerDown"});
    wheelbutton.onUp.push_back({Ref<Component>(wheel), "pointerUp"});
    out.steeringwheel = wheel;

    // Gathers the inputs and both steering groups in one component, which build_gameplay_ui later
    // gives to the menu as mobil.
    auto& controls = drive.add_component<MobileControls>();
    controls.gasButton = gas;
    controls.brakeButton = brake;
    controls.leftButton = left;
    controls.rightButton = right;
    controls.steeringWheel = wheel;
    controls.buttonsGroup = buttons;
    controls.steeringWheelGroup = wheelgroup;
    out.mobil = controls;
}

// Builds five rows with placeholder texts. Job k + 1 sits at index k in each of the four vectors,
// so the push_backs must stay in step. The job buttons get no binding here.
void build_mission_board(GamePlayUi& out, MenuCanvas& menu) {
    SceneObject& canvas = ui::canvas("missioncanvas", 10);
    out.missioncanvas = canvas;
    SceneObject& panel = board(canvas, "Board", "Choose your next job", 820, 560);

    Button& close = ui::button(panel, "BoardClose", "X", "tr", 16, 16, 56, 56, kStop, 28);
    close.bind(menu, "newmissionclose");
    out.missionclose = close;

    // The new-job ribbon: shown when the board comes back after a job ("next"), hidden otherwise.
    Image& ribbon = ui::image(panel, "newmissionui", "t", 0, -22, 360, 40, ui::kAccent);
    ui::text(ribbon.object(), "Text", "Job done! Next passengers:", "fill", 0, 0, 0, 0, 22, kInk);
    out.newmissionui = ribbon.object();
    // The list has a rect of its own beside the ribbon, so hiding newmissionui leaves the headings
    // and rows in place.
    SceneObject& jobs = ui::rect(panel, "Jobs", "fill", 0, 0, 0, 0);
    // Headings are placed on the board, but row texts are placed inside rows that start at 20, so
    // each heading is 20 further in: 44 for 24, 330 for 310, 500 for 480. Move them in pairs.
    ui::text(jobs, "DestinationHead", "Destination", "tl", 44, 92, 280, 32, 20, kMuted, "left");
    ui::text(jobs, "DistanceHead", "Distance", "tl", 330, 92, 160, 32, 20, kMuted, "left");
    ui::text(jobs, "PayHead", "Pay", "tl", 500, 92, 120, 32, 20, kMuted, "left");
    for (int k = 0; k < 5; ++k) {
        const std::string n = std::to_string(k + 1);
        // Rows are 70 high and 82 apart: k = 0 starts at 130, and k = 4 starts at 458 and ends at
        // 528 of the board's 560. A sixth would end at 610, off the board.
        Image& row = ui::image(jobs, "JobRow" + n, "tl", 20, 130 + k * 82.0f, 780, 70, kRow);
        SceneObject& r = row.object();
        out.MissionTargetTex.push_back(ui::text(r, "Destination" + n, "Destination " + n, "l", 24, 0, 280, 56,
                                                26, Color::white(), "left"));
        out.MissionDistanceTex.push_back(
            ui::text(r, "Distance" + n, "0 KM", "l", 310, 0, 160, 56, 26, Color::white(), "left"));
        out.MissionMoneyTex.push_back(
            ui::text(r, "Pay" + n, "0 $", "l", 480, 0, 130, 56, 26, ui::kAccent, "left"));
        out.jobbuttons.push_back(ui::button(r, "job" + n, "Take job", "r", 12, 0, 150, 52, kGo, 24));
    }
    canvas.set_active(false);
}

// Also wires the pause button made earlier on the driving panel, so the two opposite swaps stand
// together: pause shows this canvas and hides the driving one, resume does the reverse.
void build_pause_panel(GamePlayUi& out, MenuCanvas& menu, SceneObject& holder) {
    SceneObject& canvas = ui::canvas("pausecanvas", 20);
    out.pausecanvas = canvas;
    SceneObject& panel = board(canvas, "PauseBoard", "Paused", 440, 400);

    Button& resume = ui::button(panel, "Resume", "Resume", "t", 0, 110, 320, 64, kGo, 28);
    // Back to full speed before the driving panel returns, so its one-second input pause is real time.
    resume.bind(menu, "resume");
    resume.bind(switcher(holder, canvas), "hide");
    resume.bind(switcher(holder, *out.drivecanvas), "show");
    out.resumebutton = resume;

    Button& restart = ui::button(panel, "PauseRestart", "Restart level", "t", 0, 194, 320, 64);
    restart.bind(menu, "restart");
    out.pauserestart = restart;

    Button& garage = ui::button(panel, "PauseGarage", "Garage", "t", 0, 278, 320, 64);
    garage.bind(menu, "garage");
    out.pausegarage = garage;

    // The pause button on the driving panel: slow the game, then swap the panels.
    Button& pause = *out.pausebutton;
    pause.bind(menu, "pause");
    pause.bind(switcher(holder, canvas), "show");
    pause.bind(switcher(holder, *out.drivecanvas), "hide");
    canvas.set_active(false);
}

// The images handed out are the ones the menu tints, so each must come from the button bound to
// the matching operation, such as arrow with opbutton and accelo with opsensor.
void build_settings_panel(GamePlayUi& out, MenuCanvas& menu) {
    SceneObject& canvas = ui::canvas("settingspanel", 25);
    out.settingspanel = canvas;
    SceneObject& panel = board(canvas, "SettingsBoard", "Settings", 760, 480);

    // Takes the same y as the options of its row (100, 190 or 280), so the label and the buttons
    // line up.
    auto row_label = [&](const char* name, const char* label, float y) {
        ui::text(panel, name, label, "tl", 40, y, 190, 56, 26, kMuted, "left");
    };
    row_label("ControlsLabel", "Controls", 100);
    Button& arrow = option(panel, "arrow", "Buttons", 240, 100);
    Button& accelo = option(panel, "accelo", "Tilt", 410, 100);
    Button& steer = option(panel, "steer", "Wheel", 580, 100);
    arrow.bind(menu, "opbutton");
    accelo.bind(menu, "opsensor");
    steer.bind(menu, "opsteer");

    row_label("QualityLabel", "Quality", 190);
    Button& low = option(panel, "Low", "Low", 240, 190);
    Button& medium = option(panel, "Medium", "Medium", 410, 190);
    Button& high = option(panel, "High", "High", 580, 190);
    low.bind(menu, "lowsec");
    medium.bind(menu, "mediumsec");
    high.bind(menu, "highsec");

    row_label("SoundLabel", "Sound", 280);
    Button& sound = ui::button(panel, "Sound", "Sound on", "tl", 240, 280, 150, 56, kGo, 24);
    sound.bind(menu, "sesac");
    // The red cover fills the whole button and carries its own caption, so showing or hiding this
    // one object switches the look between "Sound off" and "Sound on".
    Image& off = decor(ui::image(sound.object(), "soundofimage", "fill", 0, 0, 0, 0, kStop));
    ui::text(off.object(), "Text", "Sound off", "fill", 0, 0, 0, 0, 24);
    off.object().set_active(false);

    Button& close = ui::button(panel, "SettingsClose", "Close", "b", 0, 30, 240, 60);
    // The same operation as the Settings button on the driving panel, so one handler serves both
    // opening and closing.
    close.bind(menu, "settingsbas");

    out.arrow = background(arrow);
    out.accelo = background(accelo);
    out.steer = background(steer);
    out.Low = background(low);
    out.Medium = background(medium);
    out.High = background(high);
    out.arrowbutton = arrow;
    out.accelobutton = accelo;
    out.steerbutton = steer;
    out.lowbutton = low;
    out.mediumbutton = medium;
    out.highbutton = high;
    out.soundbutton = sound;
    out.soundofimage = off.object();
    out.settingsclose = close;
    canvas.set_active(false);
}

// The amounts are placeholders, and their texts are handed out to be filled later. Garage, restart
// and next go straight to the menu, while double pay gets no handler here.
void build_result_panel(GamePlayUi& out, MenuCanvas& menu) {
    SceneObject& canvas = ui::canvas("finishcanvas", 15);
    out.finishcanvas = canvas;
    SceneObject& panel = board(canvas, "ResultBoard", "Job complete!", 700, 500);

    // Returns a pointer because a lambda without a stated return type would turn the Text& into a
    // copy, and out would not refer to the text on screen. Label and value meet without overlap,
    // at 70 to 330 and 330 to 630 of the 700 wide board.
    auto line = [&](const char* name, const char* label, const char* value, float y, Color colour) {
        ui::text(panel, std::string(name) + "Label", label, "tl", 70, y, 260, 50, 28, kMuted, "left");
        return &ui::text(panel, name, value, "tr", 70, y, 300, 50, 32, colour, "right");
    };
    out.moneytex = *line("moneytex", "Pay", "+0 $", 100, ui::kAccent);
    out.totalmoneytex = *line("totalmoneytex", "Wallet", "0", 160, Color::white());
    out.adsmonettex = *line("adsmonettex", "Bonus", "+0 $", 220, ui::kAccent);

    Button& twice =
        ui::button(panel, "DoublePay", "Double pay (advert)", "t", 0, 300, 380, 60, ui::kAccent, 26);
    caption(twice).color = kInk;
    out.doublepay = twice;

    // The three buttons of 190 start at 40, 255 and 470 across the 700 wide board, which leaves 25
    // between them.
    Button& garage = ui::button(panel, "ResultGarage", "Garage", "bl", 40, 30, 190, 64);
    garage.bind(menu, "garage");
    Button& restart = ui::button(panel, "ResultRestart", "Restart", "b", 0, 30, 190, 64);
    restart.bind(menu, "restart");
    Button& next = ui::button(panel, "Next", "Next job", "br", 40, 30, 190, 64, kGo, 26);
    next.bind(menu, "next");
    out.finishgarage = garage;
    out.finishrestart = restart;
    out.nextbutton = next;
    canvas.set_active(false);
}

// Builds four messages that fill the same strip. The container and each message start inactive, so
// a message is seen only when both are activated.
void build_notices(GamePlayUi& out) {
    // Under the modal panels, and in the clear band between the top-right buttons and the bus.
    SceneObject& canvas = ui::canvas("NoticeCanvas", 6);
    // Spans 250 to 322 from the top; the lowest top-right button, the camera, ends at 208.
    SceneObject& container = ui::rect(canvas, "notice", "t", 0, 250, 640, 72);
    auto& code = container.add_component<noticecode>();
    out.notice = container;
    out.noticecontainer = code;

    // The return type is spelled out so callers get the object itself and not a copy. The message
    // takes 24 to 484 of the 640, which leaves the right end for the pay text from 496 or an icon
    // from 568.
    auto make = [&](const char* name, const std::string& message, Color colour) -> SceneObject& {
        Image& bg = ui::image(container, name, "fill", 0, 0, 0, 0, colour);
        ui::text(bg.object(), "Text", message, "l", 24, 0, 460, 72, 26, Color::white(), "left");
        bg.object().set_active(false);
        return bg.object();
    };
    SceneObject& chosen = make("noticeintrailer", "Job taken! Drive to the stop", ui::kPanel);
    out.noticemoneytex =
        ui::text(chosen, "noticemoneytex", "+0$", "r", 24, 0, 120, 72, 30, ui::kAccent, "right");
    SceneObject& target = make("noticetarget", "Passengers aboard: follow the line", ui::kPanel);
    SceneObject& money = make("noticemoney", "Pay added to your wallet", Color{0.12f, 0.42f, 0.22f, 0.92f});
    decor(ui::image(money, "Check", "r", 24, 0, 48, 48, Color::white(), "check"));
    SceneObject& fuel =
        make("noticefuelin", "Low fuel! Fill up at a station", Color{0.6f, 0.16f, 0.12f, 0.92f});
    decor(ui::image(fuel, "FuelIcon", "r", 24, 0, 48, 48, Color::white(), "fuel"));

    std::vector<Ref<SceneObject>> all{chosen, target, money, fuel};
    code.noticegroups = all;
    for (const Ref<SceneObject>& n : all) {
        // Each notice lists the other three but not itself, or it would hide itself on appearing.
        // A new notice must join the list above, or it will neither hide the others nor be hidden
        // by them.
        auto& replace = n->add_component<noticeonenable>();
        for (const Ref<SceneObject>& other : all)
            if (other != n) replace.kapatilcak.push_back(other);
    }
    out.noticeintrailer = chosen;
    out.noticetarget = target;
    out.noticemoney = money;
    out.noticefuelin = fuel;
    container.set_active(false);
}

// The big map: a full-screen overlay over the whole city's map (its camera hangs under the panel, so
// it draws only while the panel shows), with a title, a key to the marks and the close button.
void build_big_map_panel(GamePlayUi& out) {
    // Not made with board(), so no UiOverlay is added here; the driving panel is out of play
    // because opening the map hides it.
    SceneObject& canvas = ui::canvas("BigMapPanel", 12);
    out.bigmappanel = canvas;
    Image& title = ui::image(canvas, "BigMapTitle", "tl", 20, 20, 240, 56, ui::kPanel);
    ui::text(title.object(), "Text", "City map", "fill", 0, 0, 0, 0, 30, ui::kAccent);
    Button& close = ui::button(canvas, "BigMapClose", "Close map", "tr", 20, 20, 180, 56, ui::kAccent, 24);
    caption(close).color = kInk;
    out.bigmapclose = close;

    Image& key = ui::image(canvas, "BigMapKey", "bl", 20, 20, 560, 52, ui::kPanel);
    // The marks start at 16, 152, 288 and 424, and each text begins 28 after its mark, so the last
    // ends at 552 of the key's 560. A fifth needs a wider key.
    float x = 16;
    // The tuples hold the string literals as pointers, so the four entries share one type whatever
    // their lengths, as the braced list requires.
    for (auto [name, label, colour] :
         {std::tuple{"KeyBus", "Your bus", kMapBus}, std::tuple{"KeyStop", "Pick-up stop", kMapStop},
          std::tuple{"KeyDestination", "Destination", kMapDestination},
          std::tuple{"KeyRoute", "Route", kMapRoute}}) {
        decor(ui::image(key.object(), std::string(name) + "Mark", "l", x, 0, 22, 22, colour, "circle"));
        ui::text(key.object(), std::string(name) + "Text", label, "l", x + 28, 0, 100, 40, 18, Color::white(),
                 "left");
        x += 136;
    }
    canvas.set_active(false);
}

// Here the canvas stays active and its children start hidden, so each can be shown without the
// others.
void build_overlay(GamePlayUi& out) {
    SceneObject& canvas = ui::canvas("OverlayCanvas", 5);
    // Starts 150 from the bottom, 30 above the speed panel, which ends at 120.
    Image& hint = ui::image(canvas, "busortala", "b", 0, 150, 520, 60, ui::kPanel);
    ui::text(hint.object(), "Text", "Park the bus inside the bay", "fill", 0, 0, 0, 0, 28, ui::kAccent);
    hint.object().set_active(false);
    out.busortala = hint.object();

    SceneObject& ads = ui::rect(canvas, "adscoming", "t", 0, 180, 360, 60);
    ads.set_active(false);
    out.adscoming = ads;

    SceneObject& marker = ui::rect(canvas, "trackui", "c", 0, 0, 64, 64);
    marker.set_active(false);
    out.trackui = marker;
}

}  // namespace

// Makes the shared objects first, then the panels in the order their dependencies need, then the
// links between them. The result holds references to objects that live in the scene.
GamePlayUi build_gameplay_ui() {
    Engine& e = engine();
    GamePlayUi out;

    SceneObject& events = e.create_object("EventSystem");
    events.add_component<EventSystem>();
    out.eventsystem = events;

    SceneObject& blurobject = e.create_object("ScreenBlur");
    auto& blur = blurobject.add_component<ScreenBlur>();
    // Starts off, so the scene opens sharp; the menu receives it below as blurcode.
    blur.set_enabled(false);
    out.blur = blur;

    // One object carries the menu and the switches that switcher() adds. Those switches target
    // canvases and not this object, so it stays active whichever panel shows.
    SceneObject& holder = e.create_object("MenuCanvas");
    auto& menu = holder.add_component<MenuCanvas>();
    out.menuobject = holder;
    out.menu = menu;

    build_driving_panel(out, menu, events);
    build_mission_board(out, menu);
    build_pause_panel(out, menu, holder);
    build_settings_panel(out, menu);
    build_result_panel(out, menu);
    build_notices(out);
    build_overlay(out);
    build_big_map_panel(out);

    // The map button opens the big map in place of the driving panel; its close button brings the
    // panel back. The game runs on meanwhile (the map is no pause), with the pedals let go.
    Button& map = *out.bigmap;
    Button& mapclose = *out.bigmapclose;
    // Both buttons call the menu first and then swap the panels. The two halves mirror each other,
    // so a change to one needs its counterpart in the other.
    map.bind(menu, "biglineac");
    map.bind(switcher(holder, *out.bigmappanel), "show");
    map.bind(switcher(holder, *out.drivecanvas), "hide");
    mapclose.bind(menu, "biglinekapa");
    mapclose.bind(switcher(holder, *out.bigmappanel), "hide");
    mapclose.bind(switcher(holder, *out.drivecanvas), "show");

    // Copied only now because the builders above fill these fields; an earlier copy would hand the
    // menu empty references.
    menu.drivecanvas = out.drivecanvas;
    menu.missioncanvas = out.missioncanvas;
    menu.newmissionui = out.newmissionui;
    menu.pausecanvas = out.pausecanvas;
    menu.finishcanvas = out.finishcanvas;
    menu.blurcode = blur;
    menu.Settingsbt = out.Settingsbt;
    menu.settingspanel = out.settingspanel;
    menu.Low = out.Low;
    menu.Medium = out.Medium;
    menu.High = out.High;
    menu.arrow = out.arrow;
    menu.steer = out.steer;
    menu.accelo = out.accelo;
    menu.soundofimage = out.soundofimage;
    menu.mobil = out.mobil;
    menu.notice = out.notice;
    menu.noticemoney = out.noticemoney;
    return out;
}

}  // namespace citybus
