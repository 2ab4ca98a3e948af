// The bodies of the built-in shaders; ShaderPrelude puts the version lines in front.
#pragma once

namespace engine::shaders {

inline constexpr const char* kMeshVertex = R"(
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
uniform mat4 u_viewProj;
#if FEATURE_INSTANCED
// One draw for many copies of a mesh: each copy's model matrix comes per instance.
in mat4 a_model;
#define MODEL a_model
// The inverse transpose up to a scale (the fragment stage normalises): the cofactors,
// three cross products, far cheaper per vertex than an inverse; turned round for a
// mirroring matrix.
mat3 normalMatrixOf(mat3 m) {
    mat3 c = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    return dot(m[0], c[0]) < 0.0 ? -c : c;
}
#define NORMAL_MATRIX normalMatrixOf(mat3(a_model))
#else
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
#define MODEL u_model
#define NORMAL_MATRIX u_normalMatrix
#endif
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
#if FEATURE_FOG_VERTEX
// How much of the surface shows through the fog, per corner: on a small mesh the
// distance barely bends between corners, so this costs a pixel nothing.
uniform vec3 u_cameraPos;
uniform vec3 u_fog; // end, 1 / (end - start), on (1) or off (0)
out float v_fogKeep;
#endif
#if FEATURE_SHADOW
// Where the point is in the sun's shadow map, nudged off the surface against acne. The
// sun's projection is orthographic, so this interpolates exactly and needs no divide.
uniform mat4 u_shadowMatrix;
out vec3 v_shadow;
#endif
void main() {
    vec4 world = MODEL * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = NORMAL_MATRIX * a_normal;
#if FEATURE_SHADOW
    v_shadow = (u_shadowMatrix * vec4(world.xyz + normalize(v_normal) * 0.03, 1.0)).xyz;
#endif
    v_uv = a_uv;
#if FEATURE_FOG_VERTEX
    v_fogKeep = clamp((u_fog.x - length(world.xyz - u_cameraPos)) * u_fog.y, 0.0, 1.0);
#endif
    gl_Position = u_viewProj * world;
}
)";

// The surface shader, built once per combination of the features a draw needs (the
// FEATURE_ macros below, set by the renderer): a software rasteriser pays for every
// instruction on every pixel, so what a surface does not use is not compiled in.
// Without FEATURE_LIT it is the unlit shader: colour times texture, then fog.
inline constexpr const char* kMeshFragment = R"(
#define MAX_LIGHTS 8
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
#if FEATURE_FOG_VERTEX
in float v_fogKeep;
#endif
uniform vec4 u_color;      // _Color times _TintColor
uniform sampler2D u_mainTex;
uniform sampler2D u_illum; // _Illum: where the emission shows
uniform float u_emission;  // _EmissionLM
uniform vec3 u_ambient;
uniform vec3 u_sunDir;    // towards the sun
uniform vec3 u_sunColor;  // colour times intensity; black without a sun
// The LIGHT_COUNT lights that reach this draw, nearest the camera of all (set per draw).
uniform vec4 u_lightPos[MAX_LIGHTS];   // xyz, w: range
uniform vec4 u_lightDir[MAX_LIGHTS];   // xyz: where it shines, w: cosine of half the cone (-2: a point light)
uniform vec3 u_lightColor[MAX_LIGHTS];
uniform vec3 u_cameraPos;
uniform vec3 u_fog;       // end, 1 / (end - start), on (1) or off (0)
uniform vec3 u_fogColor;
#if FEATURE_SHADOW
uniform highp sampler2DShadow u_shadowMap;
in vec3 v_shadow;
#endif
uniform vec4 u_shadow;    // on, texel size, soft (1) or hard (0), strength
uniform sampler2D u_sky1; // _Sky1, _Sky2: the sky looks a surface reflects (latitude-longitude pictures)
uniform sampler2D u_sky2;
uniform vec3 u_reflect;   // strength (0: none), weight of _Sky1 (_a1), of _Sky2 (_a2)
uniform float u_cutoff;   // _Cutoff: cut-out surfaces drop what is less opaque than this
uniform vec2 u_coat;      // _ClearCoat (how much it mirrors face-on), _Shininess (tightness of the sun's highlight)
out vec4 fragColor;

#if FEATURE_SHADOW
// How much of the sun reaches this point: 1 in the open, 0 in shadow (the caller weighs
// it by the light's strength). Each lookup compares and filters 2 x 2 texels; soft
// shadows average four of them.
float sunLight() {
    vec3 s = v_shadow * 0.5 + 0.5;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    float z = s.z - 0.002;
#if FEATURE_SOFT_SHADOW
    float d = u_shadow.y * 1.2;
    float open = (texture(u_shadowMap, vec3(s.xy + vec2(-d, -d), z)) + texture(u_shadowMap, vec3(s.xy + vec2(d, -d), z)) +
                  texture(u_shadowMap, vec3(s.xy + vec2(-d, d), z)) + texture(u_shadowMap, vec3(s.xy + vec2(d, d), z))) *
                 0.25;
#else
    float open = texture(u_shadowMap, vec3(s.xy, z));
#endif
    return open;
}
#endif

#if FEATURE_COAT
// A varnished or polished surface: the sun's highlight, and the world round it mirrored,
// more so at grazing angles. The world is the sky as the fog and ambient light paint it
// (horizon, zenith) over a ground half as bright, so it follows the time of day without a
// picture.
vec3 coat(vec3 rgb, vec3 n, float sunOpen) {
    vec3 view = normalize(u_cameraPos - v_world);
    float ndv = max(dot(n, view), 0.0);
    vec3 r = reflect(-view, n);
    vec3 horizon = u_fog.z > 0.5 ? u_fogColor : u_ambient * 2.0;
    vec3 env = r.y > 0.0 ? mix(horizon, u_ambient * 1.6, sqrt(r.y))
                         : mix(horizon, horizon * 0.5, min(-r.y * 5.0, 1.0));
    float edge = 1.0 - ndv;
    float mirror = u_coat.x + max(0.4 - u_coat.x, 0.0) * edge * edge * edge;
    vec3 h = normalize(u_sunDir + view);
    float spec = pow(max(dot(n, h), 0.0), u_coat.y) * sunOpen;
    return mix(rgb, env, mirror) + u_sunColor * spec;
}
#endif

vec2 skyUv(vec3 d) {
    return vec2(atan(d.x, d.z) / 6.2831853 + 0.5, asin(clamp(d.y, -1.0, 1.0)) / 3.1415927 + 0.5);
}

void main() {
#if FEATURE_MAIN_TEX
    vec4 base = u_color * texture(u_mainTex, v_uv);
#else
    vec4 base = u_color;
#endif
#if FEATURE_CUTOUT
    if (base.a < u_cutoff) discard;
    base.a = 1.0;
#endif
    vec3 rgb = base.rgb;
#if FEATURE_LIT
    vec3 n = normalize(v_normal);
    float facing = max(dot(n, u_sunDir), 0.0);
#if FEATURE_SHADOW
    float sunOpen = facing > 0.0 ? mix(1.0, sunLight(), u_shadow.w) : 0.0;
#else
    float sunOpen = facing > 0.0 ? 1.0 : 0.0;
#endif
    vec3 light = u_ambient + u_sunColor * facing * sunOpen;
#if FEATURE_LIGHTS
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        vec3 toLight = u_lightPos[i].xyz - v_world;
        float d = length(toLight);
        vec3 l = toLight / max(d, 1e-4);
        float fade = clamp(1.0 - d / max(u_lightPos[i].w, 1e-4), 0.0, 1.0);
        fade *= fade;
        if (u_lightDir[i].w > -1.5) {
            float c = dot(-l, u_lightDir[i].xyz);
            fade *= smoothstep(u_lightDir[i].w, mix(u_lightDir[i].w, 1.0, 0.2), c);
        }
        light += u_lightColor[i] * fade * max(dot(n, l), 0.0);
    }
#endif
    rgb = base.rgb * light;
#if FEATURE_COAT
    rgb = coat(rgb, n, sunOpen);
#endif
#if FEATURE_EMISSION
#if FEATURE_ILLUM_TEX
    rgb += base.rgb * u_emission * texture(u_illum, v_uv).rgb;
#else
    rgb += base.rgb * u_emission;
#endif
#endif
#if FEATURE_REFLECT
    vec3 r = reflect(normalize(v_world - u_cameraPos), n);
    vec2 uv = skyUv(r);
    vec3 sky = texture(u_sky1, uv).rgb * u_reflect.y + texture(u_sky2, uv).rgb * u_reflect.z;
    rgb = mix(rgb, sky, u_reflect.x);
#endif
#endif
#if FEATURE_FOG_VERTEX
    rgb = mix(u_fogColor, rgb, v_fogKeep);
#elif FEATURE_FOG
    float keep = clamp((u_fog.x - length(v_world - u_cameraPos)) * u_fog.y, 0.0, 1.0);
    rgb = mix(u_fogColor, rgb, keep);
#endif
    fragColor = vec4(rgb, base.a);
}
)";

// The sky dome: rotated and scaled by its object, always centred on the camera, and
// put on the far plane: drawn after the opaque surfaces with the depth test, it fills
// only the pixels they left open.
inline constexpr const char* kSkyVertex = R"(
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_viewProj;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    vec4 p = u_viewProj * (u_model * vec4(a_position, 1.0));
    gl_Position = p.xyww;
}
)";

// Two sky looks blended: (_MainTex x _Sky1) x _a1 + (_Tex x _Sky2) x _a2, tinted by _Color.
inline constexpr const char* kSkyFragment = R"(
in vec2 v_uv;
uniform sampler2D u_mainTex;
uniform sampler2D u_tex;
uniform vec4 u_color;
uniform vec4 u_sky1;
uniform vec4 u_sky2;
uniform vec2 u_blend;
out vec4 fragColor;
void main() {
    vec4 c = texture(u_mainTex, v_uv) * u_sky1 * u_blend.x + texture(u_tex, v_uv) * u_sky2 * u_blend.y;
    fragColor = vec4((c * u_color).rgb, 1.0);
}
)";

// Depth only, from the sun, for its shadow map: every caster of one mesh in one draw,
// each copy's model matrix per instance.
inline constexpr const char* kShadowVertex = R"(
in vec3 a_position;
in mat4 a_model;
uniform mat4 u_lightViewProj;
void main() {
    gl_Position = u_lightViewProj * (a_model * vec4(a_position, 1.0));
}
)";

inline constexpr const char* kShadowFragment = R"(
void main() {}
)";

// Screen effects: one triangle over the whole picture; v_uv runs 0..1 across it.
inline constexpr const char* kEffectVertex = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// What every effect body sees above its own uniforms and main().
inline constexpr const char* kEffectHeader = R"(
in vec2 v_uv;
uniform sampler2D u_source; // the camera's picture so far
uniform vec2 u_size;        // its size in pixels
uniform sampler2D u_history; // with keepHistory: this effect's output of the last frame
out vec4 fragColor;
)";

// Brightness, contrast and saturation, then a tint.
inline constexpr const char* kColorGrade = R"(
uniform float brightness;
uniform float contrast;
uniform float saturation;
uniform float tintR;
uniform float tintG;
uniform float tintB;
void main() {
    vec3 c = texture(u_source, v_uv).rgb * brightness;
    c = (c - 0.5) * contrast + 0.5;
    float luma = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(luma), c, saturation) * vec3(tintR, tintG, tintB);
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

// Darkens towards the corners: full picture inside `radius` (of the half diagonal),
// `strength` darker at the corners.
inline constexpr const char* kVignette = R"(
uniform float strength;
uniform float radius;
uniform float softness;
void main() {
    vec3 c = texture(u_source, v_uv).rgb;
    float d = length(v_uv - 0.5) * 1.41421356;
    float k = smoothstep(radius, radius + max(softness, 1e-3), d);
    fragColor = vec4(c * (1.0 - strength * k), 1.0);
}
)";

// Smooths stair-stepped edges: where the contrast round a pixel is high, it is blended
// with neighbours taken along the edge (a light form of FXAA).
inline constexpr const char* kAntialias = R"(
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec2 px = 1.0 / u_size;
    vec3 c = texture(u_source, v_uv).rgb;
    float l = luma(c);
    float n = luma(texture(u_source, v_uv + vec2(0.0, px.y)).rgb);
    float s = luma(texture(u_source, v_uv - vec2(0.0, px.y)).rgb);
    float e = luma(texture(u_source, v_uv + vec2(px.x, 0.0)).rgb);
    float w = luma(texture(u_source, v_uv - vec2(px.x, 0.0)).rgb);
    float lo = min(l, min(min(n, s), min(e, w))), hi = max(l, max(max(n, s), max(e, w)));
    float range = hi - lo;
    if (range < max(0.04, hi * 0.125)) {
        fragColor = vec4(c, 1.0);
        return;
    }
    vec2 along = normalize(vec2(-(n - s), e - w) + 1e-6) * px; // across the gradient: along the edge
    vec3 soft = (texture(u_source, v_uv + along * 0.5).rgb + texture(u_source, v_uv - along * 0.5).rgb +
                 texture(u_source, v_uv + along * 1.5).rgb + texture(u_source, v_uv - along * 1.5).rgb) * 0.25;
    fragColor = vec4(mix(c, soft, clamp(range * 2.0, 0.0, 0.75)), 1.0);
}
)";

// A little bloom: what is brighter than `threshold` spreads a few pixels round it. Eight
// reads in a star, the straight ones at `radius` and the diagonal ones twice as far at
// half the weight: each read is paid on every pixel of the screen.
inline constexpr const char* kGlow = R"(
uniform float threshold;
uniform float intensity;
uniform float radius; // pixels
void main() {
    vec3 c = texture(u_source, v_uv).rgb;
    vec2 px = radius / u_size;
    vec3 near = max(texture(u_source, v_uv + vec2(px.x, 0.0)).rgb - threshold, 0.0) +
                max(texture(u_source, v_uv - vec2(px.x, 0.0)).rgb - threshold, 0.0) +
                max(texture(u_source, v_uv + vec2(0.0, px.y)).rgb - threshold, 0.0) +
                max(texture(u_source, v_uv - vec2(0.0, px.y)).rgb - threshold, 0.0);
    vec2 q = px * 1.4142136;
    vec3 far = max(texture(u_source, v_uv + q).rgb - threshold, 0.0) +
               max(texture(u_source, v_uv - q).rgb - threshold, 0.0) +
               max(texture(u_source, v_uv + vec2(q.x, -q.y)).rgb - threshold, 0.0) +
               max(texture(u_source, v_uv + vec2(-q.x, q.y)).rgb - threshold, 0.0);
    fragColor = vec4(c + (near + far * 0.5) * (intensity / 6.0), 1.0);
}
)";

// Screen-plane quads in pixels, origin at the lower left.
inline constexpr const char* kOverlayVertex = R"(
in vec2 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kOverlayFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 fragColor;
void main() {
    fragColor = v_color * texture(u_tex, v_uv);
}
)";

} // namespace engine::shaders
