/*
 * Draws the engine's live scene with OpenGL, one frame per render() call. gather() first turns the
 * components into plain lists of meshes, lights, projectors and particles that all cameras of the
 * frame share; draw_camera() then culls, sorts and batches them for one camera, with the opaque
 * meshes first, then the sky, lines and particles, and blended meshes last. While a screen blur is
 * live the cameras draw into a half-size target, which blur() softens and copies to the screen.
 * init() must have succeeded before render() draws anything, and the GL calls need a current
 * context, shutdown() included.
 */
#include "app/desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/shaders.h"
#include "platform/engine.h"
#include "platform/kits/blur/screen_blur.h"
#include "platform/log.h"
#include "platform/quality.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/projector.h"
#include "platform/render/render_settings.h"

namespace citybus {

namespace {

constexpr GLuint kInstanceAttrib = 3;  // model matrix in 3..6, colour in 7, light mask in 8
// A matrix attribute takes four slots, one per column, so 4 + 1 colour + 1 mask makes six. The
// pointers in draw_camera() and the constants in draw_dynamic() must follow the same order.
constexpr GLuint kInstanceAttribs = 6;
constexpr size_t kMaxParticlesPerEmitter = 2000;
constexpr float kSmallestRadiusPx = 0.6f;  // meshes whose bounding sphere looks smaller are not drawn
constexpr float kMeshPieceSize = 48;       // metres: big custom meshes are cut into pieces about this wide
constexpr float kCoarseRadiusPx = 12;      // round shapes that look smaller get their coarse mesh
constexpr float kTinyRadiusPx = 4;         // and their tiny one below this
// A software renderer (llvmpipe) bins triangles on this thread and shades them on its own threads only
// once the commands are flushed: handing them over every so many triangles lets the shading of the
// first ones run while the rest are still being sent, instead of all of it after the frame is sent.
constexpr size_t kFlushTriangles = 16000;
constexpr float kOccluderSize = 4;    // metres: boxes at least this big every way hide what is behind them
constexpr size_t kMaxOccluders = 32;  // the ones that look biggest

Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }
Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Levels outside the table take its nearest end, so a negative level still gives one light.
int lights_for_quality(int level) {
    static constexpr int kLights[QualitySettings::kLevelCount] = {1, 2, 4, 6, 8, 8};
    return kLights[std::clamp(level, 0, QualitySettings::kLevelCount - 1)];
}

// Draw keys: opaque ones hold the shape above the distance, blended ones (top bit set) below it.
uint64_t shape_of(uint64_t key) { return key >> 63 ? key & 0xFFFFFFull : key >> 32; }

// For non-negative floats the bit patterns sort in the same order as the numbers: 1.0 is
// 0x3F800000 and 2.0 is 0x40000000. That lets a distance sit inside an integer draw key. The copy
// avoids reading a float through an integer pointer.
uint32_t float_bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Mesh renderers and line renderers name materials; the shader name picks the look.
enum class Shader { Lit, Unlit, Glow, Sky };
// A missing material, an empty shader name or an unknown one all end up as Lit.
Shader shader_of(const Material* m) {
    if (!m || m->shader.empty()) return Shader::Lit;
    if (m->shader == "unlit") return Shader::Unlit;
    if (m->shader == "glow") return Shader::Glow;
    if (m->shader == "skybox") return Shader::Sky;
    return Shader::Lit;
}

// The target vertex array and vertex buffer must be bound before the call, because
// glVertexAttribPointer records whichever buffer is bound at that moment. Colour bytes are
// normalised, so 255 arrives in the shader as 1.0.
void set_mesh_attributes() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GeometryVertex),
                          reinterpret_cast<void*>(offsetof(GeometryVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GeometryVertex),
                          reinterpret_cast<void*>(offsetof(GeometryVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GeometryVertex),
                          reinterpret_cast<void*>(offsetof(GeometryVertex, color)));
}

}  // namespace

SceneRenderer::SceneRenderer() = default;
SceneRenderer::~SceneRenderer() { shutdown(); }

// The programs are built before any buffer is made, and the first failure stops the rest. On
// false, m_ready stays unset, so render() only clears its counts and returns.
bool SceneRenderer::init() {
    bool ok = true;
    // The loop index is itself the bit mask of kWithLights and kWithProjectors; draw_camera()
    // builds the same mask per mesh and uses it as the index into m_lit.
    for (int v = 0; v < kLitVariants && ok; ++v) {
        std::string defines = "#define LIT 1\n";
        if (v & kWithLights) defines += "#define POINT_LIGHTS 1\n";
        if (v & kWithProjectors) defines += "#define PROJECTORS 1\n";
        ok = m_lit[v].build("lit", shaders::kMeshVertex, shaders::kMeshFragment, defines);
    }
    ok = ok && m_unlit.build("unlit", shaders::kMeshVertex, shaders::kMeshFragment) &&
         m_glow.build("glow", shaders::kMeshVertex, shaders::kMeshFragment, "#define GLOW 1") &&
         m_sky.build("sky", shaders::kSkyVertex, shaders::kSkyFragment) &&
         m_blur.build("blur", shaders::kScreenVertex, shaders::kBlurFragment) &&
         m_copy.build("copy", shaders::kScreenVertex, shaders::kCopyFragment);
    if (!ok) return false;

    glGenBuffers(1, &m_instance_vbo);
    glGenVertexArrays(1, &m_empty_vao);
    glGenVertexArrays(1, &m_dynamic_vao);
    glGenBuffers(1, &m_dynamic_vbo);
    glGenBuffers(1, &m_dynamic_ebo);
    // The vertex array remembers the index buffer bound here and the attribute layout. Its
    // instance attributes stay disabled, which is what lets draw_dynamic() supply them as
    // constants.
    glBindVertexArray(m_dynamic_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_dynamic_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_dynamic_ebo);
    set_mesh_attributes();
    glBindVertexArray(0);

    // Indexed by the shape's enum value. The Capsule and Custom slots stay empty, since those
    // meshes are made on demand and live in their own maps.
    m_primitives.resize(static_cast<size_t>(MeshShape::Custom) + 1);
    m_primitives[static_cast<size_t>(MeshShape::Box)] = upload(make_box());
    m_primitives[static_cast<size_t>(MeshShape::Cylinder)] = upload(make_cylinder());
    m_primitives[static_cast<size_t>(MeshShape::Sphere)] = upload(make_sphere());
    m_primitives[static_cast<size_t>(MeshShape::Plane)] = upload(make_plane());
    m_primitives[static_cast<size_t>(MeshShape::Quad)] = upload(make_quad());
    // The id goes into the draw key, so renderers using the same mesh sort together and can share
    // one call. The coarse meshes below need ids of their own, or they would be batched with the
    // full ones.
    for (size_t i = 0; i < m_primitives.size(); ++i) m_primitives[i].id = static_cast<uint16_t>(i + 1);
    m_coarse_sphere[0] = upload(make_sphere(8, 6));
    m_coarse_sphere[1] = upload(make_sphere(6, 4));
    m_coarse_cylinder[0] = upload(make_cylinder(8));
    m_coarse_cylinder[1] = upload(make_cylinder(5));
    for (GpuMesh* m :
         {&m_coarse_sphere[0], &m_coarse_sphere[1], &m_coarse_cylinder[0], &m_coarse_cylinder[1]})
        m->id = m_next_mesh_id++;

    m_items.reserve(1024);
    m_draws.reserve(1024);
    m_instances.reserve(1024);
    m_ready = true;
    return true;
}

// Does nothing unless init() finished, so an explicit call followed by the destructor releases the
// objects once.
void SceneRenderer::shutdown() {
    if (!m_ready) return;
    for (auto& m : m_primitives) release(m);
    for (GpuMesh* m :
         {&m_coarse_sphere[0], &m_coarse_sphere[1], &m_coarse_cylinder[0], &m_coarse_cylinder[1]})
        release(*m);
    for (auto& [k, m] : m_capsules) release(m);
    for (auto& [k, e] : m_custom)
        for (GpuMesh& part : e.parts) release(part);
    m_primitives.clear();
    m_capsules.clear();
    m_custom.clear();
    glDeleteBuffers(1, &m_instance_vbo);
    glDeleteVertexArrays(1, &m_empty_vao);
    glDeleteVertexArrays(1, &m_dynamic_vao);
    glDeleteBuffers(1, &m_dynamic_vbo);
    glDeleteBuffers(1, &m_dynamic_ebo);
    // These targets exist only if some frame was blurred. Zeroing the ids and sizes afterwards
    // makes make_blur_targets() build them anew.
    if (m_blur_fbo[0]) {
        glDeleteFramebuffers(2, m_blur_fbo);
        glDeleteTextures(2, m_blur_tex);
        glDeleteRenderbuffers(1, &m_blur_depth);
    }
    m_blur_fbo[0] = m_blur_fbo[1] = 0;
    m_blur_w = m_blur_h = 0;
    m_ready = false;
}

// Gives the geometry its own vertex array and buffers, owned by the returned mesh until release().
// Instance attributes are enabled here with a divisor of 1, one step per instance, but get no
// pointer yet: that depends on where a batch starts and is set in draw_camera().
SceneRenderer::GpuMesh SceneRenderer::upload(const Geometry& g) {
    GpuMesh m;
    m.radius = g.radius;
    m.center = g.center;
    m.closed = g.closed;
    m.index_count = static_cast<GLsizei>(g.indices.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(GeometryVertex)),
                 g.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(uint32_t)),
                 g.indices.data(), GL_STATIC_DRAW);
    set_mesh_attributes();
    for (GLuint k = 0; k < kInstanceAttribs; ++k) {
        glEnableVertexAttribArray(kInstanceAttrib + k);
        glVertexAttribDivisor(kInstanceAttrib + k, 1);
    }
    glBindVertexArray(0);
    return m;
}

// Packs the pieces of one big mesh into a single pair of buffers, so the pieces in view can go out
// in one multi-draw call while each keeps its own bounds for culling.
std::vector<SceneRenderer::GpuMesh> SceneRenderer::upload_pieces(const std::vector<Geometry>& pieces) {
    std::vector<GpuMesh> out;
    Geometry all;
    for (const Geometry& g : pieces) {
        GpuMesh m;
        m.radius = g.radius;
        m.center = g.center;
        m.closed = g.closed;
        m.index_count = static_cast<GLsizei>(g.indices.size());
        // A byte offset into the shared index buffer, as GL expects: 300 indices before this piece
        // give 1200.
        m.first = all.indices.size() * sizeof(uint32_t);
        m.piece = true;
        m.owner = false;
        const auto base = static_cast<uint32_t>(all.vertices.size());
        all.vertices.insert(all.vertices.end(), g.vertices.begin(), g.vertices.end());
        // Indices are shifted past the vertices already packed: after a first piece of 100
        // vertices, index 3 of the second becomes 103.
        for (uint32_t i : g.indices) all.indices.push_back(base + i);
        out.push_back(m);
    }
    if (out.empty()) return out;
    const GpuMesh shared = upload(all);
    for (GpuMesh& m : out) {
        m.vao = shared.vao;
        m.vbo = shared.vbo;
        m.ebo = shared.ebo;
    }
    // All pieces carry the same GL names, so exactly one may delete them; release() just resets
    // the others.
    out.front().owner = true;
    return out;
}

void SceneRenderer::release(GpuMesh& m) {
    if (!m.owner) {
        m = GpuMesh{};
        return;
    }
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    m = GpuMesh{};
}

// Returns the meshes to draw for a renderer and their count, and sets the scale that brings them
// to its size. A count of zero means there is nothing to draw, and gather() skips the renderer.
std::pair<const SceneRenderer::GpuMesh*, size_t> SceneRenderer::mesh_for(const MeshRenderer& r, Vec3& scale) {
    const Vec3 s = r.size;
    switch (r.shape) {
        case MeshShape::Box:
        case MeshShape::Cylinder:
        case MeshShape::Sphere:
            scale = s;
            return {&m_primitives[static_cast<size_t>(r.shape)], 1};
        case MeshShape::Plane:
            // The y size is ignored; a zero there would otherwise flatten the model matrix. The
            // quad does the same with z.
            scale = {s.x, 1, s.z};
            return {&m_primitives[static_cast<size_t>(r.shape)], 1};
        case MeshShape::Quad:
            scale = {s.x, s.y, 1};
            return {&m_primitives[static_cast<size_t>(r.shape)], 1};
        case MeshShape::Capsule: {
            // Round ends need the mesh's own height-to-width ratio; one mesh per ratio in hundredths.
            float across = std::max(std::abs(s.x), std::abs(s.z));
            float ratio = across > 1e-6f ? std::clamp(std::abs(s.y) / across, 1.0f, 100.0f) : 1.0f;
            // A size of (2, 5, 2) has ratio 2.5 and key 250. The mesh already holds that ratio, so
            // y is scaled by 5 / 2.5 = 2, the same as x, and the ends stay round. Ratios below 1
            // use the mesh for 1, and ratios above 100 the one for 100.
            int key = static_cast<int>(std::lround(ratio * 100));
            auto it = m_capsules.find(key);
            if (it == m_capsules.end()) {
                GpuMesh m = upload(make_capsule(static_cast<float>(key) / 100.0f));
                m.id = m_next_mesh_id++;
                it = m_capsules.emplace(key, m).first;
            }
            scale = {s.x, s.y / (static_cast<float>(key) / 100.0f), s.z};
            return {&it->second, 1};
        }
        case MeshShape::Custom: {
            if (!r.mesh) return {nullptr, 0};
            scale = s;
            auto it = m_custom.find(r.mesh.get());
            // A mesh freed and another made at the same address is a new mesh.
            if (it != m_custom.end() && it->second.mesh.lock() != r.mesh) {
                for (GpuMesh& part : it->second.parts) release(part);
                m_custom.erase(it);
                it = m_custom.end();
            }
            if (it == m_custom.end()) {
                CustomEntry e;
                e.mesh = r.mesh;
                std::string problem;
                // A mesh that fails the check is still stored, with no parts, so the message is
                // logged when the entry is made and not on every frame.
                if (!r.mesh->valid(&problem)) {
                    log_line("Renderer: mesh of '" + r.object().name() + "' not drawn: " + problem);
                } else {
                    e.parts = upload_pieces(make_custom_pieces(*r.mesh, kMeshPieceSize));
                    // One id for all pieces gives them the same shape in the draw key, which lets
                    // run_end find them next to each other.
                    const uint16_t id = m_next_mesh_id++;
                    for (GpuMesh& part : e.parts) part.id = id;
                }
                it = m_custom.emplace(r.mesh.get(), std::move(e)).first;
            }
            return {it->second.parts.data(), it->second.parts.size()};
        }
    }
    return {nullptr, 0};
}

// Rebuilds the frame's lists from the live components. Items point to meshes kept in this
// renderer, and the cameras drawn afterwards keep pointers into the light and projector lists, so
// nothing may change those until the next gather.
void SceneRenderer::gather(float dt) {
    // Now and then, free the buffers of meshes nobody holds any more.
    if (m_frame % 300 == 0)
        for (auto it = m_custom.begin(); it != m_custom.end();) {
            // This sweep comes before m_items is refilled, so no item of the new frame refers to a
            // part freed here.
            if (it->second.mesh.expired()) {
                for (GpuMesh& part : it->second.parts) release(part);
                it = m_custom.erase(it);
            } else {
                ++it;
            }
        }
    m_items.clear();
    const auto& renderers = engine().components_of(MeshRenderer::static_type());
    // The cache runs parallel to the renderer list. When the list shifts, a slot meets a different
    // component id and its pose is simply worked out again.
    m_poses.resize(renderers.size());
    for (size_t index = 0; index < renderers.size(); ++index) {
        Component* c = renderers[index];
        if (!c || !c->live()) continue;
        auto& r = static_cast<MeshRenderer&>(*c);
        Vec3 scale;
        auto [meshes, mesh_count] = mesh_for(r, scale);
        if (!mesh_count) continue;
        std::shared_ptr<Material> material = r.material.empty() ? nullptr : Material::find(r.material);
        Shader shader = shader_of(material.get());
        if (shader == Shader::Sky) continue;  // the sky material belongs to the dome
        Item item;
        item.source = &r;
        // Points to two meshes, coarse and then tiny; null means the shape has no simpler version.
        item.coarse = r.shape == MeshShape::Sphere     ? m_coarse_sphere
                      : r.shape == MeshShape::Cylinder ? m_coarse_cylinder
                                                       : nullptr;
        item.color = material ? times(r.color, material->color) : r.color;
        item.look = shader == Shader::Glow ? Look::Glow : shader == Shader::Unlit ? Look::Unlit : Look::Lit;
        // Glow adds light to what is behind it, so it counts as blended whatever its alpha. An
        // alpha of 0.999 or more is taken as solid.
        item.blended = item.look == Look::Glow || item.color.a < 0.999f;
        item.layer = r.object().layer();
        // Most of a town stands still: its world matrices are kept instead of walking the parents.
        const SceneObject& o = r.object();
        PoseCache& pose = m_poses[index];
        const uint32_t version = o.pose_version();
        if (pose.id != r.id() || pose.version != version || pose.local_position != o.local_position() ||
            pose.local_rotation != o.local_rotation())
            pose = {r.id(), version, o.local_position(), o.local_rotation(), o.world_matrix()};
        // Read from the right: a mesh point is scaled to size, moved by the renderer's centre and
        // then placed in the world, so the centre offset is not itself multiplied by the size.
        item.model = glm::scale(glm::translate(pose.world, r.center), scale);
        glm::mat3 axes(item.model);
        // The longest axis stretches the bounding radius: axes of 1, 3 and 2 turn a radius of 0.5
        // into 1.5.
        float stretch = std::max({glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2])});
        // A negative determinant means the matrix mirrors the mesh, which reverses its triangles'
        // winding; drawing swaps the front face to match.
        item.mirrored = glm::determinant(axes) < 0;
        // Every piece becomes an item of its own, with its own bounds, so the parts of a big mesh
        // outside the view can be dropped.
        for (size_t part = 0; part < mesh_count; ++part) {
            item.mesh = &meshes[part];
            item.center = Vec3(item.model * glm::vec4(item.mesh->center, 1));
            item.radius = item.mesh->radius * stretch;
            m_items.push_back(item);
        }
    }

    m_lights.clear();
    m_have_sun = false;
    m_sun_color = Vec3(0);
    for (Component* c : engine().components_of(Light::static_type())) {
        if (!c || !c->live()) continue;
        auto& l = static_cast<Light&>(*c);
        Vec3 color = rgb(l.color) * std::max(l.intensity, 0.0f);
        const SceneObject& o = l.object();
        if (l.type == LightType::Directional) {
            // The first sun lights the world; light travels along the object's +z.
            if (!m_have_sun) {
                m_have_sun = true;
                // Stored pointing towards the sun, against the way its light travels. Further
                // directional lights are ignored.
                m_sun_direction = -glm::normalize(o.forward());
                m_sun_color = color;
            }
            continue;
        }
        // Lights without reach or brightness are dropped here so that they cannot take one of a
        // camera's few light places.
        if (l.range <= 0 || l.intensity <= 0) continue;
        LightData d;
        d.position = o.position();
        d.direction = glm::normalize(o.forward());
        d.color = color;
        d.range = l.range;
        // The cosine of half the cone: a 60 degree spot stores cos(30) = 0.866. Other lights store
        // -2, lower than any cosine, so no direction counts as outside their cone.
        d.cos_edge = l.type == LightType::Spot
                         ? std::cos(glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f)) * 0.5f)
                         : -2.0f;
        m_lights.push_back(d);
    }

    m_projectors.clear();
    for (Component* c : engine().components_of(Projector::static_type())) {
        if (!c || !c->live()) continue;
        auto& pr = static_cast<Projector&>(*c);
        std::shared_ptr<Material> m = pr.material.empty() ? nullptr : Material::find(pr.material);
        if (!m) continue;  // nothing to cast
        const SceneObject& o = pr.object();
        // Keeps the near plane in front of the projector and the far plane beyond it, as the
        // projection divides by their difference: 0 and 0 become 0.001 and 0.011.
        float zn = std::max(pr.nearClipPlane, 1e-3f), zf = std::max(pr.farClipPlane, zn + 1e-2f);
        // Built from position and rotation alone, so the object's scale does not distort the beam.
        glm::mat4 pose = glm::translate(glm::mat4(1), o.position()) * glm::mat4_cast(o.rotation());
        glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(std::clamp(pr.fieldOfView, 1.0f, 179.0f)),
                                                     std::max(pr.aspectRatio, 1e-3f), zn, zf);
        const glm::mat4 matrix = projection * glm::inverse(pose);
        m_projectors.push_back(
            {matrix, o.position(), glm::normalize(o.forward()), m->color, zf, Frustum(matrix)});
    }
    step_particles(dt);
}

// Moves and ages the particles, drops the expired ones, then emits new ones. Advancing m_frame
// here also stamps the emitters met this frame, which is how the last line finds those that were
// not.
void SceneRenderer::step_particles(float dt) {
    ++m_frame;
    // A linear congruential generator. The upper 24 bits divided by 2^24 give a value from 0 up to
    // but not including 1, and 24 bits fit a float exactly.
    auto dice = [this] {
        m_seed = m_seed * 1664525u + 1013904223u;
        return static_cast<float>(m_seed >> 8) / 16777216.0f;
    };
    for (Component* c : engine().components_of(ParticleEmitter::static_type())) {
        if (!c || !c->live()) continue;
        auto& e = static_cast<ParticleEmitter&>(*c);
        auto it = std::find_if(m_emitters.begin(), m_emitters.end(),
                               [&](const EmitterState& s) { return s.id == e.id(); });
        if (it == m_emitters.end()) {
            m_emitters.push_back({e.id(), {}, 0, 0});
            // push_back may move the vector's storage, so the iterator is taken again.
            it = m_emitters.end() - 1;
        }
        EmitterState& s = *it;
        s.seen = m_frame;
        for (auto& p : s.particles) {
            p.age += dt;
            p.position += p.velocity * dt;
        }
        std::erase_if(s.particles, [](const Particle& p) { return p.age >= p.life; });
        // An emitter that stops emitting still lets its existing particles live out their time.
        // Requiring a positive lifetime also keeps the division by p.life in draw_camera() away
        // from zero.
        if (!e.emission || e.rate <= 0 || e.lifetime <= 0) continue;
        // Carries the fraction of a particle from frame to frame: 10 a second at 0.016 s adds
        // 0.16, so the seventh frame reaches 1.12, emits one and keeps 0.12.
        s.carry += e.rate * dt;
        const SceneObject& o = e.object();
        Vec3 forward = o.forward(), right = o.right(), up = o.up();
        while (s.carry >= 1 && s.particles.size() < kMaxParticlesPerEmitter) {
            s.carry -= 1;
            Vec3 spread = (right * (dice() - 0.5f) + up * (dice() - 0.5f)) * 0.3f;
            s.particles.push_back({o.position(), (forward + spread) * e.startSpeed, 0, e.lifetime});
        }
        // While the emitter is at its particle limit the carry would keep growing; capping it
        // prevents a burst once there is room again.
        s.carry = std::min(s.carry, 1.0f);
    }
    // Emitters that are gone or switched off lose their particles.
    std::erase_if(m_emitters, [this](const EmitterState& s) { return s.seen != m_frame; });
}

void SceneRenderer::render(int width, int height, float dt) {
    m_counts = {};
    m_unflushed_triangles = 0;
    if (!m_ready) return;
    gather(dt);

    float radius = -1;
    // The largest radius among the live blurs wins. Starting from -1 tells "no blur" apart from a
    // radius of 0, which still takes the half-size path.
    for (Component* c : engine().components_of(ScreenBlur::static_type()))
        if (c && c->live()) radius = std::max(radius, static_cast<ScreenBlur*>(c)->radius);
    const bool blurred = radius >= 0;
    int target_w = width, target_h = height;
    if (blurred) {
        make_blur_targets(width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, m_blur_fbo[0]);
        target_w = m_blur_w;
        target_h = m_blur_h;
    }
    // Converts the cameras' window rectangles into target pixels: a blurred 1280 x 720 frame draws
    // at 640 x 360, so the scale is 0.5 both ways, and it is 1 without blur.
    const Vec2 scale(static_cast<float>(target_w) / static_cast<float>(std::max(width, 1)),
                     static_cast<float>(target_h) / static_cast<float>(std::max(height, 1)));

    glViewport(0, 0, target_w, target_h);
    // glClear obeys both the scissor box and the depth mask, so they are reset first; otherwise a
    // rectangle left from earlier would limit the clear, and areas no camera covers would keep old
    // pixels.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.02f, 0.02f, 0.03f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const RenderSettings* settings = RenderSettings::current();
    m_cameras.clear();
    for (Component* c : engine().components_of(Camera::static_type()))
        if (c && c->live()) m_cameras.push_back(static_cast<Camera*>(c));
    // Cameras with a higher depth draw later, over the others; the stable sort keeps the engine's
    // order among equal depths.
    std::stable_sort(m_cameras.begin(), m_cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* camera : m_cameras) draw_camera(*camera, settings, scale);
    m_counts.cameras = static_cast<int>(m_cameras.size());

    glDisable(GL_SCISSOR_TEST);
    // The radius is meant for a picture 720 pixels high: 4 becomes 8 at a height of 1440, so the
    // blur looks equally strong at both sizes.
    if (blurred) blur(width, height, radius * static_cast<float>(height) / 720.0f);
    glViewport(0, 0, width, height);
    glBindVertexArray(0);
}

// The lit variants come first, then unlit, then glow; the program index that draw_camera() stores
// in a draw follows the same numbering.
GlProgram& SceneRenderer::program(uint8_t index) {
    if (index < kLitVariants) return m_lit[index];
    return index == kLitVariants ? m_unlit : m_glow;
}

// Fills the lists of lights and projectors this camera uses. A light's place in m_view_lights
// becomes both its bit in the meshes' masks and its index in the uniform arrays, so the list must
// not be reordered until the camera is done.
void SceneRenderer::pick_view_lights(const Frustum& frustum, const Vec3& eye) {
    auto nearer = [&](const auto* a, const auto* b) {
        return glm::length(a->position - eye) < glm::length(b->position - eye);
    };
    // The nearest lights whose reach the camera sees. Every light costs every pixel it might reach,
    // and a software renderer pays that in full: the quality level sets how many a camera uses.
    m_view_lights.clear();
    for (const LightData& l : m_lights)
        if (frustum.sees(l.position, l.range)) m_view_lights.push_back(&l);
    // The smallest of three limits: with ten lights in view at quality level 2, at most four
    // remain. The partial sort puts just those nearest ones in front, leaving the rest unsorted
    // before they are cut.
    const size_t light_count = std::min<size_t>(
        {m_view_lights.size(), size_t(lights_for_quality(QualitySettings::level())), size_t(kMaxLights)});
    std::partial_sort(m_view_lights.begin(), m_view_lights.begin() + static_cast<std::ptrdiff_t>(light_count),
                      m_view_lights.end(), nearer);
    m_view_lights.resize(light_count);

    // Projectors are chosen by distance alone here; whether one reaches a mesh is tested per mesh
    // in draw_camera().
    m_view_projectors.clear();
    for (const ProjectorData& pr : m_projectors) m_view_projectors.push_back(&pr);
    const size_t np = std::min<size_t>(m_view_projectors.size(), kMaxProjectors);
    std::partial_sort(m_view_projectors.begin(), m_view_projectors.begin() + static_cast<std::ptrdiff_t>(np),
                      m_view_projectors.end(), nearer);
    m_view_projectors.resize(np);
}

// Uniforms belong to a program, so the camera's values are sent to each one separately. `lit` adds
// the sun, light and projector data, which the unlit and glow programs do not get.
void SceneRenderer::set_frame_uniforms(GlProgram& p, bool lit, const glm::mat4& view_projection,
                                       const Vec3& eye, bool fog_on, const RenderSettings* settings) {
    p.use();
    glUniformMatrix4fv(p.uniform("u_view_projection"), 1, GL_FALSE, glm::value_ptr(view_projection));
    glUniform3fv(p.uniform("u_camera_position"), 1, glm::value_ptr(eye));
    Vec3 fog = settings ? rgb(settings->fogColor) : Vec3(0.5f);
    glUniform3fv(p.uniform("u_fog_color"), 1, glm::value_ptr(fog));
    // fog_on is worked out in draw_camera() and is true only when settings exist, so the pointer
    // is not followed when it is null.
    glUniform1f(p.uniform("u_fog_density"), fog_on ? std::max(settings->fogDensity, 0.0f) : 0.0f);
    if (!lit) return;

    Vec3 ambient = rgb(settings ? settings->ambientLight : Color::rgba255(54, 58, 66));
    Vec3 reflection(0);
    if (settings && !settings->customReflection.empty())
        if (auto probe = Material::find(settings->customReflection)) reflection = rgb(probe->color);
    // A custom reflection also brightens the ambient light by 30 percent of its colour: a grey of
    // 0.5 adds 0.15 to each channel.
    ambient += reflection * 0.3f;
    glUniform3fv(p.uniform("u_ambient"), 1, glm::value_ptr(ambient));
    glUniform3fv(p.uniform("u_reflection"), 1, glm::value_ptr(reflection));
    glUniform3fv(p.uniform("u_sun_direction"), 1, glm::value_ptr(m_sun_direction));
    glUniform3fv(p.uniform("u_sun_color"), 1, glm::value_ptr(m_sun_color));

    glm::vec4 positions[kMaxLights], directions[kMaxLights];
    glm::vec3 colors[kMaxLights];
    int n = static_cast<int>(std::min<size_t>(m_view_lights.size(), kMaxLights));
    for (int i = 0; i < n; ++i) {
        const LightData& l = *m_view_lights[static_cast<size_t>(i)];
        // The spare fourth components carry the range and the cone's cosine, which saves two more
        // uniform arrays.
        positions[i] = glm::vec4(l.position, l.range);
        directions[i] = glm::vec4(l.direction, l.cos_edge);
        colors[i] = l.color;
    }
    glUniform1i(p.uniform("u_light_count"), n);
    // Without lights the local arrays hold nothing worth sending; the count of 0 has already gone
    // out.
    if (n > 0) {
        glUniform4fv(p.uniform("u_light_position"), n, glm::value_ptr(positions[0]));
        glUniform4fv(p.uniform("u_light_direction"), n, glm::value_ptr(directions[0]));
        glUniform3fv(p.uniform("u_light_color"), n, glm::value_ptr(colors[0]));
    }

    glm::mat4 matrices[kMaxProjectors];
    glm::vec4 tints[kMaxProjectors];
    glm::vec3 aims[kMaxProjectors];
    int np = static_cast<int>(std::min<size_t>(m_view_projectors.size(), kMaxProjectors));
    for (int i = 0; i < np; ++i) {
        const ProjectorData& pr = *m_view_projectors[static_cast<size_t>(i)];
        matrices[i] = pr.matrix;
        // The tint is multiplied by its alpha in advance, and the fourth component holds the
        // inverse reach: a far plane of 20 gives 0.05.
        tints[i] =
            glm::vec4(pr.color.r * pr.color.a, pr.color.g * pr.color.a, pr.color.b * pr.color.a, 1 / pr.far);
        aims[i] = pr.direction;
    }
    glUniform1i(p.uniform("u_projector_count"), np);
    if (np > 0) {
        glUniformMatrix4fv(p.uniform("u_projector_matrix"), np, GL_FALSE, glm::value_ptr(matrices[0]));
        glUniform4fv(p.uniform("u_projector_color"), np, glm::value_ptr(tints[0]));
        glUniform3fv(p.uniform("u_projector_direction"), np, glm::value_ptr(aims[0]));
    }
}

// Draws one camera into its rectangle of the current target. The order matters: opaque meshes fill
// the depth buffer, the sky takes the pixels they left, and what is see-through then blends over
// both.
void SceneRenderer::draw_camera(Camera& camera, const RenderSettings* settings, Vec2 scale) {
    ViewportRect r = camera.pixel_rect();
    r = {r.x * scale.x, r.y * scale.y, r.width * scale.x, r.height * scale.y};
    GLint x = static_cast<GLint>(std::lround(r.x)), y = static_cast<GLint>(std::lround(r.y));
    GLsizei w = static_cast<GLsizei>(std::lround(r.width)), h = static_cast<GLsizei>(std::lround(r.height));
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    // The viewport does not limit glClear, so the scissor box keeps this camera's clear from
    // wiping the rest of the target.
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);

    std::shared_ptr<Material> sky = settings ? settings->skybox_material() : nullptr;
    bool draw_sky = camera.clearFlags == CameraClear::Skybox && sky;
    switch (camera.clearFlags) {
        // The sky case clears the colour as well, which gives a plain background when the settings
        // have no sky material.
        case CameraClear::Skybox:
        case CameraClear::SolidColor:
            glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::DepthOnly:
            // Leaves the colours of earlier cameras in place, so this one draws on top of their
            // picture.
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
    }

    const glm::mat4 view = camera.view_matrix();
    const glm::mat4 projection = camera.projection_matrix();
    const glm::mat4 view_projection = projection * view;
    const Frustum frustum(view_projection);
    const SceneObject& eye_object = camera.object();
    const Vec3 eye = eye_object.position();
    const Vec3 forward = glm::normalize(eye_object.forward());
    const bool fog_on = settings && settings->fog && !camera.orthographic;

    // Pixels a metre covers at one metre's distance (perspective) or anywhere (orthographic).
    const float pixels_per_metre =
        camera.orthographic
            ? 0.5f * static_cast<float>(h) / std::max(camera.orthographicSize, 1e-4f)
            : 0.5f * static_cast<float>(h) /
                  std::tan(glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f)) * 0.5f);
    pick_view_lights(frustum, eye);
    const size_t light_count = m_view_lights.size();

    // Which meshes this camera sees, in the order they are drawn.
    m_draws.clear();
    for (uint32_t i = 0; i < m_items.size(); ++i) {
        const Item& it = m_items[i];
        if (!camera.draws_layer(it.layer)) continue;
        if (!frustum.sees(it.center, it.radius)) {
            ++m_counts.meshes_culled;
            continue;
        }
        // Distance along the view, with 0 for what lies behind the eye. With h = 720 and a 90
        // degree field of view a metre covers 360 pixels at one metre, so a radius of 0.1 at 100 m
        // covers 0.36 pixels, below 0.6, and is dropped. The test multiplies by the distance
        // instead of dividing, so a distance of 0 does no harm.
        float along = std::max(glm::dot(it.center - eye, forward), 0.0f);
        // Smaller than a pixel across: its triangles would cost more than the dot they make.
        if (it.radius * pixels_per_metre < kSmallestRadiusPx * (camera.orthographic ? 1.0f : along)) {
            ++m_counts.meshes_culled;
            continue;
        }
        // Round shapes far away: fewer triangles, the same outline to the pixel.
        const float radius_px =
            it.radius * pixels_per_metre / (camera.orthographic ? 1.0f : std::max(along, 1e-4f));
        // At 360 pixels per metre, a sphere of radius 0.5 looks 9 pixels big at 20 m and gets the
        // coarse mesh, and 3.6 pixels at 50 m and gets the tiny one.
        const GpuMesh* mesh = !it.coarse                    ? it.mesh
                              : radius_px < kTinyRadiusPx   ? &it.coarse[1]
                              : radius_px < kCoarseRadiusPx ? &it.coarse[0]
                                                            : it.mesh;
        // Each lit mesh shades only the lights and projectors that can reach it, with the variant of
        // the lit shader that has just those loops.
        uint32_t lights = 0;
        uint8_t variant = it.look == Look::Unlit ? kLitVariants : kLitVariants + 1;
        if (it.look == Look::Lit) {
            for (size_t li = 0; li < light_count; ++li) {
                const LightData& l = *m_view_lights[li];
                if (light_reaches(l.position, l.direction, l.range, l.cos_edge, it.center, it.radius))
                    lights |= 1u << li;
            }
            bool projected =
                std::any_of(m_view_projectors.begin(), m_view_projectors.end(),
                            [&](const ProjectorData* pr) { return pr->reach.sees(it.center, it.radius); });
            // Zero selects the plain lit program without light or projector loops; the two bits
            // add them as needed.
            variant = (lights ? kWithLights : 0) | (projected ? kWithProjectors : 0);
        }
        uint64_t key;
        // Mesh id in bits 0 to 15, the mirrored flag in bit 16 and the program above that. These
        // are the things one draw call cannot vary, so equal shapes can be batched.
        uint64_t shape = (uint64_t(variant) << 17) | (uint64_t(it.mirrored) << 16) | mesh->id;
        if (!it.blended) {
            // Near to far within a shape, so the depth test turns away hidden pixels before they shade.
            key = (shape << 32) | float_bits(along);
        } else {
            // See-through and glow: far to near, after every opaque mesh.
            key = (uint64_t(1) << 63) | (uint64_t(~float_bits(along)) << 24) | shape;
        }
        m_draws.push_back({key, i, mesh, lights, variant});
    }
    // Must run before the sort and before the instances are built, since it removes draws. The
    // occlusion buffer compares perspective distances, so orthographic cameras skip it.
    if (!camera.orthographic) cull_hidden(view_projection, eye, forward);
    std::sort(m_draws.begin(), m_draws.end(), [](const Draw& a, const Draw& b) { return a.key < b.key; });
    m_counts.meshes_drawn += static_cast<int>(m_draws.size());
    // Blended keys have the top bit set and sort last, so this count splits the list into its two
    // halves.
    size_t opaque_end = 0;
    while (opaque_end < m_draws.size() && !(m_draws[opaque_end].key >> 63)) ++opaque_end;

    // The draws from `k` on that share one GL call: the instances of one shape, or the pieces in view
    // of one big mesh. Blended draws keep their distance order: only neighbours share a call.
    auto run_end = [&](size_t k, size_t end) {
        // Instances may come from different renderers, but the pieces in one call share a single
        // model matrix and colour, so their run also ends where the source renderer changes.
        const uint64_t shape = shape_of(m_draws[k].key);
        const bool pieces = m_draws[k].mesh->piece;
        const MeshRenderer* source = m_items[m_draws[k].item].source;
        size_t stop = k + 1;
        while (stop < end && shape_of(m_draws[stop].key) == shape &&
               (!pieces || m_items[m_draws[stop].item].source == source))
            ++stop;
        return stop;
    };
    // Pieces drawn in one call share the first one's instance: it takes every light that reaches any.
    for (size_t begin : {size_t(0), opaque_end}) {
        const size_t end = begin ? m_draws.size() : opaque_end;
        for (size_t k = begin; k < end;) {
            const size_t stop = run_end(k, end);
            if (m_draws[k].mesh->piece)
                for (size_t j = k + 1; j < stop; ++j) m_draws[k].lights |= m_draws[j].lights;
            k = stop;
        }
    }

    // One instance per draw, in the same order, so the data of draw k starts at k *
    // sizeof(Instance), the offset the batches use below.
    m_instances.resize(m_draws.size());
    for (size_t k = 0; k < m_draws.size(); ++k) {
        const Item& it = m_items[m_draws[k].item];
        // The mask travels as a float attribute. No quality level allows more than eight lights,
        // so it stays at or below 255, which a float holds exactly.
        m_instances[k].lights = static_cast<float>(m_draws[k].lights);
        std::memcpy(m_instances[k].model, glm::value_ptr(it.model), sizeof(float) * 16);
        m_instances[k].color[0] = it.color.r;
        m_instances[k].color[1] = it.color.g;
        m_instances[k].color[2] = it.color.b;
        m_instances[k].color[3] = it.color.a;
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_instance_vbo);
    size_t bytes = m_instances.size() * sizeof(Instance);
    // Grows to twice the need, and to at least 64 KiB, so small increases do not resize it again.
    if (bytes > m_instance_capacity) m_instance_capacity = std::max(bytes * 2, size_t(64 * 1024));
    // Passing null gives the buffer fresh storage, so the driver need not wait for an earlier
    // camera's draws that still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instance_capacity), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_instances.data());

    // All programs are prepared before the first batch, as the batches just switch between them;
    // the lines and particles rely on the unlit one being set as well.
    for (GlProgram& lit : m_lit) set_frame_uniforms(lit, true, view_projection, eye, fog_on, settings);
    set_frame_uniforms(m_unlit, false, view_projection, eye, fog_on, settings);
    set_frame_uniforms(m_glow, false, view_projection, eye, fog_on, settings);

    glEnable(GL_DEPTH_TEST);
    // Equal depth must pass, because the sky is drawn at the far plane, where the depth buffer
    // holds its cleared value.
    glDepthFunc(GL_LEQUAL);
    auto draw_runs = [&](size_t begin, size_t end) {
        const GlProgram* current = nullptr;
        for (size_t k = begin; k < end;) {
            const Item& first = m_items[m_draws[k].item];
            const GpuMesh& mesh = *m_draws[k].mesh;
            const size_t stop = run_end(k, end);
            const GlProgram* program = &this->program(m_draws[k].program);
            if (program != current) {
                program->use();
                current = program;
            }
            // This only picks the formula; blending itself is switched on before the second call.
            // Glow adds its colour to the picture, and the rest mixes by alpha.
            if (first.blended) {
                if (first.look == Look::Glow)
                    glBlendFunc(GL_ONE, GL_ONE);
                else
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            // The inside of a closed solid mesh cannot be seen, so its back faces are skipped.
            // Open or see-through meshes show both sides.
            if (mesh.closed && !first.blended) {
                glEnable(GL_CULL_FACE);
                // Outward faces wind clockwise on screen in the game's left-handed view.
                glFrontFace(first.mirrored ? GL_CCW : GL_CW);
            } else {
                glDisable(GL_CULL_FACE);
            }
            glBindVertexArray(mesh.vao);
            // A vertex array does not keep the current array buffer binding, so the instance
            // buffer has to be bound before the pointers below are set.
            glBindBuffer(GL_ARRAY_BUFFER, m_instance_vbo);
            // The pointers are moved to the batch's first instance, so its data is read as
            // instance 0. An Instance must therefore hold the matrix at bytes 0 to 63, the colour
            // at 64 and the mask at 80.
            size_t offset = k * sizeof(Instance);
            for (GLuint a = 0; a < kInstanceAttribs; ++a)
                glVertexAttribPointer(kInstanceAttrib + a, a < 5 ? 4 : 1, GL_FLOAT, GL_FALSE,
                                      sizeof(Instance), reinterpret_cast<void*>(offset + a * 16));
            // Multi-draw does not instance, so all pieces read instance 0: the matrix, colour and
            // merged light mask of draw k.
            if (mesh.piece) {
                m_piece_counts.clear();
                m_piece_offsets.clear();
                for (size_t j = k; j < stop; ++j) {
                    m_piece_counts.push_back(m_draws[j].mesh->index_count);
                    m_piece_offsets.push_back(reinterpret_cast<const void*>(m_draws[j].mesh->first));
                }
                glMultiDrawElements(GL_TRIANGLES, m_piece_counts.data(), GL_UNSIGNED_INT,
                                    m_piece_offsets.data(), static_cast<GLsizei>(m_piece_counts.size()));
            } else {
                glDrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT,
                                        reinterpret_cast<const void*>(mesh.first),
                                        static_cast<GLsizei>(stop - k));
            }
            ++m_counts.draw_calls;
            size_t triangles = 0;
            for (size_t j = k; j < stop; ++j)
                triangles += static_cast<size_t>(m_draws[j].mesh->index_count / 3);
            sent(triangles);
            k = stop;
        }
        // The sky, lines and particles that may follow are drawn without face culling.
        glDisable(GL_CULL_FACE);
    };

    glDisable(GL_BLEND);
    draw_runs(0, opaque_end);

    // Comes before the blended draws so that they mix with the sky instead of the clear colour.
    if (draw_sky) draw_sky_dome(camera, settings, projection);

    // Lines and particles: rebuilt for this camera's view every frame.
    m_dynamic_vertices.clear();
    m_dynamic_indices.clear();
    LineView line_view{eye, forward, camera.orthographic};
    // orthographicSize is half the view's height in world units. With a size of 50, 720 pixels and
    // a limit of 4 pixels, the widest line is 4 * 2 * 50 / 720 = 0.56 units. The height is the
    // camera's own, not the halved one of a blurred frame.
    if (camera.maxLinePixels > 0 && camera.orthographic) {
        const float pixels_high = std::max(1.0f, camera.pixel_rect().height);
        line_view.max_width = camera.maxLinePixels * 2 * camera.orthographicSize / pixels_high;
    }
    for (Component* c : engine().components_of(LineRenderer::static_type())) {
        if (!c || !c->live()) continue;
        auto& line = static_cast<LineRenderer&>(*c);
        if (!camera.draws_layer(line.object().layer())) continue;
        std::shared_ptr<Material> m = line.material.empty() ? nullptr : Material::find(line.material);
        append_line_strip(line, m ? times(line.color, m->color) : line.color, line_view, m_dynamic_vertices,
                          m_dynamic_indices);
    }
    const Vec3 cam_right = glm::normalize(eye_object.right()), cam_up = glm::normalize(eye_object.up());
    for (const EmitterState& s : m_emitters) {
        // The particle state keeps an id instead of a pointer, so the emitter is looked up again
        // and skipped if it is gone.
        auto* e = Ref<ParticleEmitter>::from_id(s.id).get();
        if (!e || s.particles.empty() || !camera.draws_layer(e->object().layer())) continue;
        std::shared_ptr<Material> m = e->material.empty() ? nullptr : Material::find(e->material);
        Color c = m ? times(e->color, m->color) : e->color;
        for (const Particle& p : s.particles) {
            // A particle fades out evenly while it grows to twice its starting size: halfway
            // through its life it has half the alpha and 1.5 times the size.
            float fade = 1 - p.age / p.life;
            auto byte = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255)); };
            uint8_t col[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a * fade)};
            float half = 0.5f * e->startSize * (1 + p.age / p.life);
            uint32_t base = static_cast<uint32_t>(m_dynamic_vertices.size());
            Vec3 n = -forward;
            // The corners are laid out along the camera's own right and up, so the square faces
            // this camera; another camera builds its own.
            for (Vec2 corner : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
                Vec3 q = p.position + (cam_right * corner.x + cam_up * corner.y) * half;
                m_dynamic_vertices.push_back(
                    {{q.x, q.y, q.z}, {n.x, n.y, n.z}, {col[0], col[1], col[2], col[3]}});
            }
            m_dynamic_indices.insert(m_dynamic_indices.end(),
                                     {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    if (!m_dynamic_indices.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Still tested against the opaque depth but not written to it, or a near particle would
        // cut holes into those drawn after it.
        glDepthMask(GL_FALSE);
        // The sky or the last batch may have left another program in use.
        m_unlit.use();
        draw_dynamic();
    }

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    draw_runs(opaque_end, m_draws.size());
    // The mask has to be back on before the next depth clear, which would otherwise do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Counts the triangles handed over since the last flush: batches of 10000 and 7000 make 17000,
// which passes the limit, so the second one flushes and the count restarts at 0.
void SceneRenderer::sent(size_t triangles) {
    m_unflushed_triangles += triangles;
    if (m_unflushed_triangles < kFlushTriangles) return;
    glFlush();
    m_unflushed_triangles = 0;
}

// Removes the draws that big boxes nearer the camera cover. It picks the boxes among the draws
// themselves, rasterises the ones that look biggest into m_occlusion, then tests the bounding
// sphere of every draw against it.
void SceneRenderer::cull_hidden(const glm::mat4& view_projection, const Vec3& eye, const Vec3& forward) {
    const GpuMesh* box = &m_primitives[static_cast<size_t>(MeshShape::Box)];
    m_occluders.clear();
    for (uint32_t k = 0; k < m_draws.size(); ++k) {
        const Item& it = m_items[m_draws[k].item];
        // Only the plain box mesh fills its bounds with solid faces in the form add_box() expects,
        // a unit cube through the model matrix; see-through and glowing boxes hide nothing.
        if (it.mesh != box || it.blended || it.look == Look::Glow) continue;
        const glm::mat3 axes(it.model);
        // For a unit cube the axis lengths are the box's sides, so a wall of 10 x 3 x 10 is left
        // out: its shortest side is under 4.
        if (std::min({glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2])}) < kOccluderSize)
            continue;
        m_occluders.push_back(k);
    }
    if (m_occluders.empty()) return;
    auto looks_big = [&](uint32_t k) {
        const Item& it = m_items[m_draws[k].item];
        // Size over distance: a radius of 10 at 50 m scores 0.2 and beats a radius of 3 at 20 m
        // with 0.15. Distances below 1 count as 1, which avoids dividing by zero.
        return it.radius / std::max(glm::dot(it.center - eye, forward), 1.0f);
    };
    const size_t n = std::min(m_occluders.size(), kMaxOccluders);
    std::partial_sort(m_occluders.begin(), m_occluders.begin() + static_cast<std::ptrdiff_t>(n),
                      m_occluders.end(), [&](uint32_t a, uint32_t b) { return looks_big(a) > looks_big(b); });
    m_occlusion.begin(view_projection);
    // m_occluders holds positions in m_draws, so the boxes must be added before anything is
    // erased.
    for (size_t i = 0; i < n; ++i) m_occlusion.add_box(m_items[m_draws[m_occluders[i]].item].model);
    const size_t before = m_draws.size();
    // The boxes are tested too, but one does not hide itself: it is recorded at the distance of
    // its farthest corner, and its own sphere begins nearer than that.
    std::erase_if(m_draws, [&](const Draw& d) {
        const Item& it = m_items[d.item];
        return m_occlusion.hidden(it.center, it.radius);
    });
    m_counts.meshes_culled += static_cast<int>(before - m_draws.size());
}

// Draws the collected lines and particles with the program the caller has put in use. The caller
// makes sure there is something to draw.
void SceneRenderer::draw_dynamic() {
    // Binding the vertex array also brings back its index buffer, which the element uploads below
    // write to.
    glBindVertexArray(m_dynamic_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_dynamic_vbo);
    size_t vbytes = m_dynamic_vertices.size() * sizeof(GeometryVertex);
    if (vbytes > m_dynamic_vbo_capacity) m_dynamic_vbo_capacity = std::max(vbytes * 2, size_t(64 * 1024));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_dynamic_vbo_capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), m_dynamic_vertices.data());
    size_t ibytes = m_dynamic_indices.size() * sizeof(uint32_t);
    if (ibytes > m_dynamic_ebo_capacity) m_dynamic_ebo_capacity = std::max(ibytes * 2, size_t(64 * 1024));
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_dynamic_ebo_capacity), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), m_dynamic_indices.data());
    // No instance arrays here: the identity model and a white tint as constant attributes.
    glVertexAttrib4f(kInstanceAttrib + 0, 1, 0, 0, 0);
    glVertexAttrib4f(kInstanceAttrib + 1, 0, 1, 0, 0);
    glVertexAttrib4f(kInstanceAttrib + 2, 0, 0, 1, 0);
    glVertexAttrib4f(kInstanceAttrib + 3, 0, 0, 0, 1);
    glVertexAttrib4f(kInstanceAttrib + 4, 1, 1, 1, 1);
    // No light bits set: lines and particles are drawn unlit.
    glVertexAttrib1f(kInstanceAttrib + 5, 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_dynamic_indices.size()), GL_UNSIGNED_INT, nullptr);
    ++m_counts.draw_calls;
    sent(m_dynamic_indices.size() / 3);
}

// Fills the background with one triangle. draw_camera() has already checked that both the settings
// and their sky material exist.
void SceneRenderer::draw_sky_dome(Camera& camera, const RenderSettings* settings,
                                  const glm::mat4& projection) {
    std::shared_ptr<Material> sky = settings->skybox_material();
    // Only the camera's turn matters for the sky: it sits at infinity.
    glm::mat4 turn = glm::mat4(glm::mat3(camera.view_matrix()));
    // The inverse leads from screen positions back to world directions; with the camera's position
    // removed, moving does not shift the sky.
    glm::mat4 inverse = glm::inverse(projection * turn);
    m_sky.use();
    glUniformMatrix4fv(m_sky.uniform("u_inverse_view_projection"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform1f(m_sky.uniform("u_mode"), sky->get_float("_BlendMode", 0));
    glUniform1f(m_sky.uniform("u_blend"), sky->get_float("_Blend", 0));
    glUniform1f(m_sky.uniform("u_rotation"), sky->get_float("_Rotation", 0));
    glUniform3f(m_sky.uniform("u_fog_color"), settings->fogColor.r, settings->fogColor.g,
                settings->fogColor.b);
    glUniform1f(m_sky.uniform("u_fog"), settings->fog ? 1.0f : 0.0f);
    // Drawn after the opaque meshes at the far plane, so only the uncovered pixels pay for it.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    // No vertex attributes are used, but a core profile context still needs a vertex array bound
    // to draw.
    glBindVertexArray(m_empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m_counts.draw_calls;
    glDepthMask(GL_TRUE);
}

// Makes two half-size colour targets and keeps them until the window size changes, so an unchanged
// size returns at once. Sizes are held to at least 1, since a framebuffer cannot be complete with
// an empty texture.
void SceneRenderer::make_blur_targets(int width, int height) {
    int bw = std::max(width / 2, 1), bh = std::max(height / 2, 1);
    if (bw == m_blur_w && bh == m_blur_h && m_blur_fbo[0]) return;
    if (m_blur_fbo[0]) {
        glDeleteFramebuffers(2, m_blur_fbo);
        glDeleteTextures(2, m_blur_tex);
        glDeleteRenderbuffers(1, &m_blur_depth);
    }
    glGenFramebuffers(2, m_blur_fbo);
    glGenTextures(2, m_blur_tex);
    glGenRenderbuffers(1, &m_blur_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_blur_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, bw, bh);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, m_blur_tex[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bw, bh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamping keeps taps beyond the border from wrapping round and bringing in colours from
        // the opposite edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, m_blur_fbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_blur_tex[i], 0);
        // The scene is drawn into target 0, which therefore needs depth; target 1 just receives a
        // blur pass.
        if (i == 0)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_blur_depth);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_blur_w = bw;
    m_blur_h = bh;
}

// Blurs in two passes, across and then down, which costs far fewer taps than a square kernel, and
// then stretches the result over the whole screen.
void SceneRenderer::blur(int width, int height, float radius) {
    const int bw = m_blur_w, bh = m_blur_h;
    // State left by the cameras would otherwise reject or mix the full-screen triangles.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(m_empty_vao);
    glViewport(0, 0, bw, bh);
    m_blur.use();
    glUniform1i(m_blur.uniform("u_image"), 0);
    glActiveTexture(GL_TEXTURE0);
    // The kernel spans four taps each way; a tap covers a quarter of the radius (in half-size texels).
    float tap = std::max(radius * 0.5f / 4.0f, 0.5f);
    // Pass 0 reads texture 0 and writes target 1; pass 1 reads texture 1 and writes target 0. A
    // pass thus does not read the texture it writes, and the result ends in texture 0, which the
    // copy below uses. A radius of 8 gives a tap of 8 * 0.5 / 4 = 1 texel.
    for (int pass = 0; pass < 2; ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_blur_fbo[1 - pass]);
        glBindTexture(GL_TEXTURE_2D, m_blur_tex[pass]);
        glUniform2f(m_blur.uniform("u_step"), pass == 0 ? tap / static_cast<float>(bw) : 0,
                    pass == 1 ? tap / static_cast<float>(bh) : 0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    m_copy.use();
    glUniform1i(m_copy.uniform("u_image"), 0);
    glBindTexture(GL_TEXTURE_2D, m_blur_tex[0]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_counts.draw_calls += 3;
}

}  // namespace citybus
