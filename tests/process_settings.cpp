// Some platform settings last the whole process, as they last a whole run of the game (quality level,
// frame rate, sound volume, control mode, screen size). Each test starts from the run's starting
// values, whatever the tests before it changed.

#include <gtest/gtest.h>

#include "platform/audio/audio_listener.h"
#include "platform/kits/vehicle/vehicle_kit_settings.h"
#include "platform/quality.h"
#include "platform/render/screen.h"

namespace citybus {
namespace {

class ResetProcessSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        QualitySettings::set_level(QualitySettings::kStartLevel);
        Application::set_target_frame_rate(Application::kStartFrameRate);
        AudioListener::set_volume(1);
        vehicle_kit_settings() = VehicleKitSettings{};
        Screen::set_size(Screen::kDefaultWidth, Screen::kDefaultHeight);
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetProcessSettings);
    return true;
}();

}  // namespace
}  // namespace citybus
