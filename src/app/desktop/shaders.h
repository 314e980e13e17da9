/*
 * Holds the GLSL text for four jobs: shading meshes, painting the sky, blurring and copying a
 * picture to the screen. A vertex stage and a fragment stage meet through the v_ variables, so a
 * name or type changed in one must change in its partner. The sky and full-screen stages read no
 * vertex attributes and derive their corners from gl_VertexID, so they are drawn as three
 * vertices. MAX_LIGHTS 8 and MAX_PROJECTORS 2 repeat SceneRenderer's kMaxLights and
 * kMaxProjectors, and must move with them. The blur's centre weight plus twice the other four
 * makes 1, which keeps the picture's brightness.
 */
#pragma once
// The renderer's GLSL sources (prefixed with "#version 330 core" and defines when built).

namespace citybus::shaders {

// Meshes: per-vertex position, normal and colour; per-instance model matrix and colour.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in float i_lights;  // bit i: the camera's light i reaches this instance
uniform mat4 u_view_projection;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
flat out int v_lights;
void main() {
    v_lights = int(i_lights + 0.5);
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    // Inverse-transpose of a rotation times a scale, without inverting a matrix per vertex.
    vec3 s2 = vec3(dot(i_model0.xyz, i_model0.xyz), dot(i_model1.xyz, i_model1.xyz),
                   dot(i_model2.xyz, i_model2.xyz));
    v_normal = mat3(model) * (a_normal / max(s2, vec3(1e-8)));
    v_color = a_color * i_color;
    gl_Position = u_view_projection * world;
}
)";

// LIT: sun, ambient with the reflection tint, fog; with POINT_LIGHTS up to kMaxLights point and spot
// lights, with PROJECTORS the projectors' ovals. A software renderer runs a loop's body at least once
// for every pixel even when the loop has nothing to do, so the loops are only built into the variants
// drawn for meshes that a light or a projector reaches.
// GLOW: emissive, brightest where the surface faces the viewer, added onto what lies behind.
// Neither: the plain colour (lines, particles, unlit materials), fogged.
inline constexpr const char* kMeshFragment = R"(
#define MAX_LIGHTS 8
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
flat in int v_lights;
uniform vec3 u_camera_position;
uniform vec3 u_sun_direction;   // towards the sun
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec3 u_reflection;
uniform vec3 u_fog_color;
uniform float u_fog_density;    // 0: no fog
uniform int u_light_count;
uniform vec4 u_light_position[MAX_LIGHTS];   // xyz, range
uniform vec4 u_light_direction[MAX_LIGHTS];  // xyz (where it shines), cos of the half cone (-2: point)
uniform vec3 u_light_color[MAX_LIGHTS];
#define MAX_PROJECTORS 2
uniform int u_projector_count;
uniform mat4 u_projector_matrix[MAX_PROJECTORS];  // world to the projector's clip space
uniform vec4 u_projector_color[MAX_PROJECTORS];   // rgb, and w: 1 / far distance
uniform vec3 u_projector_direction[MAX_PROJECTORS];
out vec4 o_color;
void main() {
    vec3 to_eye = u_camera_position - v_world;
    float dist = length(to_eye);
    vec3 V = to_eye / max(dist, 1e-4);
    vec3 N = normalize(v_normal);
    // Shapes are seen from both sides: light the side that faces the viewer.
    if (dot(N, V) < 0.0) N = -N;
    vec4 color = v_color;
#if defined(LIT)
    vec3 light = u_ambient + u_sun_color * max(dot(N, u_sun_direction), 0.0);
#if defined(POINT_LIGHTS)
    for (int i = 0; i < u_light_count; ++i) {
        if ((v_lights & (1 << i)) == 0) continue;
        vec3 L = u_light_position[i].xyz - v_world;
        float d2 = dot(L, L);
        float r = u_light_position[i].w;
        if (d2 >= r * r) continue;
        float d = sqrt(d2);
        L /= max(d, 1e-4);
        float fall = clamp(1.0 - d / u_light_position[i].w, 0.0, 1.0);
        fall *= fall;
        float cos_edge = u_light_direction[i].w;
        if (cos_edge > -1.5) {
            float c = dot(-L, u_light_direction[i].xyz);
            fall *= smoothstep(cos_edge, mix(cos_edge, 1.0, 0.3), c);
        }
        light += u_light_color[i] * fall * max(dot(N, L), 0.0);
    }
#endif
    // Projectors cast a soft oval of their colour onto what faces them, at any angle (the long light's
    // pattern grazes the road), fading towards their far end.
#if defined(PROJECTORS)
    for (int i = 0; i < u_projector_count; ++i) {
        vec4 q = u_projector_matrix[i] * vec4(v_world, 1.0);
        if (q.w <= 0.0) continue;
        vec3 ndc = q.xyz / q.w;
        float inside = smoothstep(1.0, 0.6, length(ndc.xy)) * step(abs(ndc.z), 1.0);
        float fade = clamp(1.0 - q.w * u_projector_color[i].w, 0.0, 1.0);
        light += u_projector_color[i].rgb * inside * fade * step(0.0, dot(N, -u_projector_direction[i]));
    }
#endif
    color.rgb *= light;
    float rim = 1.0 - max(dot(N, V), 0.0);
    rim *= rim;  // to the 4th power, without pow's exp and log per pixel
    color.rgb += u_reflection * (rim * rim * 0.25);
#elif defined(GLOW)
    color.rgb *= color.a * (0.35 + 0.65 * pow(max(dot(N, V), 0.0), 1.5));
#endif
    if (u_fog_density > 0.0) {
        float keep = exp(-u_fog_density * dist);
#if defined(GLOW)
        color.rgb *= keep;  // added light: fog takes it away instead of tinting it
#else
        color.rgb = mix(u_fog_color, color.rgb, keep);
#endif
    }
    o_color = color;
}
)";

// The sky dome: one triangle over the viewport at the far plane; each pixel's view direction picks
// the sky's colour. "_BlendMode" m with "_Blend" b mixes the sky of mode m towards the next mode of
// the cycle day (0), evening twilight (1), night (2), morning twilight (3); "_Rotation" (degrees)
// turns the sky about the vertical.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 u_inverse_view_projection;  // of the camera's rotation only
out vec3 v_direction;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = u_inverse_view_projection * vec4(corner, 1.0, 1.0);
    v_direction = far.xyz / far.w;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// Both the mode and its successor wrap at 4: u_mode 3 with u_blend 0.5 gives half dawn, half day,
// and the second sky is only computed when the blend is above 0. Cloud positions divide by the
// height, held to at least 0.06 so they stay finite at the horizon, where the clouds fade out
// anyway. Below the horizon the direction is flattened, and the added 1e-3 keeps normalize from
// getting a zero vector when looking straight down. The darkening is complete at d.y = -0.25,
// leaving 0.55 of the colour. Fog haze is 55% at the horizon and gone at 0.12 above or below it.
inline constexpr const char* kSkyFragment = R"(
in vec3 v_direction;
uniform float u_mode;
uniform float u_blend;
uniform float u_rotation;
uniform vec3 u_fog_color;
uniform float u_fog;  // 1 with fog: the horizon hazes into the fog colour
out vec4 o_color;

float hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = hash(vec3(i, 0.0)), b = hash(vec3(i + vec2(1, 0), 0.0));
    float c = hash(vec3(i + vec2(0, 1), 0.0)), d = hash(vec3(i + vec2(1, 1), 0.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}
vec3 gradient(vec3 d, vec3 horizon, vec3 zenith) {
    return mix(horizon, zenith, pow(clamp(d.y, 0.0, 1.0), 0.45));
}
float disc(vec3 d, vec3 at, float size) {
    return smoothstep(cos(size), cos(size * 0.7), dot(d, at));
}
float clouds(vec3 d) {
    vec2 p = d.xz / max(d.y, 0.06) * 1.6;
    float n = noise(p) * 0.65 + noise(p * 2.7 + 13.0) * 0.35;
    return smoothstep(0.52, 0.78, n) * smoothstep(0.0, 0.18, d.y);
}

vec3 day(vec3 d) {
    vec3 sun = normalize(vec3(0.35, 0.8, 0.5));
    vec3 c = gradient(d, vec3(0.68, 0.82, 0.95), vec3(0.16, 0.40, 0.84));
    float s = max(dot(d, sun), 0.0);
    c += vec3(1.0, 0.9, 0.7) * 0.25 * pow(s, 48.0);
    c = mix(c, vec3(0.96, 0.97, 1.0), clouds(d) * 0.75);
    return mix(c, vec3(1.0, 0.98, 0.9), disc(d, sun, 0.045));
}
vec3 evening(vec3 d) {
    vec3 sun = normalize(vec3(-0.95, 0.05, 0.3));
    vec3 c = gradient(d, vec3(0.98, 0.48, 0.22), vec3(0.18, 0.16, 0.40));
    float s = max(dot(d, sun), 0.0);
    c += vec3(1.0, 0.35, 0.1) * (0.6 * pow(s, 6.0) + 0.5 * pow(s, 40.0));
    c = mix(c, vec3(0.85, 0.42, 0.35), clouds(d) * 0.55);
    return mix(c, vec3(1.0, 0.75, 0.4), disc(d, sun, 0.06));
}
vec3 night(vec3 d) {
    vec3 moon = normalize(vec3(0.3, 0.36, 0.88));
    vec3 c = gradient(d, vec3(0.05, 0.06, 0.12), vec3(0.005, 0.01, 0.04));
    vec3 cell = floor(d * 90.0);
    float h = hash(cell);
    if (h > 0.975 && d.y > 0.0) {
        vec3 at = cell + 0.5 + (vec3(hash(cell + 7.0), hash(cell + 19.0), hash(cell + 31.0)) - 0.5) * 0.5;
        float star = smoothstep(0.28, 0.0, length(d * 90.0 - at));
        c += vec3(0.9, 0.92, 1.0) * star * (0.4 + 24.0 * (h - 0.975));
    }
    float m = max(dot(d, moon), 0.0);
    c += vec3(0.25, 0.28, 0.38) * 0.4 * pow(m, 60.0);
    return mix(c, vec3(0.92, 0.93, 0.85), disc(d, moon, 0.03));
}
vec3 dawn(vec3 d) {
    vec3 sun = normalize(vec3(0.9, 0.07, -0.4));
    vec3 c = gradient(d, vec3(1.0, 0.74, 0.64), vec3(0.36, 0.46, 0.74));
    float s = max(dot(d, sun), 0.0);
    c += vec3(1.0, 0.85, 0.55) * (0.35 * pow(s, 8.0) + 0.4 * pow(s, 60.0));
    c = mix(c, vec3(1.0, 0.86, 0.84), clouds(d) * 0.5);
    return mix(c, vec3(1.0, 0.95, 0.75), disc(d, sun, 0.05));
}
vec3 sky(int mode, vec3 d) {
    if (mode == 0) return day(d);
    if (mode == 1) return evening(d);
    if (mode == 2) return night(d);
    return dawn(d);
}
void main() {
    vec3 d = normalize(v_direction);
    float a = radians(u_rotation);
    d = vec3(cos(a) * d.x - sin(a) * d.z, d.y, sin(a) * d.x + cos(a) * d.z);
    // Below the horizon: the horizon's colour, darkening towards the ground.
    float below = clamp(-d.y * 4.0, 0.0, 1.0);
    vec3 look = d.y < 0.0 ? normalize(vec3(d.x, 0.0, d.z) + vec3(0.0, 1e-3, 0.0)) : d;
    int mode = int(mod(floor(u_mode + 0.5), 4.0));
    float b = clamp(u_blend, 0.0, 1.0);
    vec3 c = sky(mode, look);
    if (b > 0.0) c = mix(c, sky(int(mod(float(mode + 1), 4.0)), look), b);
    c *= 1.0 - 0.45 * below;
    if (u_fog > 0.5) c = mix(c, u_fog_color, (1.0 - smoothstep(0.0, 0.12, abs(d.y))) * 0.55);
    o_color = vec4(c, 1.0);
}
)";

// Full-screen passes (blur and the copy back): one triangle, texture coordinates from the corner.
inline constexpr const char* kScreenVertex = R"(
out vec2 v_uv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A 9-tap Gaussian along `u_step` (one texel times the radius scale).
inline constexpr const char* kBlurFragment = R"(
in vec2 v_uv;
uniform sampler2D u_image;
uniform vec2 u_step;
out vec4 o_color;
void main() {
    const float w[5] = float[](0.2270270, 0.1945946, 0.1216216, 0.0540541, 0.0162162);
    vec3 c = texture(u_image, v_uv).rgb * w[0];
    for (int i = 1; i < 5; ++i) {
        c += texture(u_image, v_uv + u_step * float(i)).rgb * w[i];
        c += texture(u_image, v_uv - u_step * float(i)).rgb * w[i];
    }
    o_color = vec4(c, 1.0);
}
)";

// Used with kScreenVertex, whose vertices 0, 1 and 2 get the coordinates (0,0), (2,0) and (0,2).
// Their positions reach from -1 to 3, so the one triangle covers the viewport, and in the part
// that is not clipped v_uv runs from 0 to 1. Because these coordinates are normalised, the source
// may differ in size from the target and is stretched to fit. Alpha is written as 1 whatever the
// source holds, so the copy comes out opaque even if blending by source alpha is on.
inline constexpr const char* kCopyFragment = R"(
in vec2 v_uv;
uniform sampler2D u_image;
out vec4 o_color;
void main() { o_color = vec4(texture(u_image, v_uv).rgb, 1.0); }
)";

}  // namespace citybus::shaders
