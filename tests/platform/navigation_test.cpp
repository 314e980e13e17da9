/*
 * Checks route finding on a small synthetic town, from the mesh build through path searches to the
 * agent component that scene objects carry. The town's triangles go into NavMesh::build once per
 * suite, and the tests share that mesh through static members. Results are judged against the
 * source triangles rather than the mesh itself, so a path that cuts across a field fails even if
 * the mesh wrongly allows it. The agent tests give each test a new engine, install the shared mesh
 * in its navigation system before asking for a path, and compare the agent's answers with a direct
 * search.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "nav_roads.h"
#include "platform/engine.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_build.h"
#include "platform/navigation/navigation_system.h"
#include "platform/scene_manager.h"

namespace citybus::testing {
namespace {

// Horizontal distance from p to the nearest road triangle (0 inside one).
float distance_to_road(const NavGeometry& g, const Vec3& p) {
    // Distance from q to the segment ab: q is projected onto the line and t is clamped to the
    // ends. The 1e-9 floor keeps a zero-length edge from dividing by zero; t is then 0 and the
    // result is the distance to a.
    auto seg = [](Vec2 q, Vec2 a, Vec2 b) {
        Vec2 ab = b - a;
        float t = std::clamp(glm::dot(q - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
        return glm::length(q - (a + ab * t));
    };
    const Vec2 q(p.x, p.z);
    // With no triangles at all this large value is returned, so a caller's upper limit fails
    // instead of passing by accident.
    float best = 1e9f;
    for (int t = 0; t < g.triangle_count(); ++t) {
        Vec2 v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = Vec2(g.vertices[g.triangles[t * 3 + k]].x, g.vertices[g.triangles[t * 3 + k]].z);
        // The sign tells which side of the edge ab the point q lies on. Three signs that agree
        // mean inside, and both signs are accepted, so the winding of the triangle does not
        // matter. Points on an edge count as inside.
        auto side = [&](Vec2 a, Vec2 b) { return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x); };
        float s0 = side(v[0], v[1]), s1 = side(v[1], v[2]), s2 = side(v[2], v[0]);
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return 0;
        best = std::min({best, seg(q, v[0], v[1]), seg(q, v[1], v[2]), seg(q, v[2], v[0])});
    }
    return best;
}

float flat_distance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// Sums the legs on the ground plane, ignoring height. Starting at index 1 makes an empty list or a
// single corner come out as 0.
float length_of(const std::vector<Vec3>& corners) {
    float sum = 0;
    for (size_t i = 1; i < corners.size(); ++i) sum += flat_distance(corners[i - 1], corners[i]);
    return sum;
}

// The mesh is built once for the suite because the tests only search it. Agent derives from this
// class and so inherits the same suite set-up and tear-down.
class Navigation : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_roads = TestTown::geometry();
        auto built = NavMesh::build(s_roads);
        // A failed build stops the set-up here with the builder's own reason, before a null mesh
        // is stored.
        ASSERT_TRUE(built.mesh) << built.error;
        s_mesh = built.mesh;
    }
    static void TearDownTestSuite() { s_mesh.reset(); }

    // Every corner on the mesh and every stretch between two corners on the road.
    static void expect_on_roads(const std::vector<Vec3>& corners, const std::string& name) {
        for (const Vec3& c : corners) EXPECT_TRUE(s_mesh->is_on_mesh(c)) << name << ": corner off the mesh";
        for (size_t i = 1; i < corners.size(); ++i) {
            // The whole metres of the leg plus one, so samples lie less than 1 m apart: a 10 m leg
            // gives 11 intervals of 0.91 m. The added one also keeps two coincident corners from
            // dividing by zero below.
            const int samples = static_cast<int>(flat_distance(corners[i - 1], corners[i])) + 1;
            for (int k = 0; k <= samples; ++k) {
                Vec3 p = corners[i - 1] + (corners[i] - corners[i - 1]) * (static_cast<float>(k) / samples);
                // ASSERT leaves only this helper, at the first bad sample; the calling test goes
                // on with its next case.
                ASSERT_LT(distance_to_road(s_roads, p), 0.05f) << name << ": leg " << i << " leaves the road";
            }
        }
    }

    static inline NavGeometry s_roads;
    static inline std::shared_ptr<NavMesh> s_mesh;
};

TEST_F(Navigation, PathsFollowTheRoadsFromStartToEnd) {
    struct Case {
        const char* name;
        Vec3 start, end;
        size_t min_corners;
        float max_length;  // driving the right way round, with room for corner cutting
    };
    // The limits follow the centre lines. The third route is 60 m down the ring, 100 m along the
    // cross street and 60 m up the other, 220 in all against a limit of 225; going round by the
    // ring's corner would take 300 and fail. Its four corners are the start, two turns and the
    // end.
    const Case cases[] = {
        {"straight along the cross street", {-60, 0, 0}, {60, 0, 0}, 2, 121},
        {"round a corner of the ring", {-100, 0, -50}, {-50, 0, -100}, 3, 100},
        {"east ring, through the middle, down the cross", {100, 0, 60}, {0, 0, -60}, 4, 225},
        {"a few metres on one road", {-100, 0, 10}, {-100, 0, 20}, 2, 10.1f},
    };
    for (const Case& c : cases) {
        std::vector<Vec3> corners = s_mesh->find_path(c.start, c.end);
        ASSERT_GE(corners.size(), c.min_corners) << c.name;
        EXPECT_LT(flat_distance(corners.front(), c.start), 0.05f) << c.name;
        EXPECT_LT(flat_distance(corners.back(), c.end), 0.05f) << c.name;
        EXPECT_LE(length_of(corners), c.max_length) << c.name;
        // No route can be shorter than the straight line between its ends; the centimetre allows
        // for rounding and for ends that are moved slightly onto the mesh.
        EXPECT_GE(length_of(corners), flat_distance(c.start, c.end) - 0.01f) << c.name;
        expect_on_roads(corners, c.name);
    }

    // An agent a few metres beside the road is put on it: the path starts at the kerb, not on the grass.
    std::vector<Vec3> from_verge = s_mesh->find_path({-90, 0, -50}, {-50, 0, -100});
    // front() is read next, so an empty path has to stop the test here.
    ASSERT_GE(from_verge.size(), 3u);
    EXPECT_NEAR(from_verge.front().x, -96, 0.6f);  // road edge at -95, less the bus's 1 m
    EXPECT_NEAR(from_verge.front().z, -50, 0.05f);
    expect_on_roads(from_verge, "from the verge");
}

TEST_F(Navigation, NoPathOffTheMeshOrToAnotherIsland) {
    const Vec3 road{-100, 0, 0};
    struct Case {
        const char* name;
        Vec3 start, end;
    };
    // The field points are about 45 m from any road, far beyond the few metres an off-road start
    // is forgiven. The lone street is itself on the mesh, so that case fails for want of a
    // connection and not for a bad end point.
    const Case cases[] = {
        {"start in the field inside the ring", {50, 0, 50}, road},
        {"target in the field", road, {-50, 0, 50}},
        {"target on the street no road leads to", road, {250, 0, 0}},
        {"start high above the road", {-100, 30, 0}, {100, 0, 0}},
    };
    for (const Case& c : cases) {
        // Both ways of asking must refuse alike: the one-off search returns no corners, and the
        // updating one returns false and leaves the path it was given empty.
        EXPECT_TRUE(s_mesh->find_path(c.start, c.end).empty()) << c.name;
        NavPath kept;
        EXPECT_FALSE(s_mesh->update_path(kept, c.start, c.end)) << c.name;
        EXPECT_TRUE(kept.empty()) << c.name;
    }

    EXPECT_TRUE(s_mesh->is_on_mesh(road));
    EXPECT_FALSE(s_mesh->is_on_mesh({50, 0, 50}));
    // Height counts too: 5 m above the road's centre line is off the mesh, although the point is
    // on the road when seen from above.
    EXPECT_FALSE(s_mesh->is_on_mesh({-100, 5, 0}));
    EXPECT_FALSE(s_mesh->is_on_mesh({-95.2f, 0, -50})) << "within the bus's radius of the kerb";
    EXPECT_FALSE(s_mesh->nearest_point({50, 0, 50}));
    auto near = s_mesh->nearest_point({-50, 0, -91});  // 4 m into the field beside the south road
    ASSERT_TRUE(near);
    // The south road's edge is at z = -95 and the mesh stops 1 m inside it, so the nearest point
    // is about z = -96, 5 m from the point asked for.
    EXPECT_NEAR(near->z, -96, 0.6f);
}

// Each case pairs a faulty geometry with the exact message expected, which names the first
// offending triangle or vertex so that a bad road file can be repaired from the log.
TEST_F(Navigation, BadRoadDataIsRefusedWithAReason) {
    NavGeometry one;
    add_road(one, {0, 0, 0}, {20, 0, 0}, 10);
    struct Case {
        const char* name;
        NavGeometry geometry;
        std::string error;
    };
    std::vector<Case> cases = {
        {"nothing", {}, "no road triangles"},
        {"index past the vertices",
         {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}},
         "triangle 0 refers to vertex 7 of 3"},
        {"negative index",
         {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, -1, 2}},
         "triangle 0 refers to vertex -1 of 3"},
        {"loose indices",
         {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}},
         "triangle index count 2 is not a multiple of 3"},
        {"not a number", {{{0, 0, 0}, {NAN, 0, 0}, {0, 0, 1}}, {0, 1, 2}}, "vertex 1 is not a finite point"},
        {"a footpath", {}, "no road is wide enough for the bus"},
    };
    // Fills in the footpath, which must therefore stay the last case. At 1.5 m wide, nothing is
    // left after 1 m is taken off along both edges, so sound triangles still give no mesh.
    add_road(cases.back().geometry, {0, 0, 0}, {50, 0, 0}, 1.5f);
    for (const Case& c : cases) {
        auto r = NavMesh::build(c.geometry);
        EXPECT_FALSE(r.mesh) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
    }

    // On the worker thread the reason reaches the log once the scene takes the result.
    Engine engine;
    // Uses the case with vertex 7 of 3. Nothing polls done() here, so the test relies on mesh() to
    // deliver the finished result, and the reason must be in the log when it returns.
    auto build = NavMeshBuild::start(cases[1].geometry);
    EXPECT_EQ(build->mesh(), nullptr);
    EXPECT_TRUE(engine.log().contains("Navigation mesh not built: triangle 0 refers to vertex 7 of 3"));
}

TEST_F(Navigation, SceneBuildsItsMeshInTheBackgroundAndDropsItOnUnload) {
    Engine engine;
    // Weak on purpose: the test can see whether the mesh is alive without being the one that keeps
    // it alive.
    std::weak_ptr<NavMesh> built;
    std::vector<float> bar;
    // The scene's steps capture this test's locals by reference, so the load has to finish before
    // the test returns. The bar runs from 0.1 to 0.9 while the mesh is built, 0.5 at half way, and
    // then jumps to 1.
    engine.scenes().register_scene("Roads", [&]() -> BuildSteps {
        auto build = NavMeshBuild::start(TestTown::geometry());
        auto& bus = engine.create_object("bus");
        bus.set_position({-100, 0, -50});
        auto& nav = engine.create_object("navigator", &bus);
        nav.set_tag("navigator");
        nav.add_component<NavMeshAgent>();
        while (!build->done()) co_yield 0.1f + 0.8f * build->progress();
        auto mesh = build->mesh();
        built = mesh;
        engine.system<NavigationSystem>().install(mesh);
        co_yield 1.0f;
    });
    engine.scenes().register_scene("Empty", []() -> BuildSteps { co_return; });

    auto load = engine.scenes().load_async("Roads");
    while (!load->done()) {
        engine.frame(1.0 / 60);
        bar.push_back(load->progress());
        // Until the scene is active its mesh is not the one agents of the active scene search.
        if (!load->done()) {
            // Checked only while the load is unfinished, since the frame that completes it may
            // already have made the new scene active.
            EXPECT_EQ(engine.system<NavigationSystem>().mesh(), nullptr);
        }
    }
    // The loading bar may stand still but must never run backwards.
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    ASSERT_FALSE(built.expired());
    EXPECT_EQ(engine.system<NavigationSystem>().mesh(), built.lock().get());

    auto* agent = engine.find_with_tag("navigator")->get_component<NavMeshAgent>();
    ASSERT_TRUE(agent);
    EXPECT_TRUE(agent->setDestination({-50, 0, -100}));
    EXPECT_GE(agent->corners().size(), 3u);

    auto next = engine.scenes().load_async("Empty");
    while (!next->done()) engine.frame(1.0 / 60);
    // Loading the empty scene must release every owner of the mesh, the navigation system and the
    // old scene's agent included; one forgotten shared pointer would keep it from expiring.
    EXPECT_TRUE(built.expired()) << "the driving scene's mesh outlived it";
    EXPECT_EQ(engine.system<NavigationSystem>().mesh(), nullptr);
}

// Each test gets its own engine with a bus on the west road and the agent on a child object, so
// the agent's place comes from its parent. The raw pointers are owned by the engine and are valid
// only as long as it is.
class Agent : public Navigation {
  protected:
    void SetUp() override {
        engine.system<NavigationSystem>().install(s_mesh);
        bus = &engine.create_object("bus");
        bus->set_position({-100, 0, -50});
        navigator = &engine.create_object("navigator", bus);
        navigator->set_tag("navigator");
        agent = &navigator->add_component<NavMeshAgent>();
    }
    // Reads the count through the component's described fields, the route that data tables use, so
    // the tests can hold it against the C++ accessor.
    int table_count() const { return std::get<int>(agent->type().find_field("cornerCount")->get(*agent, 0)); }
    size_t table_corners() const { return agent->type().find_field("corners")->size(*agent); }

    Engine engine;
    SceneObject* bus = nullptr;
    SceneObject* navigator = nullptr;
    NavMeshAgent* agent = nullptr;
    const Vec3 target{-50, 0, -100};
};

TEST_F(Agent, CornersRunFromWhereTheBusIsNowToTheTarget) {
    ASSERT_TRUE(agent->setDestination(target));
    ASSERT_GE(agent->corners().size(), 3u);
    EXPECT_LT(flat_distance(agent->corners().front(), bus->position()), 0.05f);
    EXPECT_LT(flat_distance(agent->corners().back(), target), 0.05f);
    EXPECT_EQ(table_count(), static_cast<int>(agent->corners().size()));
    EXPECT_EQ(table_corners(), agent->corners().size());

    // The bus drives on, reverses, turns into the cross street: each call answers for where it is
    // then, exactly as a fresh search from there would.
    const Vec3 stops[] = {{-100, 0, -51}, {-100, 0, -80}, {-100, 0, -80},
                          {-100, 0, 30},  {-60, 0, 0},    {-100, 0, -90}};
    // The stops go a little way along the path, stand still, turn back past the start, leave for
    // the cross street and return. Whatever the agent keeps between calls must not show in the
    // result, hence the comparison with a search from scratch.
    for (const Vec3& at : stops) {
        bus->set_position(at);
        ASSERT_TRUE(agent->setDestination(target));
        std::vector<Vec3> fresh = s_mesh->find_path(at, target);
        // Sizes must match before the loop indexes both lists.
        ASSERT_EQ(agent->corners().size(), fresh.size()) << "at z " << at.z;
        for (size_t i = 0; i < fresh.size(); ++i)
            EXPECT_LT(distance(agent->corners()[i], fresh[i]), 1e-3f) << "corner " << i << " at z " << at.z;
        EXPECT_EQ(table_count(), static_cast<int>(fresh.size()));
    }

    // Into the field: no path, and the read-outs say so.
    bus->set_position({50, 0, 50});
    EXPECT_FALSE(agent->setDestination(target));
    EXPECT_TRUE(agent->corners().empty());
    EXPECT_EQ(table_count(), 0);
}

TEST_F(Agent, SwitchedOffItHasNoPathUntilAskedAgain) {
    struct Case {
        const char* name;
        std::function<void(bool)> switch_to;
    };
    // Three ways to be off: the agent's own object, the component alone, and a parent further up.
    // All must act the same on the path.
    const Case cases[] = {
        {"its object", [&](bool on) { navigator->set_active(on); }},
        {"the component alone", [&](bool on) { agent->set_enabled(on); }},
        {"the bus it rides with", [&](bool on) { bus->set_active(on); }},
    };
    // Every round ends switched on with a path, so the next case starts from a working agent.
    for (const Case& c : cases) {
        ASSERT_TRUE(agent->setDestination(target)) << c.name;
        c.switch_to(false);
        EXPECT_TRUE(agent->corners().empty()) << c.name;
        EXPECT_EQ(table_count(), 0) << c.name;
        EXPECT_FALSE(agent->setDestination(target)) << c.name << ": answered while off";
        EXPECT_TRUE(agent->corners().empty()) << c.name;
        c.switch_to(true);
        // Switching on again must not bring back the old corners, because the bus may have moved
        // meanwhile; only a new request gives a path.
        EXPECT_TRUE(agent->corners().empty()) << c.name << ": kept an old path";
        EXPECT_TRUE(agent->setDestination(target)) << c.name;
        EXPECT_GE(agent->corners().size(), 3u) << c.name;
    }
}

TEST_F(Agent, SceneWithoutAMeshSaysSoOnce) {
    engine.system<NavigationSystem>().install(nullptr);
    EXPECT_FALSE(agent->setDestination(target));
    EXPECT_FALSE(agent->setDestination(target));
    EXPECT_TRUE(agent->corners().empty());
    // Two refused requests, one log line: an agent that asks every frame must not flood the log.
    EXPECT_EQ(engine.log().count("NavMeshAgent on 'navigator': no navigation mesh in this scene"), 1u);
}

}  // namespace
}  // namespace citybus::testing
