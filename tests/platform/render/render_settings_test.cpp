#include "platform/render/render_settings.h"

#include <gtest/gtest.h>

#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/scene_manager.h"

namespace citybus {
namespace {

class RenderSettingsTest : public ::testing::Test {
  protected:
    // Materials last the whole process: start from none, whatever ran before.
    void SetUp() override { Material::remove_all(); }
    void TearDown() override { Material::remove_all(); }
    Engine engine;
};

TEST_F(RenderSettingsTest, EachSceneBringsItsOwnSettingsAndMaterialsLastTheRun) {
    engine.scenes().register_scene("GamePlay", []() -> BuildSteps {
        auto& env = Engine::current().create_object("environment").add_component<RenderSettings>();
        env.fog = true;
        env.skybox = "sky";
        co_return;
    });
    engine.scenes().register_scene("Garage", []() -> BuildSteps { co_return; });

    Material::get("sky")->set_float("_BlendMode", 2);
    Material::get("buspaint")->color = {1, 0, 0, 1};

    engine.scenes().load_now("GamePlay");
    RenderSettings* rs = RenderSettings::current();
    ASSERT_TRUE(rs);
    EXPECT_TRUE(rs->fog);
    ASSERT_TRUE(rs->skybox_material());
    EXPECT_EQ(rs->skybox_material()->get_float("_BlendMode"), 2.0f);
    rs->fogColor = Color::rgba255(10, 10, 10);  // night

    // The garage has no environment of its own: the night fog went with the driving scene.
    engine.scenes().load_now("Garage");
    EXPECT_FALSE(RenderSettings::current());
    engine.scenes().load_now("GamePlay");
    ASSERT_TRUE(RenderSettings::current());
    EXPECT_EQ(RenderSettings::current()->fogColor, Color::rgba255(128, 128, 128));

    // Materials are the same objects across loads; the picked paint stays.
    EXPECT_EQ(Material::find("buspaint")->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(Material::get("buspaint"), Material::find("buspaint"));
    EXPECT_FALSE(Material::find("chrome"));
    EXPECT_FALSE(Material::get(""));
    EXPECT_EQ(Material::get("sky")->get_float("_Rotation", -1), -1.0f);
}

TEST_F(RenderSettingsTest, EnumFieldsGoThroughTheTableAsNumbers) {
    Light& light = engine.create_object("sun").add_component<Light>();
    const FieldInfo* type = Light::static_type().find_field("type");
    ASSERT_TRUE(type);
    EXPECT_TRUE(type->set(light, 0, Value(2)));
    EXPECT_EQ(light.type, LightType::Spot);
    EXPECT_FALSE(type->set(light, 0, Value(3)));  // no such light type
    EXPECT_EQ(light.type, LightType::Spot);
    EXPECT_EQ(std::get<int>(type->get(light, 0)), 2);
}

}  // namespace
}  // namespace citybus
