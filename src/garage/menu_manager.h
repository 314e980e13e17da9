#pragma once
#include <string>
#include <vector>

#include "garage/tune_system.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/kits/vehicle/mobile_controls.h"
#include "platform/kits/vehicle/vehicle_camera.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/ui/ui.h"
#include "state/scene_load_managers.h"

namespace citybus {

// The garage's controller: the level list, the shop (buses, rim sets, spoilers, the companion), the
// settings and plate text, the labels and statistic bars, the camera close-ups and the social links.
class MenuManager : public Behaviour<MenuManager> {
public:
    // --- level list ---
    std::vector<Ref<Button>> levels;              // element k starts level k+1
    std::vector<Ref<SceneObject>> levelcompleted;  // element k marks level k+1 completed
    Ref<SceneLoadManagers> levelcode;

    // --- shop ---
    std::vector<Ref<SceneObject>> cars;        // element i is bus i
    std::vector<Ref<SceneObject>> colorpicks;  // the paint panel of bus i
    Ref<VehicleController> car;                // the bus on show
    Ref<TuneSystem> tunescript;
    std::vector<Ref<SceneObject>> wheels;    // the rim sets of the bus on show
    std::vector<Ref<SceneObject>> spoilers;  // its spoilers
    int selectcar = 0;
    int selectwheel = 0;
    int selectspoiler = 0;
    int itemprice = 0;
    Ref<SceneObject> Lock;                // shown while the item on show is not owned
    Ref<SceneObject> Select;              // the select button
    std::vector<Ref<Image>> jantbt;       // show the browsed rim set's icon
    std::vector<Ref<Image>> spoilerbt;    // show the browsed spoiler's icon
    std::vector<std::string> janttex;     // rim icons by index
    std::vector<std::string> spoilertex;  // spoiler icons by index
    Ref<AudioSource> buysound;
    std::vector<Ref<SceneObject>> buyitem;     // shown for 8 s after a purchase
    std::vector<Ref<SceneObject>> notbuyitem;  // hidden meanwhile; 3 to 6 stay hidden after
    Ref<SceneObject> notbuycanvas;             // not enough money
    Ref<SceneObject> girlgarage;
    Ref<SceneObject> girlmusic;
    Ref<SceneObject> gamemusic;
    Ref<SceneObject> partnertex;      // the companion button's caption
    Ref<SceneObject> partnercointex;  // its price caption
    bool partnertexactive = false;
    float partnertexcount = 0;

    // --- settings ---
    Ref<Image> arrow;
    Ref<Image> accelo;
    Ref<Image> steer;
    Ref<Image> Low;
    Ref<Image> Medium;
    Ref<Image> High;
    Ref<SceneObject> soundofimage;
    Ref<MobileControls> mobil;
    Ref<InputField> platetex;
    Ref<Text> menuplaka;

    // --- presentation ---
    bool paraverb = false;  // the next fixed step pays the garage bonus
    Ref<VehicleCamera> camscript;
    Ref<SceneObject> drivecam;  // the camera object the close-ups move
    Ref<SceneObject> spoilercam;
    Ref<SceneObject> wheelcam;
    Ref<SceneObject> platecam;
    std::vector<bool> cams = std::vector<bool>(3, false);  // close-ups: spoiler, rims, plate
    bool sliderupdate = true;
    float slidercount = 3;
    Ref<Slider> speedslider;
    Ref<Slider> brakeslider;
    Ref<Slider> steerangleslider;
    Ref<Text> MoneyTex;
    Ref<Text> PriceTex;

    // A chosen option's tint (255, 235, 4) and everyone else's.
    static constexpr Color kSelected{1, 0.92156863f, 0.015686275f, 1};
    static constexpr Color kUnselected{1, 1, 1, 1};
    static constexpr int kCompanionPrice = 15000;
    static constexpr int kGarageBonus = 50000;
    static constexpr float kPurchaseShow = 8;  // seconds
    static constexpr float kPriceCaption = 5;  // seconds
    static constexpr const char* kDefaultPlate = "RID EROV";
    // Prices by index; index 0 of each kind is free.
    static constexpr int kBusPrices[] = {0, 15000, 35000, 50000, 100000};
    static constexpr int kBusFourOwnedPrice = 75000;
    static constexpr int kRimPrices[] = {0, 1250, 2500, 3750, 4000, 5000, 6250, 7500, 8750, 9000};
    static constexpr int kSpoilerPrices[] = {0, 5000, 7000, 9000, 10000, 12000};

    static void describe(Describe<MenuManager>& d);
    void Start() override;
    void FixedUpdate() override;

    void levelkontrol();
    void levelac();
    void level1ac() { start_level(1); }
    void level2ac() { start_level(2); }
    void level3ac() { start_level(3); }
    void level4ac() { start_level(4); }
    void level5ac() { start_level(5); }
    void level6ac() { start_level(6); }
    void level7ac() { start_level(7); }
    void level8ac() { start_level(8); }
    void level9ac() { start_level(9); }
    void level10ac() { start_level(10); }
    void level11ac() { start_level(11); }
    void level12ac() { start_level(12); }
    void level13ac() { start_level(13); }
    void level14ac() { start_level(14); }
    void level15ac() { start_level(15); }
    void level16ac() { start_level(16); }
    void level17ac() { start_level(17); }
    void level18ac() { start_level(18); }
    void level19ac() { start_level(19); }
    void level20ac() { start_level(20); }

    // Shop.
    void tuneactives();
    void shopcheckcar();
    void shopcheckwheel();
    void shopcheckspoiler();
    void shopcheckplate();
    void shopcheckgirl();
    void carnext();
    void carback();
    void wheelnext();
    void wheelback();
    void spoilernext();
    void spoilerback();
    void janttexgec();
    void spoilertexgec();
    void selectbtn();
    void buybtn();
    void buycamkapa();
    void girlbuy();

    // Settings, twins of the driving scene's MenuCanvas.
    void opbutton();
    void opsensor();
    void opsteer();
    void controldenetle();
    void sesac();
    void sescontrol();
    void lowsec();
    void mediumsec();
    void highsec();
    void plakayaz();

    // Presentation.
    void camkapa();
    void paraver();
    void website();
    void instagram();
    void youtube();
    void tiktok();
    void telegram();

private:
    enum class Kind { Bus, Rim, Spoiler };
    void start_level(int openlevels);
    void refresh_references();
    void copy_references();
    void page_state(Kind kind);
    void close_up(int which);
    void browse_bus(int step);
    void browse(std::vector<Ref<SceneObject>>& list, int& index, int step, const char* icon_refresh);
    void light(std::initializer_list<const Ref<Image>*> options, const Image* lit);
    void set_quality(Image* lit, int level, int frame_rate);
    void apply_quality_at_start(int level);
};

}  // namespace citybus
