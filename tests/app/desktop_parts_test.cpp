// The desktop front end's parts that need no display: its flags, the benchmark's figures, the shapes
// it uploads and the ribbons it builds for line renderers.
#if CITYBUS_HAS_DESKTOP

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/desktop/desktop_app.h"
#include "app/desktop/frame_stats.h"
#include "app/desktop/geometry.h"
#include "app/desktop/line_strip.h"
#include "platform/engine.h"
#include "platform/render/camera.h"

namespace citybus {
namespace {

// Each row's arguments go through parse_desktop_flags as a program's own argv would. The desktop
// flags must land in the options, and what is left must close up behind the program name in its
// old order.
TEST(DesktopFlags, TakesItsOwnFlagsAndLeavesTheRest) {
    // A row means different things by its ok value: on success rest lists the arguments left over,
    // on failure it holds the one expected error text. The width and height defaults are what the
    // options must show when no --window is given, so most rows leave them off.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string screenshot;
        int frames, bench;
        bool fullscreen;
        std::vector<std::string> rest;  // or the error, when not ok
        int width = 1280, height = 720;
    };
    // A screenshot without --frames is expected to count 1 frame, while no flags at all leaves 0.
    // Both spellings, "--flag value" and "--flag=value", are covered.
    const Case cases[] = {
        {{}, true, "", 0, 0, false, {}},
        {{"--screenshot", "a.png", "--frames", "30"}, true, "a.png", 30, 0, false, {}},
        {{"--screenshot=a.png"}, true, "a.png", 1, 0, false, {}},
        {{"--scene", "GamePlay", "--bench-frames=600", "--seed", "3"},
         true,
         "",
         0,
         600,
         false,
         {"--scene", "GamePlay", "--seed", "3"}},
        {{"--fullscreen", "--script", "x.txt", "--screenshot", "b.png", "--frames", "5"},
         true,
         "b.png",
         5,
         0,
         true,
         {"--script", "x.txt"}},
        {{"--window", "2560x1080", "--seed", "4"}, true, "", 0, 0, false, {"--seed", "4"}, 2560, 1080},
        {{"--window=800x600"}, true, "", 0, 0, false, {}, 800, 600},
        {{"--frames", "0", "--screenshot", "a.png"},
         false,
         "",
         0,
         0,
         false,
         {"--frames: a whole number of at least 1 is expected, found 0"}},
        {{"--bench-frames", "ten"},
         false,
         "",
         0,
         0,
         false,
         {"--bench-frames: a whole number of at least 1 is expected, found ten"}},
        {{"--screenshot"}, false, "", 0, 0, false, {"--screenshot needs a value"}},
        {{"--window", "800x"},
         false,
         "",
         0,
         0,
         false,
         {"--window: a size WIDTHxHEIGHT of 1 to 16384 pixels a side is expected, found 800x"}},
        {{"--window=0x600"},
         false,
         "",
         0,
         0,
         false,
         {"--window: a size WIDTHxHEIGHT of 1 to 16384 pixels a side is expected, found 0x600"}},
        {{"--frames", "10"},
         false,
         "",
         0,
         0,
         false,
         {"--frames counts the frames before a --screenshot; give one"}},
        {{"--screenshot", "a.png", "--bench-frames", "10"},
         false,
         "",
         0,
         0,
         false,
         {"--screenshot and --bench-frames do not go together"}},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const auto& a : c.args) what += a + " ";
        // The strings own the characters that argv points into, so storage is filled completely
        // before any pointer is taken. A later insertion could move the strings and leave the
        // pointers dangling.
        std::vector<std::string> storage = {"citybus"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& s : storage) argv.push_back(s.data());
        // A program's argv ends in a null pointer that argc does not count, so argc is taken from
        // storage and not from argv.
        argv.push_back(nullptr);
        int argc = static_cast<int>(storage.size());
        DesktopOptions o;
        std::string error;
        bool ok = parse_desktop_flags(argc, argv.data(), o, error);
        // A mismatch has to stop the test here, because the code below reads c.rest as an error
        // text or as leftovers depending on ok.
        ASSERT_EQ(ok, c.ok) << what << error;
        if (!ok) {
            EXPECT_EQ(error, c.rest.at(0)) << what;
            continue;
        }
        EXPECT_EQ(o.screenshot, c.screenshot) << what;
        EXPECT_EQ(o.frames, c.frames) << what;
        EXPECT_EQ(o.bench_frames, c.bench) << what;
        EXPECT_EQ(o.fullscreen, c.fullscreen) << what;
        EXPECT_EQ(o.width, c.width) << what;
        EXPECT_EQ(o.height, c.height) << what;
        // The parse has lowered argc by what it took. For the --scene row it goes in as 6 and
        // comes back as 5, since --bench-frames=600 is one argument.
        std::vector<std::string> rest(argv.begin() + 1, argv.begin() + argc);
        EXPECT_EQ(rest, c.rest) << what;
        // The closing null has to move down with the leftovers, or code that walks argv to its
        // null would run into stale entries.
        EXPECT_EQ(argv[static_cast<size_t>(argc)], nullptr) << what;
    }
}

// The samples are deliberately out of order, so the figures can't depend on the order of arrival.
// The rate is frames over total time: 5 frames in 15 ms give 5000 / 15, about 333.3 a second.
TEST(FrameStats, MinMedianPercentileAndRate) {
    std::vector<double> odd = {5, 1, 3, 2, 4};
    FrameStats s = FrameStats::from(odd);
    EXPECT_EQ(s.frames, 5);
    EXPECT_DOUBLE_EQ(s.min_ms, 1);
    EXPECT_DOUBLE_EQ(s.median_ms, 3);
    EXPECT_DOUBLE_EQ(s.p99_ms, 5);
    EXPECT_DOUBLE_EQ(s.fps, 5000.0 / 15);

    // With an even count there is no middle sample, so the median is the mean of the two middle
    // ones: (2 + 3) / 2 = 2.5.
    std::vector<double> even = {4, 1, 3, 2};
    EXPECT_DOUBLE_EQ(FrameStats::from(even).median_ms, 2.5);

    // 200 frames of 1..200 ms: 99 % of them take at most 198 ms; the two slowest lie above.
    std::vector<double> ramp;
    for (int i = 200; i >= 1; --i) ramp.push_back(i);
    EXPECT_DOUBLE_EQ(FrameStats::from(ramp).p99_ms, 198);

    // No samples means no total time to divide by; the rate must come out as 0 and not as infinity
    // or NaN.
    std::vector<double> none;
    FrameStats empty = FrameStats::from(none);
    EXPECT_EQ(empty.frames, 0);
    EXPECT_EQ(empty.fps, 0);
    EXPECT_EQ(s.text(), "frames 5  min 1.00 ms  median 3.00 ms  p99 5.00 ms  fps 333.3");
}

// Turns a vertex's plain float array into a Vec3, so the geometry and line tests can use glm's
// vector functions on it.
Vec3 position(const GeometryVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

// Checks the built-in shapes by measuring their vertices and triangles instead of comparing
// against stored tables, so a change in how finely a shape is divided does not break the test.
TEST(Geometry, PrimitivesHaveTheirSizeOutwardFacesAndEnclosingSpheres) {
    // The half extent is the reach from the origin along each axis, and 0 marks the axis in which
    // a shape is flat. A capsule of height 3 counts its round ends, so it reaches 1.5 up and down.
    struct Case {
        const char* name;
        Geometry g;
        Vec3 half_extent;
    };
    Case cases[] = {
        {"box", make_box(), {0.5f, 0.5f, 0.5f}},       {"cylinder", make_cylinder(), {0.5f, 0.5f, 0.5f}},
        {"sphere", make_sphere(), {0.5f, 0.5f, 0.5f}}, {"capsule 1 x 3", make_capsule(3), {0.5f, 1.5f, 0.5f}},
        {"plane", make_plane(), {0.5f, 0, 0.5f}},      {"quad", make_quad(), {0.5f, 0.5f, 0}},
    };
    for (Case& c : cases) {
        const Geometry& g = c.g;
        ASSERT_FALSE(g.indices.empty()) << c.name;
        ASSERT_EQ(g.indices.size() % 3, 0u) << c.name;
        // The bounds start inside out, so the first vertex replaces both of them whatever its
        // position.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : g.vertices) {
            lo = glm::min(lo, position(v));
            hi = glm::max(hi, position(v));
            // A vertex outside the sphere would let a visibility check on the sphere drop a shape
            // that is still partly in view. The small slack is for float rounding.
            EXPECT_LE(glm::length(position(v) - g.center), g.radius + 1e-5f) << c.name;
            EXPECT_NEAR(glm::length(Vec3(v.normal[0], v.normal[1], v.normal[2])), 1, 1e-4f) << c.name;
        }
        for (int k = 0; k < 3; ++k) {
            // Checking both ends, and not just the size, also proves that the shape is centred on
            // the origin.
            EXPECT_NEAR(hi[k], c.half_extent[k], 1e-4f) << c.name << " axis " << k;
            EXPECT_NEAR(lo[k], -c.half_extent[k], 1e-4f) << c.name << " axis " << k;
        }
        // Every triangle winds the same way round its outside, so one front-face rule culls them all.
        for (size_t t = 0; t < g.indices.size(); t += 3) {
            const auto& a = g.vertices[g.indices[t]];
            // The cross product of two edges points to the side given by the winding, and must
            // agree with the first corner's normal. A triangle with no area gives a zero vector
            // and fails too, because the check asks for more than 0.
            Vec3 face = glm::cross(position(g.vertices[g.indices[t + 1]]) - position(a),
                                   position(g.vertices[g.indices[t + 2]]) - position(a));
            EXPECT_GT(glm::dot(face, Vec3(a.normal[0], a.normal[1], a.normal[2])), 0)
                << c.name << " triangle " << t / 3;
        }
    }
    EXPECT_TRUE(make_box().closed && make_sphere().closed && make_capsule(2).closed);
    EXPECT_FALSE(make_plane().closed || make_quad().closed);  // seen from both sides
    // The flat shapes have one facing side each: the plane looks up along +y, the quad back along
    // -z.
    EXPECT_EQ(make_plane().vertices[0].normal[1], 1.0f);
    EXPECT_EQ(make_quad().vertices[0].normal[2], -1.0f);
}

// Four shared vertices become six, three for each triangle, so neighbouring triangles can have
// different normals.
TEST(Geometry, CustomMeshKeepsColoursAndFacesEitherWinding) {
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    mesh.indices = {0, 1, 2, 1, 2, 3};  // the second triangle winds the other way
    mesh.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0.5f}};
    Geometry g = make_custom(mesh);
    ASSERT_EQ(g.vertices.size(), 6u);
    // The two triangles wind opposite ways, so their cross products point to opposite sides. Only
    // the normal's size along y is checked, which accepts either side.
    for (const auto& v : g.vertices) EXPECT_NEAR(std::abs(v.normal[1]), 1, 1e-6f);
    EXPECT_EQ(g.vertices[1].color[1], 255);  // vertex 1 is green
    EXPECT_EQ(g.vertices[5].color[3], 128);  // vertex 3 is half see-through
    // The sphere round a 1 x 1 square has half its diagonal as radius: sqrt(2) / 2 = sqrt(0.5),
    // about 0.707.
    EXPECT_NEAR(g.radius, std::sqrt(0.5f), 1e-5f);

    mesh.indices = {0, 1, 9};
    EXPECT_TRUE(make_custom(mesh).indices.empty());  // an index past the vertices draws nothing
    Mesh plain;
    plain.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    plain.indices = {0, 1, 2};
    EXPECT_EQ(make_custom(plain).vertices[2].color[0], 255);  // no colours: white
}

TEST(Geometry, BigMeshesAreCutIntoPiecesThatKeepEveryTriangle) {
    // A road 100 m long and 8 m wide, in 10 m sections of two triangles, coloured by section.
    Mesh road;
    // Eleven cross-rows of two vertices bound ten sections. Red grows with the distance as i / 10,
    // which equals z / 100, so a vertex's colour can later be checked against its position.
    for (int i = 0; i <= 10; ++i) {
        road.vertices.push_back({-4, 0, i * 10.0f});
        road.vertices.push_back({4, 0, i * 10.0f});
        road.colors.push_back({i / 10.0f, 0, 0, 1});
        road.colors.push_back({i / 10.0f, 0, 0, 1});
        if (i > 0) {
            // Row i starts at vertex 2i, so a is the first vertex of the row before. For i = 1
            // that gives the triangles 0, 1, 3 and 0, 3, 2; row 0 has no row before it and adds
            // none.
            uint32_t a = static_cast<uint32_t>(2 * i - 2);
            road.indices.insert(road.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    std::vector<Geometry> pieces = make_custom_pieces(road, 48);
    ASSERT_EQ(pieces.size(), 3u);  // 0-48, 48-96, 96-100 m along the road
    size_t triangles = 0;
    for (size_t p = 0; p < pieces.size(); ++p) {
        triangles += pieces[p].indices.size() / 3;
        for (const auto& v : pieces[p].vertices) {
            // Each piece holds whole sections near its own stretch of road, with their colours.
            EXPECT_GE(v.position[2], 48.0f * p - 10) << p;
            // Triangles are not split at a cut, so the section from 40 to 50 m can stick out past
            // the 48 m mark. One section's length, 10 m, is the slack allowed at each end.
            EXPECT_LE(v.position[2], 48.0f * (p + 1) + 10) << p;
            // This catches vertices paired with the wrong colour when a piece gets its own vertex
            // list; 1 is the allowance for rounding to a byte.
            EXPECT_NEAR(v.color[0], v.position[2] / 100 * 255, 1) << p;
        }
        // Even a piece with 10 m over at both ends is 68 m long, a radius of sqrt(34² + 4²) =
        // 34.2, while the whole road needs about 50.2.
        EXPECT_LT(pieces[p].radius, 40) << "a piece's sphere is its own, not the whole road's";
    }
    // Ten sections of two triangles make 20, so none is lost at a cut and none is put into two
    // pieces.
    EXPECT_EQ(triangles, 20u);
    EXPECT_EQ(make_custom_pieces(road, 1000).size(), 1u);
    road.indices.push_back(99);
    EXPECT_TRUE(make_custom_pieces(road, 48).empty());  // not whole triangles: nothing
}

// Places a real camera in an engine and builds the frustum from its matrices, so the test also
// covers the agreement between the camera's axes and the planes taken from the product.
TEST(Frustum, SeesTheSpheresInTheCamerasView) {
    Engine engine;
    SceneObject& o = engine.create_object("camera");
    o.set_pose({0, 2, 0}, euler(0, 90, 0));  // looking along +x
    Camera& camera = o.add_component<Camera>();
    camera.farClipPlane = 100;
    // The view matrix stands on the right because it applies first: world to camera, then camera
    // to clip space.
    Frustum f(camera.projection_matrix() * camera.view_matrix());
    struct Case {
        const char* what;
        Vec3 center;
        float radius;
        bool seen;
    };
    // A sphere counts as seen as soon as part of it is inside. With the far plane at x = 100, the
    // one at 110 with radius 5 starts at 105 and is out, while the one at 103 starts at 98 and is
    // in.
    const Case cases[] = {
        {"straight ahead", {20, 2, 0}, 1, true},
        {"behind the camera", {-20, 2, 0}, 1, false},
        {"a big one around the camera", {-3, 2, 0}, 5, true},
        {"beyond the far plane", {110, 2, 0}, 5, false},
        {"reaching back over the far plane", {103, 2, 0}, 5, true},
        {"far off to the side (world -z is the camera's right)", {20, 2, -40}, 2, false},
        {"poking in over the right edge", {20, 2, -21}, 2, true},
        {"high above", {20, 40, 0}, 2, false},
    };
    for (const Case& c : cases) EXPECT_EQ(f.sees(c.center, c.radius), c.seen) << c.what;
}

TEST(LightReach, SpotsReachWhatTheirConeTouchesAndPointsAllRound) {
    // A lamp at the origin shining along +z, 45 m far, 55 degrees across (the bus's low beam).
    const float spot = std::cos(glm::radians(27.5f)), point = -2;
    const Vec3 at(0), aim(0, 0, 1);
    // At 33 degrees off the aim, 10 m away: 10 sin(5.5 degrees) = 0.96 m outside the cone's edge.
    const Vec3 off_edge(10 * std::sin(glm::radians(33.0f)), 0, 10 * std::cos(glm::radians(33.0f)));
    struct Case {
        const char* what;
        float cos_edge;
        Vec3 center;
        float radius;
        bool reached;
    };
    // The rows come in near pairs on both sides of a limit. At the range of 45, a sphere at 45.5
    // with radius 1 begins at 44.5 and is reached; at the cone's edge, radii 1.2 and 0.8 lie
    // either side of the 0.96 m gap.
    const Case cases[] = {
        {"straight ahead", spot, {0, 0, 10}, 1, true},
        {"past its range", spot, {0, 0, 50}, 1, false},
        {"reaching back into its range", spot, {0, 0, 45.5f}, 1, true},
        {"behind the lamp", spot, {0, 0, -5}, 1, false},
        {"around the lamp", spot, {0, 0, -2}, 3, true},
        {"well to the side", spot, {10, 0, 5}, 1, false},
        {"just touching the cone's edge", spot, off_edge, 1.2f, true},
        {"just clear of the cone's edge", spot, off_edge, 0.8f, false},
        {"a point light to the side", point, {30, 0, 0}, 1, true},
        {"a point light behind", point, {0, 0, -30}, 1, true},
        {"past a point light's range", point, {50, 0, 0}, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(light_reaches(at, aim, 45, c.cos_edge, c.center, c.radius), c.reached) << c.what;
}

// The test framework builds a new fixture for each test, so each starts with an empty engine and
// empty buffers. A test that builds a second ribbon has to clear the buffers itself.
class LineStrip : public ::testing::Test {
protected:
    // Each call makes a new object in the fixture's engine. The reference it returns belongs to
    // that engine and is good only as long as the object lives.
    LineRenderer& line(std::vector<Vec3> points) {
        auto& l = engine.create_object("line").add_component<LineRenderer>();
        l.set_positions(points);
        return l;
    }
    Engine engine;
    std::vector<GeometryVertex> vertices;
    std::vector<uint32_t> indices;
};

TEST_F(LineStrip, RibbonRunsFromStartWidthToEndWidthFacingTheViewer) {
    LineRenderer& l = line({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    l.startWidth = 2;
    l.endWidth = 1;
    l.widthMultiplier = 2;
    LineView from_above{{0, 50, 0}, {0, -1, 0}, true};
    append_line_strip(l, {1, 0, 1, 1}, from_above, vertices, indices);
    // Each point gives a pair of vertices, one on either edge, and each stretch between points
    // gives two triangles: 3 points make 6 vertices, 2 stretches make 12 indices.
    ASSERT_EQ(vertices.size(), 6u);
    ASSERT_EQ(indices.size(), 12u);
    const float widths[] = {4, 3, 2};  // halfway along the length: the mean of both ends
    for (int i = 0; i < 3; ++i) {
        Vec3 a = position(vertices[size_t(2 * i)]), b = position(vertices[size_t(2 * i + 1)]);
        EXPECT_NEAR(glm::length(a - b), widths[i], 1e-4f) << i;
        EXPECT_NEAR(a.y, 0, 1e-5f) << "flat on the ground, seen from above";
        // The line's own point must lie midway between its pair, so the ribbon widens evenly to
        // both sides.
        EXPECT_NEAR((a + b).x / 2, 10.0f * i, 1e-4f);
        EXPECT_EQ(vertices[size_t(2 * i)].color[0], 255);
        EXPECT_EQ(vertices[size_t(2 * i)].color[1], 0);
    }

    // Seen from the side by a perspective camera, the ribbon stands up towards it.
    vertices.clear();
    indices.clear();
    LineView from_side{{10, 0, -30}, {0, 0, 1}, false};
    append_line_strip(l, {1, 1, 1, 1}, from_side, vertices, indices);
    // Vertices 2 and 3 are the middle point's pair. Their 3 m width now lies along y, where the
    // view from above had left y at 0.
    EXPECT_NEAR(std::abs(position(vertices[2]).y - position(vertices[3]).y), 3, 1e-3f);
}

TEST_F(LineStrip, LocalPointsFollowTheirObjectAndShortLinesDrawNothing) {
    LineRenderer& l = line({{0, 0, 0}, {0, 0, 4}});
    l.useWorldSpace = false;
    // The quarter turn carries local +z to world +x, so the local end (0, 0, 4) lands at (5 + 4,
    // 1, 0) = (9, 1, 0).
    l.object().set_pose({5, 1, 0}, euler(0, 90, 0));  // turned to face +x
    append_line_strip(l, {1, 1, 1, 1}, {{0, 50, 0}, {0, -1, 0}, true}, vertices, indices);
    ASSERT_EQ(vertices.size(), 4u);
    // The mean of the last pair gives the line's end whatever the ribbon's width, which this test
    // leaves at its default.
    Vec3 end = (position(vertices[2]) + position(vertices[3])) * 0.5f;
    EXPECT_NEAR(end.x, 9, 1e-4f);
    EXPECT_NEAR(end.y, 1, 1e-4f);
    EXPECT_NEAR(end.z, 0, 1e-4f);

    vertices.clear();
    indices.clear();
    // One point or none has no direction to build a ribbon along, so the buffers must stay
    // untouched.
    append_line_strip(line({{1, 2, 3}}), {1, 1, 1, 1}, {}, vertices, indices);
    append_line_strip(line({}), {1, 1, 1, 1}, {}, vertices, indices);
    EXPECT_TRUE(vertices.empty() && indices.empty());
}

}  // namespace
}  // namespace citybus

#endif  // CITYBUS_HAS_DESKTOP
