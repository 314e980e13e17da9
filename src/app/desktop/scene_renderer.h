#pragma once
// The desktop's forward renderer: draws every live camera of the loaded scenes in order of depth into
// its viewport. Per camera: clear, opaque meshes batched by shader and mesh (instanced, so one draw
// per shape and look), the sky dome where the camera clears to the sky, line renderers, particles,
// then glow and see-through meshes back to front. Shapes are kept in GPU buffers built once per
// primitive or mesh; what a camera cannot see (layer not in its mask, bounding sphere outside its
// view or wholly behind the nearest big buildings) is not drawn. Made to hold its frame rate on a
// software renderer: each lit mesh gets the shader variant with only the light loops that reach it,
// and the commands are flushed every so many triangles so shading overlaps sending.
// While a ScreenBlur is live the whole frame is blurred: the cameras then draw at half size, since the
// blur smears away what the full size would add, and the blurred picture is stretched over the window.
//
// Materials pick the shader by name: "" lit, "unlit" plain colour, "glow" emissive light added onto
// the picture (headlight glow pieces), "skybox" the sky. A colour with alpha below 1 is see-through.
// The reflection cubemap named by RenderSettings::customReflection tints the ambient light with the
// colour of the Material of that name (the cubemap's average colour), when there is one. Projectors
// cast a soft oval of their material's colour onto the lit surfaces in front of them.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/desktop/geometry.h"
#include "app/desktop/gl.h"
#include "app/desktop/gl_program.h"
#include "app/desktop/line_strip.h"
#include "app/desktop/occlusion_buffer.h"
#include "platform/object.h"
#include "platform/render/mesh_renderer.h"

namespace citybus {

class Camera;
class RenderSettings;

class SceneRenderer {
public:
    static constexpr int kMaxLights = 8;      // point and spot lights per camera, at the highest quality
    static constexpr int kMaxProjectors = 2;  // the nearest to the camera

    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs a current GL 3.3 context. False (with a log line) when a shader does not build.
    bool init();
    // One frame into the default framebuffer of `width` x `height` pixels; `dt` advances particles.
    void render(int width, int height, float dt);
    void shutdown();

    struct FrameCounts {
        int cameras = 0;
        int meshes_drawn = 0;  // instances that passed the culling, over all cameras
        int meshes_culled = 0;
        int draw_calls = 0;
    };
    const FrameCounts& counts() const { return m_counts; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei index_count = 0;
        size_t first = 0;    // byte offset of its indices in the element buffer
        bool piece = false;  // one of a big mesh's pieces, which share one set of buffers
        bool owner = true;   // releases the buffers
        float radius = 0;
        Vec3 center{0};
        bool closed = false;
        uint16_t id = 0;  // sorts draws of the same shape together
    };
    struct CustomEntry {
        std::weak_ptr<const Mesh> mesh;
        // A big mesh (a town's roads) in pieces, each culled on its own; they share one set of buffers,
        // so the pieces in view go to the GPU in one call.
        std::vector<GpuMesh> parts;
    };
    enum class Look : uint8_t { Lit, Unlit, Glow };
    // The lit shader's variants: bit 0 with the point and spot light loop, bit 1 with the projectors'.
    static constexpr int kLitVariants = 4;
    static constexpr uint8_t kWithLights = 1, kWithProjectors = 2;
    // A mesh renderer as this frame sees it, gathered once for all cameras.
    struct Item {
        const GpuMesh* mesh;
        const GpuMesh* coarse;  // two cheaper versions of the shape, for small and for tiny, or null
        const MeshRenderer* source;
        glm::mat4 model;
        Vec3 center;  // bounding sphere in the world
        float radius;
        Color color;
        int layer;
        Look look;
        bool blended;
        bool mirrored;  // an odd number of negative scales turns the faces inside out
    };
    struct Instance {
        float model[16];
        float color[4];
        float lights;  // mask of the camera's lights that reach it
    };
    struct Draw {
        uint64_t key;
        uint32_t item;
        const GpuMesh* mesh;  // the item's shape, or its coarser one when it looks small
        uint32_t lights;      // mask of the camera's lights that reach it
        uint8_t program;      // index into programs(): a lit variant, then unlit, then glow
    };
    struct LightData {
        Vec3 position, direction;
        Vec3 color;
        float range;
        float cos_edge;  // -2 for a point light
    };
    struct ProjectorData {
        glm::mat4 matrix;
        Vec3 position, direction;
        Color color;
        float far;
        Frustum reach;  // what its oval can fall on
    };
    // A mesh renderer's object's world matrix as last computed, with what it was computed from: the
    // pose version covers code moving it or a parent and the simulation moving a parent; its own local
    // pose covers the simulation moving it.
    struct PoseCache {
        ObjectId id;
        uint32_t version = 0;
        Vec3 local_position{0};
        Quat local_rotation{1, 0, 0, 0};
        glm::mat4 world{1};
    };
    struct Particle {
        Vec3 position, velocity;
        float age, life;
    };
    struct EmitterState {
        ObjectId id;
        std::vector<Particle> particles;
        float carry = 0;  // fraction of a particle owed to the next frame
        uint64_t seen = 0;
    };

    GpuMesh upload(const Geometry& g);
    std::vector<GpuMesh> upload_pieces(const std::vector<Geometry>& pieces);
    void release(GpuMesh& m);
    // The shape's GPU meshes (several for a big custom mesh; none when it cannot be drawn).
    std::pair<const GpuMesh*, size_t> mesh_for(const MeshRenderer& r, Vec3& scale);
    void gather(float dt);
    void step_particles(float dt);
    // `scale`: target pixels per window pixel on each axis (half size under the blur).
    void draw_camera(Camera& camera, const RenderSettings* settings, Vec2 scale);
    void draw_sky_dome(Camera& camera, const RenderSettings* settings, const glm::mat4& projection);
    void draw_dynamic();
    // Drops the draws that lie wholly behind the nearest big boxes (a town's buildings).
    void cull_hidden(const glm::mat4& view_projection, const Vec3& eye, const Vec3& forward);
    // Counts triangles sent to the GPU and flushes every so many (see kFlushTriangles).
    void sent(size_t triangles);
    void set_frame_uniforms(GlProgram& p, bool lit, const glm::mat4& view_projection, const Vec3& eye,
                            bool fog_on, const RenderSettings* settings);
    // The lights and projectors this camera uses: the nearest ones its view can see.
    void pick_view_lights(const Frustum& frustum, const Vec3& eye);
    GlProgram& program(uint8_t index);
    // Half-size targets for the blur; the first has a depth buffer, so the cameras can draw into it.
    void make_blur_targets(int width, int height);
    // Blurs the half-size picture in the first target and stretches it over the window.
    void blur(int width, int height, float radius);

    bool m_ready = false;
    GlProgram m_lit[kLitVariants], m_unlit, m_glow, m_sky, m_blur, m_copy;
    std::vector<GpuMesh> m_primitives;                 // by MeshShape (Custom and Capsule unused)
    GpuMesh m_coarse_sphere[2], m_coarse_cylinder[2];  // for shapes that look small, and tiny
    std::unordered_map<int, GpuMesh> m_capsules;       // by height over width in hundredths
    std::unordered_map<const Mesh*, CustomEntry> m_custom;
    GLuint m_instance_vbo = 0;
    size_t m_instance_capacity = 0;
    GLuint m_dynamic_vao = 0, m_dynamic_vbo = 0, m_dynamic_ebo = 0;
    size_t m_dynamic_vbo_capacity = 0, m_dynamic_ebo_capacity = 0;
    GLuint m_empty_vao = 0;
    GLuint m_blur_fbo[2] = {0, 0};
    GLuint m_blur_tex[2] = {0, 0};
    GLuint m_blur_depth = 0;
    int m_blur_w = 0, m_blur_h = 0;

    // Reused every frame, so a steady scene allocates nothing.
    std::vector<Item> m_items;
    std::vector<PoseCache> m_poses;  // by place in the list of mesh renderers
    std::vector<Draw> m_draws;
    OcclusionBuffer m_occlusion{160, 90};
    std::vector<uint32_t> m_occluders;  // indices into m_draws
    std::vector<GLsizei> m_piece_counts;
    std::vector<const void*> m_piece_offsets;
    std::vector<Instance> m_instances;
    std::vector<LightData> m_lights;
    std::vector<ProjectorData> m_projectors;
    std::vector<const ProjectorData*> m_view_projectors;
    std::vector<const LightData*> m_view_lights;
    std::vector<Camera*> m_cameras;
    std::vector<GeometryVertex> m_dynamic_vertices;
    std::vector<uint32_t> m_dynamic_indices;
    std::vector<EmitterState> m_emitters;
    bool m_have_sun = false;
    Vec3 m_sun_direction{0, 1, 0};
    Vec3 m_sun_color{0};
    size_t m_unflushed_triangles = 0;
    uint64_t m_frame = 0;
    uint32_t m_seed = 12345;  // the particles' own dice: the game's random stays untouched
    uint16_t m_next_mesh_id = 16;
    FrameCounts m_counts;
};

}  // namespace citybus
