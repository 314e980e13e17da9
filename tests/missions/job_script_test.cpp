// One whole job driven by a headless script, through the names in the type table only: the fields,
// the hidden ones and the operations, the delayed steps included.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/headless.h"
#include "mission_world.h"
#include "platform/scene_manager.h"

namespace citybus::testing {
namespace {

namespace fs = std::filesystem;

// The scene is built in a single step without pausing. `parts` holds only references and goes away
// when the step ends, while the objects stay in the engine's scene for the script to find by type
// name.
void register_mission_yard(SceneManager& scenes) {
    scenes.register_scene("MissionYard", []() -> BuildSteps {
        MissionParts parts;
        co_return;
    });
}

struct ScriptResult {
    int code;
    std::string out, err;
};

// Runs a script against a fresh data directory and returns the exit code with both output streams.
// The process id in the path keeps test processes running side by side apart.
ScriptResult run_script(const std::string& script) {
    fs::path dir = fs::temp_directory_path() / ("citybus-missions-" + std::to_string(::getpid()));
    // Leftovers of an earlier run that had the same process id, or that stopped before its own
    // cleanup, would otherwise supply old saved values.
    fs::remove_all(dir);
    HeadlessOptions options;
    options.data_dir = dir.string();
    options.scene = "MissionYard";
    options.script_source = script;
    std::ostringstream out, err;
    int code = run_headless(options, register_mission_yard, out, err);
    fs::remove_all(dir);
    return {code, out.str(), err.str()};
}

// The waits are set just past the moments they test: 0.4 s for the list at 0.3 s, 1.1 s for the
// one-second hold, and 0.1 + 1 + 4.1 = 5.2 s for the result, due at 5 s with three passengers
// leaving. The wallet goes from 1000 to 2500 with the pay and to 4000 with moneyx2. One paid job
// is not enough for level4ok.
TEST(MissionScript, OneJobFromTheBoardToThePayout) {
    // The location is set after one frame because the spawner draws a random one at the start,
    // which would replace an earlier choice.
    ScriptResult r = run_script(R"(
save-int money 1000
save-int openlevels 3
wait-frames 1
set MissionSystem.spawnpoint 0
set VehicleController.position (0,0,0)
wait 0.4
expect MissionSystem.MissionDistanceTex[0].text "301 KM"
expect MissionSystem.MissionMoneyTex[0].text "1500 $"
expect MissionSystem.SelectCar VehicleController
expect MissionSystem.noticetargetbool false
expect Finish.activeSelf true

press MissionSystem.job1
expect MissionSystem.missionactive true
expect MissionSystem.noticemoneytex.text "+1500$"
expect FinishCanvas.money 1500
expect-count jobtrigger 1
expect MissionSystem.spawnactive true
wait 1.1
expect MissionSystem.spawnactive false

# Onto the stop at stop point 0: four passengers board.
set VehicleController.position (0,0.1,30)
wait 0.1
expect Rigidbody@bus.constraints 1
expect VehicleController.engineRunning false
# The first passenger was sent and the index went back to 0: it is sent again at 1 s.
expect jobtrigger.seciliyolcu 0
expect DoorOpen.yolcular[0].activeSelf true
expect DoorOpen.yolcular[1].activeSelf false
wait 1
expect jobtrigger.seciliyolcu 1
wait 6.5
expect jobtrigger.binenyolcu 4
expect jobtrigger.binenyolcudegisken 4
expect VehicleController.engineRunning true
expect MissionSystem.missionstarted false
wait 1.5
expect MissionSystem.missionstarted true
expect-count jobtrigger 0
wait 1.1
expect MissionSystem.noticetargetbool true
expect Finish.activeSelf true
expect MissionSystem.noticetarget.activeSelf true

# At the destination, stop point 1: three passengers leave, the result opens at 5 s.
set VehicleController.position (300.5,0.1,0)
wait 0.1
expect DoorOpen.yolcular[0].activeSelf true
wait 1
expect DoorOpen.yolcular[0].activeSelf false
expect-count npcexit 1
wait 4.1
expect FinishCanvas.activeSelf true
expect FinishCanvas.moneytex.text "+1500 $"
expect FinishCanvas.adsmonettex.text "+0 $"
expect-save-int money 2500
expect MissionSystem.missionactive false
expect MissionSystem.missionstarted false
expect Rigidbody@bus.constraints 0
expect-near VehicleController.position (300.5,0,0) 0.1
press FinishCanvas.moneyx2
expect FinishCanvas.adsmonettex.text "+3000 $"
expect-save-int money 4000
expect LevelProgress.paidjobs 1
expect-save-int level4ok 0
wait 2.1
expect MissionSystem.noticetargetbool false
)");
    // Only the exit code decides the test. Both streams are printed when it fails, so the step
    // that went wrong can be found.
    EXPECT_EQ(r.code, kExitOk) << r.err << "\n" << r.out;
}

}  // namespace
}  // namespace citybus::testing
