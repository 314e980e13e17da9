/*
 * Fits fuel onto an already built driving scene: gauges, two modal panels, filling notices and the
 * pumps with their hoses. The build functions share one GameplayFuel and their order matters. The
 * panels give the empty-tank canvas to the gauge made before them, and the pumps take the money
 * panel and the notices made before them. Gauge, advert panel and pumps all hold the same fuel bar
 * image from the interface.
 */
#include "scenes/gameplay_fuel.h"

#include <string>

#include "bus/fuelcanvasonenable.h"
#include "bus/startarrow.h"
#include "hud/noticeonenable.h"
#include "platform/render/line_renderer.h"
#include "scenes/fuel_stations.h"
#include "scenes/panel_switch.h"
#include "scenes/ui_kit.h"
#include "world/see_through_roof.h"

namespace citybus {

namespace {

const Color kInk{0.1f, 0.12f, 0.16f, 1};
const Color kMuted{0.78f, 0.82f, 0.88f, 1};
const Color kHose{0.08f, 0.08f, 0.09f, 1};

// Takes a picture out of hit testing so it can't catch presses meant for a control, and returns it
// so the call can wrap ui::image.
Image& decor(Image& image) {
    image.raycastTarget = false;
    return image;
}

// The bar's icon: a sibling of the bar's track in the fuel box.
SceneObject* fuel_icon(const GamePlayUi& ui) {
    // The icon is reached by climbing from the bar's fill to its track and then to the box; a
    // missing step gives null, which the caller handles.
    if (!ui.fuelvalue) return nullptr;
    SceneObject* track = ui.fuelvalue->object().parent();
    SceneObject* box = track ? track->parent() : nullptr;
    return box ? box->find_child("FuelIcon") : nullptr;
}

void build_gauges(GameplayFuel& out, GameplayWorld& world, GamePlayUi& ui, GameplayMissions& missions) {
    SceneObject& drive = *ui.drivecanvas;
    if (ui.fuelvalue) ui.fuelvalue->fillAmount = kStartFuel;

    // The low-fuel icon takes the normal one's place while the tank runs low.
    SceneObject* normal = fuel_icon(ui);
    if (!normal) log_line("GamePlay: the fuel bar has no icon beside it");
    // With no normal icon the low one goes straight on the driving panel, and the gauge gets a
    // null fuelnorm.
    SceneObject* box = normal ? normal->parent() : &drive;
    Image& low = decor(ui::image(*box, "FuelLowIcon", "l", 12, 0, 40, 40, fuelui::low_colour(), "fuel"));
    low.object().set_active(false);
    out.fuellow = low.object();

    // Left of the engine key, pointing at it.
    Image& arrow = decor(ui::image(drive, "StartArrow", "br", 300, 245, 80, 60, ui::kAccent, "arrow"));
    arrow.object().add_component<startarrow>().arrow = arrow;
    arrow.object().set_active(false);
    out.startarrow = arrow.object();

    auto& gauge = drive.add_component<fuelui>();
    gauge.fuelvalue = ui.fuelvalue;
    gauge.fuelvaluetex = ui.fuelvaluetex;
    gauge.fuelnorm = normal;
    gauge.fuellow = low.object();
    gauge.gascode = ui.gas;
    gauge.enginestart = ui.enginestart;
    gauge.enginestartcode = ui.enginestartcode;
    gauge.scenecode = missions.vehicles;
    gauge.startarrow = arrow.object();
    gauge.notice = ui.notice;
    gauge.noticefuelin = ui.noticefuelin;
    // The gauge's fuellowcanvas is still unset here; build_panels fills it in through this
    // reference.
    out.gauge = gauge;

    // Every bus gets a FuelDash, not just the chosen one, so dashes keeps the order and size of
    // world.buses.
    for (const BusParts& bus : world.buses) {
        auto& dash = bus.root->add_component<FuelDash>();
        dash.fueldash = bus.fuel_needle;
        dash.lowfueldash = bus.fuel_lamp;
        dash.fueldashf = bus.fuel_sweep;
        out.dashes.push_back(dash);
    }
}

// A dark board with a title and a line of text, centred on a modal canvas of its own; built hidden.
SceneObject& panel_canvas(const std::string& name, int order, const std::string& title,
                          const std::string& message, Color title_colour) {
    SceneObject& canvas = ui::canvas(name, order);
    canvas.add_component<UiOverlay>();
    Image& panel = ui::image(canvas, "Panel", "c", 0, -40, 560, 260, ui::kPanel);
    ui::text(panel.object(), "Title", title, "t", 0, 20, 500, 48, 34, title_colour);
    ui::text(panel.object(), "Message", message, "t", 0, 78, 500, 70, 22, kMuted);
    // Callers go on adding buttons and components while the canvas is hidden.
    canvas.set_active(false);
    return canvas;
}

void build_panels(GameplayFuel& out, GamePlayUi& ui) {
    SceneObject& empty =
        panel_canvas("fuellowcanvas", 8, "Out of fuel!",
                     "The engine has stopped. Watch an advert for half a tank.", fuelui::low_colour());
    // The name has to match the one panel_canvas gives the board, since the result is dereferenced
    // directly.
    SceneObject& board = *empty.find_child("Panel");
    Button& advert =
        ui::button(board, "FuelAdvert", "Watch advert: +50% fuel", "b", 0, 28, 380, 64, ui::kAccent, 24);
    advert.object().find_child("Text")->get_component<Text>()->color = kInk;
    auto& top_up = empty.add_component<fuelcanvas>();
    top_up.fuelvalue = ui.fuelvalue;
    top_up.fuellowcanvas = empty;
    // No throttle without fuel: the gas pedal is gone while the panel shows.
    if (ui.gasbutton) empty.add_component<fuelcanvasonenable>().kapat = ui.gasbutton->object();
    out.fuellowcanvas = empty;
    out.advert = top_up;
    out.fueladvert = advert;
    if (out.gauge) out.gauge->fuellowcanvas = empty;

    SceneObject& broke = panel_canvas("fuelnotmoneycanvas", 12, "Not enough money",
                                      "Fuel for this tank costs more than your wallet holds.", ui::kAccent);
    Button& close = ui::button(*broke.find_child("Panel"), "FuelNotMoneyClose", "OK", "b", 0, 28, 200, 60);
    auto& hide = close.object().add_component<PanelSwitch>();
    hide.target = broke;
    // The switch sits on the button but targets the whole canvas, so the overlay goes away
    // together with the board.
    close.bind(hide, "hide");
    out.fuelnotmoneycanvas = broke;
    out.fuelnotmoneyclose = close;
}

// Two more notices in the container: each replaces the others when shown, and the others it.
void build_notices(GameplayFuel& out, GamePlayUi& ui) {
    // Returning here leaves the notice references in out unset, and build_stations then passes
    // those unset references to the pumps.
    if (!ui.notice || !ui.noticecontainer) {
        log_line("GamePlay: no notice panel for the fuel notices");
        return;
    }
    SceneObject& container = *ui.notice;
    // Makes a hidden notice that fills the container, with its text on the left so the right end
    // is free for an amount or an icon.
    auto make = [&](const char* name, const std::string& message, Color colour) -> SceneObject& {
        Image& bg = ui::image(container, name, "fill", 0, 0, 0, 0, colour);
        ui::text(bg.object(), "Text", message, "l", 24, 0, 460, 72, 26, Color::white(), "left");
        bg.object().set_active(false);
        return bg.object();
    };
    SceneObject& up = make("noticefuelup", "Filling up: stay in the bay", ui::kPanel);
    out.noticemoneytex =
        ui::text(up, "noticemoneytex", "-0 $", "r", 24, 0, 130, 72, 30, fuelui::low_colour(), "right");
    SceneObject& full = make("noticefuelmoney", "Tank full, drive on!", Color{0.12f, 0.42f, 0.22f, 0.92f});
    decor(ui::image(full, "FuelIcon", "r", 24, 0, 48, 48, Color::white(), "fuel"));
    out.noticefuelup = up;
    out.noticefuelmoney = full;

    std::vector<Ref<SceneObject>>& groups = ui.noticecontainer->noticegroups;
    // This has to be a copy taken before the pushes: groups is the container's live list, and the
    // next loop must reach only the notices that were there before. With three old notices, each
    // one that has a noticeonenable gains two entries, and the new two get four each.
    const std::vector<Ref<SceneObject>> others = groups;
    groups.push_back(up);
    groups.push_back(full);
    for (const Ref<SceneObject>& n : others)
        if (auto* replace = n->get_component<noticeonenable>()) {
            replace->kapatilcak.push_back(up);
            replace->kapatilcak.push_back(full);
        }
    for (const Ref<SceneObject>& n : {Ref<SceneObject>(up), Ref<SceneObject>(full)}) {
        auto& replace = n->add_component<noticeonenable>();
        // Runs after both pushes, so the two new notices list each other as well as the old ones.
        // A notice leaves itself out, or showing it would also hide it.
        for (const Ref<SceneObject>& g : groups)
            if (g != n) replace.kapatilcak.push_back(g);
    }
}

void build_stations(GameplayFuel& out, GameplayWorld& world, GamePlayUi& ui) {
    for (const FuelStationParts& station : world.city.fuel_stations) {
        // The chase camera looks through the canopy at the bus under it.
        SceneObject* structure = station.root ? station.root->find_child("Structure") : nullptr;
        // A station lacking a root, a structure or a canopy skips only the roof; its area and bays
        // are still fitted.
        if (SceneObject* canopy = structure ? structure->find_child("Canopy") : nullptr)
            if (auto* roof_mesh = canopy->get_component<MeshRenderer>()) {
                auto& roof = canopy->add_component<SeeThroughRoof>();
                // Half the mesh size plus a margin: a canopy of 10 by 0.4 by 8 gives 5.2, 0.6 and
                // 4.2.
                roof.halfsize = roof_mesh->size * 0.5f + Vec3(0.2f, 0.4f, 0.2f);
                std::vector<MeshRenderer*> parts;
                canopy->get_components_in_children(parts);
                // Renderers below the canopy are handed over too, not just the mesh that gave the
                // size.
                for (MeshRenderer* m : parts) roof.renderers.push_back(*m);
            }
        auto& area = station.area->add_component<Gasoline>();
        area.points = station.points;
        out.stations.push_back(area);
        for (const FuelBayParts& bay : station.bays) {
            auto& line = bay.hose->add_component<LineRenderer>();
            line.color = kHose;
            line.startWidth = line.endWidth = 0.07f;
            auto& hose = bay.hose->add_component<ropesystem>();
            // The rope gets the hose's parts, the line made just above and the nozzle's resting
            // place, so the line has to be added first.
            hose.ropeparts = bay.hose_parts;
            hose.linecode = line;
            hose.kafabaslangic = bay.nozzle_rest;

            // Bays share the fuel bar, the notices and the money panel, but each has its own hose,
            // rope and pump_running.
            auto& pump = bay.bay->add_component<FuelPoint>();
            pump.fuelvalue = ui.fuelvalue;
            pump.fuelnotmoneycanvas = out.fuelnotmoneycanvas;
            pump.notice = ui.notice;
            pump.noticefuelmoney = out.noticefuelmoney;
            pump.noticefuelup = out.noticefuelup;
            pump.noticemoneytex = out.noticemoneytex;
            pump.ropeobject = bay.hose;
            pump.ropecode = hose;
            pump.fuelpump = bay.pump_running;
            out.bays.push_back(pump);
        }
    }
    // Without stations there is no list object, and front() below needs at least one entry.
    if (world.city.fuel_stations.empty()) return;
    // Only the first station's parent is used to hold the list; a station at the top level gets a
    // new "FuelStations" object instead.
    SceneObject* holder = world.city.fuel_stations.front().root->parent();
    auto& list = (holder ? *holder : engine().create_object("FuelStations")).add_component<FuelStations>();
    // Assigned after the loop, when both lists are complete. Bays are kept flat across stations:
    // two stations of three bays give two areas and six pumps.
    list.stations = out.stations;
    list.bays = out.bays;
}

}  // namespace

GameplayFuel build_gameplay_fuel(GameplayWorld& world, GamePlayUi& ui, GameplayMissions& missions) {
    GameplayFuel out;
    // Without a driving panel nothing is fitted, pumps included, and the caller gets this result
    // with its references unset and its lists empty.
    if (!ui.drivecanvas) {
        log_line("GamePlay: no driving panel; the scene has no fuel");
        return out;
    }
    build_gauges(out, world, ui, missions);
    build_panels(out, ui);
    build_notices(out, ui);
    build_stations(out, world, ui);
    return out;
}

}  // namespace citybus
