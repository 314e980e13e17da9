/*
 * Runs the registered scenes frame by frame, from startup through the garage to the game, and
 * checks what the save, the menu and the level layouts show on the way. The tests steer the flow
 * through save keys and button clicks, and the loader carries out the scene changes over the
 * following frames. Keys that a scene should start from are therefore written before that scene is
 * loaded.
 */
#include <gtest/gtest.h>

#include "garage/menu_manager.h"
#include "scenes/scene_names.h"
#include "scenes/scenes.h"
#include "state/level_manager.h"
#include "state/save_keys.h"
#include "state/scene_load_managers.h"

namespace citybus {
namespace {

class SceneFlow : public ::testing::Test {
protected:
    SceneFlow() { register_scenes(engine.scenes()); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
    }
    // Looks before each frame, so a scene that is already in costs no frame. The name alone is not
    // enough: the load must also have ended. The default limit of 600 frames is ten seconds of
    // game time.
    bool run_until_scene(const std::string& name, int max_frames = 600) {
        for (int i = 0; i < max_frames; ++i) {
            if (engine.scenes().active_scene_name() == name && !engine.scenes().loading()) return true;
            frames(1);
        }
        return false;
    }
    Engine engine;
};

TEST_F(SceneFlow, FreshInstallReachesTheChosenLevel) {
    ASSERT_TRUE(engine.scenes().load_now(kStartupScene));
    frames(1);
    EXPECT_EQ(engine.save().get_int(keys::money), 5000);
    EXPECT_EQ(engine.save().get_int(keys::startpara), 1);
    ASSERT_TRUE(run_until_scene(kGarageScene));
    frames(2);

    auto* menu = engine.find<MenuManager>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->levels.size(), 20u);
    EXPECT_TRUE(menu->levels[0]->interactable);
    EXPECT_FALSE(menu->levels[1]->interactable);
    // The click does three things: it stores the scene name, stores the level as openlevels, and
    // sets off the load that the wait below follows. The locked button must do none of this, so
    // openlevels stays 1.
    EXPECT_TRUE(menu->levels[0]->click());
    EXPECT_FALSE(menu->levels[1]->click());
    EXPECT_EQ(engine.save().get_string(keys::clicklevel), "GamePlay");
    EXPECT_EQ(engine.save().get_int(keys::openlevels), 1);

    ASSERT_TRUE(run_until_scene(kGamePlayScene));
    frames(2);
    auto* levels = engine.find<LevelManager>();
    ASSERT_NE(levels, nullptr);
    EXPECT_TRUE(levels->levels[0]->active_in_hierarchy());
    for (int i = 1; i < 20; ++i) EXPECT_FALSE(levels->levels[i]->active_in_hierarchy()) << i;
    // Exactly one loader for the whole run, kept across both loads.
    EXPECT_EQ(engine.find_all<SceneLoadManagers>(true).size(), 1u);
}

TEST_F(SceneFlow, LoadingBarFillsAndScreenHidesWhenDone) {
    ASSERT_TRUE(engine.scenes().load_now(kStartupScene));
    auto* loader = engine.find<SceneLoadManagers>();
    ASSERT_NE(loader, nullptr);
    std::vector<float> fills;
    bool screen_seen = false;
    // Goes on until a load handle exists, has finished and at least one fill was noted; 300 frames
    // is the limit if the load never ends.
    for (int i = 0; i < 300 && (!loader->loadLevel || !loader->loadLevel->done() || fills.empty()); ++i) {
        frames(1);
        fills.push_back(loader->progress->fillAmount);
        screen_seen |= loader->LoadScreen->active_in_hierarchy();
    }
    frames(3);
    EXPECT_TRUE(screen_seen);
    EXPECT_FALSE(loader->LoadScreen->active_in_hierarchy());
    EXPECT_FLOAT_EQ(loader->progress->fillAmount, 1.0f);
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
}

// The flag of level n opens button n and marks level n - 1 as completed. Flag 5 thus opens 5 and
// marks 4, and flag 21 has no button but marks 20. Level 1 is open without a flag.
TEST_F(SceneFlow, LevelFlagsUnlockButtonsAndMarks) {
    engine.save().set_int(keys::levelok(5), 1);
    engine.save().set_int(keys::levelok(21), 1);
    ASSERT_TRUE(engine.scenes().load_now(kGarageScene));
    frames(1);
    auto* menu = engine.find<MenuManager>();
    ASSERT_NE(menu, nullptr);
    for (int level = 1; level <= 20; ++level) {
        bool unlocked = level == 1 || level == 5;
        EXPECT_EQ(menu->levels[level - 1]->interactable, unlocked) << "level " << level;
        bool completed = level == 4 || level == 20;
        EXPECT_EQ(menu->levelcompleted[level - 1]->active_self(), completed) << "mark " << level;
    }
}

TEST_F(SceneFlow, OpenLevelsPicksTheLayout) {
    struct Case {
        int openlevels;
        int layout;  // -1: none
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {20, 19}, {21, -1}, {-1, -1}};
    // Each case has its own engine, so neither the save nor the scene of one case reaches the
    // next. Values 0 and 1 both pick layout 0, 2 picks 1 and 20 picks 19; outside that range no
    // layout is on.
    for (auto c : cases) {
        Engine e;
        register_scenes(e.scenes());
        e.save().set_int(keys::openlevels, c.openlevels);
        ASSERT_TRUE(e.scenes().load_now(kGamePlayScene));
        e.frame(1.0 / 60);
        auto* lm = e.find<LevelManager>();
        ASSERT_NE(lm, nullptr);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(lm->levels[i]->active_in_hierarchy(), i == c.layout) << c.openlevels << " layout " << i;
        // A change of the flag takes effect on the next frame.
        e.save().set_int(keys::openlevels, 3);
        e.frame(1.0 / 60);
        EXPECT_TRUE(lm->levels[2]->active_in_hierarchy());
    }
}

TEST_F(SceneFlow, UnknownSceneNameGivesNoHandle) {
    ASSERT_TRUE(engine.scenes().load_now(kStartupScene));
    frames(1);
    auto* loader = engine.find<SceneLoadManagers>();
    // The startup load has to be over before Levelsec is called, or the garage might not yet be
    // the active scene that the last check expects to remain.
    frames(120);  // the garage is in
    engine.save().set_string(keys::clicklevel, "");
    loader->Levelsec();
    EXPECT_EQ(loader->loadLevel, nullptr);
    EXPECT_TRUE(engine.log().contains("couldn't be loaded"));
    frames(5);
    EXPECT_EQ(engine.scenes().active_scene_name(), kGarageScene);
}

}  // namespace
}  // namespace citybus
