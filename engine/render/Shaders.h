// The bodies of the built-in shaders; ShaderPrelude puts the version lines in front.
#pragma once

namespace engine::shaders {

inline constexpr const char* kMeshVertex = R"(
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMatrix;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv;
    gl_Position = u_viewProj * world;
}
)";

// u_lit 0 is the unlit shader: colour times texture, then fog.
inline constexpr const char* kMeshFragment = R"(
#define MAX_LIGHTS 4
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
uniform vec4 u_color;
uniform sampler2D u_mainTex;
uniform float u_emission;
uniform int u_lit;
uniform vec3 u_ambient;
uniform vec3 u_sunDir;    // towards the sun
uniform vec3 u_sunColor;  // colour times intensity; black without a sun
uniform int u_lightCount;
uniform vec4 u_lightPos[MAX_LIGHTS];   // xyz, w: range
uniform vec4 u_lightDir[MAX_LIGHTS];   // xyz: where it shines, w: cosine of half the cone (-2: a point light)
uniform vec3 u_lightColor[MAX_LIGHTS];
uniform vec3 u_cameraPos;
uniform vec3 u_fog;       // start, end, on (1) or off (0)
uniform vec3 u_fogColor;
out vec4 fragColor;

void main() {
    vec4 base = u_color * texture(u_mainTex, v_uv);
    vec3 rgb = base.rgb;
    if (u_lit != 0) {
        vec3 n = normalize(v_normal);
        vec3 light = u_ambient + u_sunColor * max(dot(n, u_sunDir), 0.0);
        for (int i = 0; i < MAX_LIGHTS; ++i) {
            if (i >= u_lightCount) break;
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
        rgb = base.rgb * light + base.rgb * u_emission;
    }
    if (u_fog.z > 0.5) {
        float d = length(v_world - u_cameraPos);
        float keep = clamp((u_fog.y - d) / max(u_fog.y - u_fog.x, 1e-4), 0.0, 1.0);
        rgb = mix(u_fogColor, rgb, keep);
    }
    fragColor = vec4(rgb, base.a);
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
