#pragma once

// GLSL 3.30 sources of the renderer's programs (the browser build compiles them as GLSL ES 3.00: see
// GlProgram.cpp). Kept cheap on purpose: the game must run on software
// rasterisers, so every fragment shader does a handful of texture reads at most.
namespace bf::shaders {

// Lighting, sky and fog shared by the lit objects and the water.
#define BF_SHADER_COMMON                                                                          \
    "uniform vec3 uLightDir;\n"     /* the way the light travels, unit length */                  \
    "uniform vec3 uLightColor;\n"                                                                 \
    "uniform vec3 uAmbientSky;\n"                                                                 \
    "uniform vec3 uAmbientGround;\n"                                                              \
    "uniform vec3 uSkyTop;\n"                                                                     \
    "uniform vec3 uSkyHorizon;\n"                                                                 \
    "uniform vec3 uBelowHorizon;\n"                                                               \
    "uniform vec3 uCameraPos;\n"                                                                  \
    "uniform vec2 uFog;\n"          /* start, end distance */                                     \
    "uniform sampler2DShadow uShadowMap;\n"                                                       \
    "uniform int uShadowsOn;\n"                                                                   \
    "vec3 Sky(vec3 dir) {\n"                                                                      \
    "    float y = dir.y;\n"                                                                      \
    "    vec3 c = mix(uSkyHorizon, uSkyTop, pow(clamp(y, 0.0, 1.0), 0.55));\n"                   \
    "    float sun = max(dot(dir, -uLightDir), 0.0);\n"                                           \
    "    c += uLightColor * (pow(sun, 400.0) * 1.5 + pow(sun, 10.0) * 0.16);\n"                   \
    "    return mix(c, uBelowHorizon, clamp(-y * 4.0, 0.0, 1.0));\n"                              \
    "}\n"                                                                                         \
    /* q: the point in the shadow map's [0, 1] cube. A texel of the map is smaller than a pixel \
       of the view it is fitted to, so one filtered tap is as soft as the eye can tell. */         \
    "float Shadow(vec3 q) {\n"                                                                    \
    "    if (uShadowsOn == 0) return 1.0;\n"                                                      \
    "    if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;\n"   \
    "    return texture(uShadowMap, q);\n"                                                        \
    "}\n"                                                                                         \

// Per-instance data arrives as attributes with a divisor of one: three rows of the model matrix,
// the colour, and (glow, 0, 0, 0).
#define BF_SHADER_INSTANCE                                                                        \
    "layout(location = 3) in vec4 aRow0;\n"                                                       \
    "layout(location = 4) in vec4 aRow1;\n"                                                       \
    "layout(location = 5) in vec4 aRow2;\n"                                                       \
    "layout(location = 6) in vec4 aInstanceColor;\n"                                              \
    "layout(location = 7) in vec4 aInstanceExtra;\n"                                              \
    "mat4 InstanceModel() { return transpose(mat4(aRow0, aRow1, aRow2, vec4(0.0, 0.0, 0.0, 1.0))); }\n"

// On software rasterisers vertex shaders run on one thread and fragment shaders on all of them,
// so the vertex shader does little more than place the vertex; lighting, shadows and fog are per
// pixel, and only what interpolates exactly (the shadow map position) moves to the vertex.
inline constexpr const char* kLitVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 1) in vec3 aNormal;\n"
    "layout(location = 2) in vec4 aColor;\n"
    BF_SHADER_INSTANCE
    "uniform mat4 uViewProj;\n"
    "uniform mat4 uLightViewProj;\n"
    "out vec3 vWorld;\n"
    "out vec3 vShadow;\n"
    "out vec3 vNormal;\n"
    "out vec4 vColor;\n"
    "flat out float vGlow;\n"
    "void main() {\n"
    "    mat4 model = InstanceModel();\n"
    "    vec4 world = model * vec4(aPosition, 1.0);\n"
    "    vNormal = vec3(0.0);\n"
    "    if (dot(aNormal, aNormal) > 0.0) {\n"
    // The cofactor matrix transforms normals like the inverse transpose, but stays defined for a
    // scale of zero on one axis; the sign keeps mirrored objects lit from the right side.
    "        mat3 m = mat3(model);\n"
    "        mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));\n"
    "        vNormal = cof * aNormal * (dot(m[0], cof[0]) < 0.0 ? -1.0 : 1.0);\n"
    "    }\n"
    "    vWorld = world.xyz;\n"
    // The light's projection is orthographic: the map position is affine in the world position,
    // so it interpolates exactly, and the fragment adds only its normal offset.
    "    vShadow = (uLightViewProj * world).xyz * 0.5 + 0.5;\n"
    "    vColor = aColor * aInstanceColor;\n"
    "    vGlow = aInstanceExtra.x;\n"
    "    gl_Position = uViewProj * world;\n"
    "}\n";

inline constexpr const char* kLitFragment =
    "#version 330 core\n"
    BF_SHADER_COMMON
    "uniform mat4 uLightViewProj;\n"
    "uniform float uNormalOffset;\n"
    "uniform vec4 uWater;\n"        // rgb colour, a: 1 when there is water
    "uniform float uWaterHeight;\n"
    "uniform float uTime;\n"
    "in vec3 vWorld;\n"
    "in vec3 vShadow;\n"
    "in vec3 vNormal;\n"
    "in vec4 vColor;\n"
    "flat in float vGlow;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    vec3 toEye = uCameraPos - vWorld;\n"
    // Faceted surfaces carry no normal: the face's own plane gives it, turned towards the eye
    // (only front faces get this far).
    "    vec3 n = vNormal;\n"
    "    if (dot(n, n) < 1e-12) n = cross(dFdx(vWorld), dFdy(vWorld));\n"
    "    n = normalize(n);\n"
    "    if (dot(n, toEye) < 0.0 && dot(vNormal, vNormal) < 1e-12) n = -n;\n"
    "    vec3 albedo = vColor.rgb;\n"
    "    float ndl = dot(n, -uLightDir);\n"
    "    float lit = ndl > 0.0 ? Shadow(vShadow + mat3(uLightViewProj) * (n * (uNormalOffset * 0.5))) : 0.0;\n"
    // Wrapped diffuse keeps the shadow side of a low-poly facet readable instead of black.
    "    float diffuse = clamp(ndl * 0.8 + 0.2, 0.0, 1.0) * mix(0.25, 1.0, lit);\n"
    "    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);\n"
    // Weighted so that a face square to the sun comes to about 1.2 times its colour: bright, but
    // a light colour keeps its hue instead of burning out.
    "    vec3 color = albedo * (ambient * 0.85 + uLightColor * diffuse * 0.6);\n"
    "    float eye = length(toEye);\n"
    "    float rim = 1.0 - max(dot(n, toEye / eye), 0.0);\n"
    "    color += albedo * uSkyHorizon * (rim * rim * rim * 0.18);\n"
    // Glowing things light themselves: they tend to their own colour, a little brightened, so that
    // an orange fireball stays orange instead of burning out to yellow.
    "    color = mix(color, albedo * (1.0 + 0.25 * vGlow), clamp(vGlow, 0.0, 1.0));\n"
    "    if (uWater.a > 0.0) {\n"
    "        float d = vWorld.y - uWaterHeight - 0.035 * sin(uTime * 1.8 + vWorld.x * 0.9 + vWorld.z * 0.6);\n"
    // Under the water: just below the surface things take a light, clear water tint (the
    // shallows); deeper they fade to the water's own colour.
    "        float depth = clamp(-d, 0.0, 2.0);\n"
    "        vec3 shallow = mix(color, uWater.rgb * 1.15 + vec3(0.12), 0.6);\n"
    "        color = d < 0.0 ? mix(shallow, uWater.rgb * 0.75, clamp(depth * 0.7, 0.0, 1.0)) : color;\n"
    "        color = mix(color, vec3(1.0), (1.0 - smoothstep(0.03, 0.12, abs(d - 0.02))) * 0.85);\n"
    "    }\n"
    "    float f = smoothstep(uFog.x, uFog.y, eye);\n"
    "    fragColor = vec4(mix(color, uSkyHorizon, f * f), vColor.a);\n"
    "}\n";

inline constexpr const char* kShadowVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPosition;\n"
    BF_SHADER_INSTANCE
    "uniform mat4 uLightViewProj;\n"
    "void main() { gl_Position = uLightViewProj * (InstanceModel() * vec4(aPosition, 1.0)); }\n";

inline constexpr const char* kShadowFragment =
    "#version 330 core\n"
    "void main() {}\n";

// A screen quad at the far plane: the gradient is worked out at its corners and interpolated,
// which on a straight horizon is the same as doing it per pixel.
inline constexpr const char* kSkyVertex =
    "#version 330 core\n"
    BF_SHADER_COMMON
    "uniform mat4 uInverseViewProj;\n"
    "out vec3 vColor;\n"
    "void main() {\n"
    "    vec2 p = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);\n"
    "    vec4 a = uInverseViewProj * vec4(p, -1.0, 1.0);\n"
    "    vec4 b = uInverseViewProj * vec4(p, 1.0, 1.0);\n"
    "    vColor = Sky(normalize(b.xyz / b.w - a.xyz / a.w));\n"
    "    gl_Position = vec4(p, 1.0, 1.0);\n"
    "}\n";

inline constexpr const char* kSkyFragment =
    "#version 330 core\n"
    "in vec3 vColor;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(vColor, 1.0); }\n";

// Water waves: a tile of kWaveTileCells x kWaveTileCells lattice cells, each split into two
// triangles, whose facet normals are rendered into a small texture once per frame. The wave vectors
// are whole multiples of the tile's frequency, so the tile repeats without a seam and the water
// shader needs one texel fetch, not the wave functions, per pixel.
inline constexpr const char* kWaveVertex =
    "#version 330 core\n"
    "void main() {\n"
    "    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
    "    gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n";

inline constexpr const char* kWaveFragment =
    "#version 330 core\n"
    "uniform float uTime;\n"
    "uniform float uCell;\n"
    "uniform float uTile;\n"   // cells per tile side
    "out vec4 fragColor;\n"
    "float Wave(vec2 lattice) {\n"
    "    vec2 q = lattice * (6.2831853 / uTile);\n"
    "    return 0.17 * sin(dot(q, vec2(9.0, 6.0)) + uTime * 1.1)\n"
    "         + 0.12 * sin(dot(q, vec2(-5.0, 10.0)) + uTime * 1.45);\n"
    "}\n"
    // Normals of the triangles (a, b, c) with b - a = (1, 1) cell: the one below the diagonal
    // (c = a + (1, 0)) in red/green, the one above (c = a + (0, 1)) in blue/alpha; x and z only.
    "vec2 Facet(float ha, float hb, float hc, vec2 c) {\n"
    "    vec3 n = normalize(cross(vec3(uCell, hb - ha, uCell), vec3(c.x * uCell, hc - ha, c.y * uCell)));\n"
    "    if (n.y < 0.0) n = -n;\n"
    "    return n.xz * 0.5 + 0.5;\n"
    "}\n"
    "void main() {\n"
    "    vec2 a = floor(gl_FragCoord.xy);\n"
    "    float ha = Wave(a), hb = Wave(a + 1.0);\n"
    "    fragColor = vec4(Facet(ha, hb, Wave(a + vec2(1.0, 0.0)), vec2(1.0, 0.0)),\n"
    "                     Facet(ha, hb, Wave(a + vec2(0.0, 1.0)), vec2(0.0, 1.0)));\n"
    "}\n";

// The water is one big quad around the camera, faceted by the wave tile.
inline constexpr const char* kWaterVertex =
    "#version 330 core\n"
    "uniform vec3 uCenter;\n"
    "uniform float uExtent;\n"
    "uniform mat4 uViewProj;\n"
    "uniform mat4 uLightViewProj;\n"
    "out vec3 vWorld;\n"
    "out vec3 vShadow;\n"
    "void main() {\n"
    "    vec2 c = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);\n"
    "    vWorld = uCenter + vec3(c.x, 0.0, c.y) * uExtent;\n"
    "    vShadow = (uLightViewProj * vec4(vWorld, 1.0)).xyz * 0.5 + 0.5;\n"
    "    gl_Position = uViewProj * vec4(vWorld, 1.0);\n"
    "}\n";

inline constexpr const char* kWaterFragment =
    "#version 330 core\n"
    BF_SHADER_COMMON
    "uniform sampler2D uWaves;\n"
    "uniform vec4 uWaterColor;\n"
    "uniform float uCell;\n"
    "uniform int uTile;\n"         // a power of two: the cell's place in the tile is a mask away
    "in vec3 vWorld;\n"
    "in vec3 vShadow;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    vec2 g = vWorld.xz / uCell;\n"
    "    vec2 i = floor(g);\n"
    "    vec2 f = g - i;\n"
    // Two's complement makes the mask wrap negative cells too; a modulo would cost an integer
    // division per pixel on a software rasteriser.
    "    vec4 w = texelFetch(uWaves, ivec2(i) & (uTile - 1), 0);\n"
    "    vec2 xz = (f.x > f.y ? w.rg : w.ba) * 2.0 - 1.0;\n"
    "    vec3 n = vec3(xz.x, sqrt(max(1.0 - dot(xz, xz), 0.0)), xz.y);\n"
    "    vec3 toEye = uCameraPos - vWorld;\n"
    "    float eye = length(toEye);\n"
    "    vec3 v = toEye / eye;\n"
    "    float k = 1.0 - max(dot(n, v), 0.0);\n"
    "    float fresnel = k * k * k * k;\n"
    "    float shadow = Shadow(vShadow);\n"
    "    float ndl = max(dot(n, -uLightDir), 0.0);\n"
    "    vec3 base = uWaterColor.rgb * (uAmbientSky * 0.6 + uLightColor * (0.35 + 0.4 * ndl) * mix(0.6, 1.0, shadow));\n"
    "    float ry = clamp(2.0 * dot(n, v) * n.y - v.y, 0.0, 1.0);\n"  // reflect(-v, n).y
    "    vec3 color = mix(base, mix(uSkyHorizon, uSkyTop, ry), 0.15 + 0.6 * fresnel);\n"
    "    float glint = max(dot(n, normalize(v - uLightDir)), 0.0);\n"
    "    glint *= glint; glint *= glint; glint *= glint; glint *= glint; glint *= glint; glint *= glint;\n"  // ^64
    "    color += uLightColor * glint * shadow * 0.8;\n"
    "    float fog = smoothstep(uFog.x, uFog.y, eye);\n"
    "    fragColor = vec4(mix(color, uSkyHorizon, fog * fog), mix(mix(uWaterColor.a, 1.0, fresnel), 1.0, fog));\n"
    "}\n";

// Camera-facing soft discs: particles and the halos of glowing items.
inline constexpr const char* kParticleVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec2 aCorner;\n"
    "layout(location = 1) in vec4 aCenterSize;\n"
    "layout(location = 2) in vec4 aColor;\n"
    "uniform mat4 uView;\n"
    "uniform mat4 uProj;\n"
    "uniform vec3 uCameraPos;\n"
    "uniform vec2 uFog;\n"
    "out vec2 vUv;\n"
    "out vec4 vColor;\n"
    "void main() {\n"
    "    vec4 p = uView * vec4(aCenterSize.xyz, 1.0);\n"
    "    p.xy += aCorner * aCenterSize.w * 0.5;\n"
    "    float fog = smoothstep(uFog.x, uFog.y, length(aCenterSize.xyz - uCameraPos));\n"
    "    vUv = aCorner;\n"
    "    vColor = vec4(aColor.rgb, aColor.a * (1.0 - fog * fog));\n"
    "    gl_Position = uProj * p;\n"
    "}\n";

inline constexpr const char* kParticleFragment =
    "#version 330 core\n"
    "uniform int uAdditive;\n"
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    float r = length(vUv);\n"
    "    if (r >= 1.0) discard;\n"
    "    float a = uAdditive != 0 ? (1.0 - r) * (1.0 - r) : 1.0 - smoothstep(0.55, 1.0, r);\n"
    "    fragColor = vec4(vColor.rgb, vColor.a * a);\n"
    "}\n";

// Distance-field text, on screen (pixels) and in the world; premultiplied output.
inline constexpr const char* kTextVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 1) in vec2 aUv;\n"
    "layout(location = 2) in vec4 aColor;\n"
    "layout(location = 3) in vec4 aOutline;\n"
    "layout(location = 4) in float aOutlineWidth;\n"
    "uniform mat4 uMatrix;\n"
    "out vec2 vUv;\n"
    "out vec4 vColor;\n"
    "out vec4 vOutline;\n"
    "out float vOutlineWidth;\n"
    "void main() {\n"
    "    vUv = aUv;\n"
    "    vColor = aColor;\n"
    "    vOutline = aOutline;\n"
    "    vOutlineWidth = aOutlineWidth;\n"
    "    gl_Position = uMatrix * vec4(aPosition, 1.0);\n"
    "}\n";

inline constexpr const char* kTextFragment =
    "#version 330 core\n"
    "uniform sampler2D uAtlas;\n"
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "in vec4 vOutline;\n"
    "in float vOutlineWidth;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    float d = texture(uAtlas, vUv).r;\n"
    "    float w = max(fwidth(d) * 0.75, 1e-3);\n"
    "    float fill = smoothstep(0.5 - w, 0.5 + w, d) * vColor.a;\n"
    "    float edge = 0.5 - vOutlineWidth;\n"
    "    float outline = vOutlineWidth > 0.0 ? smoothstep(edge - w, edge + w, d) * vOutline.a : 0.0;\n"
    "    vec3 rgb = vColor.rgb * fill + vOutline.rgb * outline * (1.0 - fill);\n"
    "    float a = fill + outline * (1.0 - fill);\n"
    "    if (a <= 0.0) discard;\n"
    "    fragColor = vec4(rgb, a);\n"
    "}\n";

// UI images: a quad per image, its look computed from signed distances in the rect's own pixels.
inline constexpr const char* kUiVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec2 aPosition;\n"
    "layout(location = 1) in vec2 aLocal;\n"
    "layout(location = 2) in vec2 aHalf;\n"
    "layout(location = 3) in vec4 aColor;\n"
    "layout(location = 4) in vec4 aParams;\n"  // sprite, corner radius, fill limit (local x), unused
    "uniform mat4 uMatrix;\n"
    "out vec2 vLocal;\n"
    // The same at every corner of a quad, yet not flat: so the inputs have the text's layout (two
    // vec4s and three floats), and llvmpipe sets up the triangles of both with one routine, compiled
    // once a run. On llvmpipe a value the same at all three corners interpolates to itself exactly.
    "out vec2 vHalf;\n"
    "out vec4 vColor;\n"
    "out vec3 vParams;\n"
    "void main() {\n"
    "    vLocal = aLocal;\n"
    "    vHalf = aHalf;\n"
    "    vColor = aColor;\n"
    "    vParams = aParams.xyz;\n"
    "    gl_Position = uMatrix * vec4(aPosition, 0.0, 1.0);\n"
    "}\n";

inline constexpr const char* kUiFragment =
    "#version 330 core\n"
    "in vec2 vLocal;\n"
    "in vec2 vHalf;\n"
    "in vec4 vColor;\n"
    "in vec3 vParams;\n"
    "out vec4 fragColor;\n"
    "float Box(vec2 p, vec2 b, float r) {\n"
    "    vec2 q = abs(p) - b + r;\n"
    "    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;\n"
    "}\n"
    "float Capsule(vec2 p, vec2 a, vec2 b, float r) {\n"
    "    vec2 pa = p - a, ba = b - a;\n"
    "    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);\n"
    "    return length(pa - ba * h) - r;\n"
    "}\n"
    "float Cover(float d) { return clamp(0.5 - d, 0.0, 1.0); }\n"
    // Paint `c` (straight alpha) over the premultiplied accumulator.
    "vec4 Over(vec4 acc, vec3 c, float a) { return vec4(c * a + acc.rgb * (1.0 - a), a + acc.a * (1.0 - a)); }\n"
    "vec4 Shadowed(vec4 acc, float d) { return Over(acc, vec3(0.0), 0.22 * (1.0 - smoothstep(-3.0, 7.0, d))); }\n"
    "void main() {\n"
    "    vec2 p = vLocal;\n"
    "    if (p.x > vParams.z) discard;\n"
    "    int sprite = int(vParams.x + 0.5);\n"
    "    float radius = min(vParams.y, min(vHalf.x, vHalf.y));\n"
    "    vec3 c = vColor.rgb;\n"
    "    float alpha = vColor.a;\n"
    "    vec4 acc = vec4(0.0);\n"
    "    float t = clamp(p.y / max(vHalf.y, 1.0) * 0.5 + 0.5, 0.0, 1.0);\n"  // 0 bottom .. 1 top
    "    if (sprite == 1) {\n"  // panel
    "        float d = Box(p, vHalf, radius);\n"
    "        acc = Shadowed(acc, Box(p - vec2(0.0, -5.0), vHalf, radius));\n"
    "        vec3 body = c * mix(0.9, 1.08, t);\n"
    "        body = mix(body, c * 0.72, 1.0 - smoothstep(2.5, 4.0, -d));\n"
    "        acc = Over(acc, body, Cover(d));\n"
    "    } else if (sprite == 2) {\n"  // button
    "        float d = Box(p, vHalf, radius);\n"
    "        acc = Shadowed(acc, Box(p - vec2(0.0, -5.0), vHalf, radius));\n"
    "        float lip = Box(p - vec2(0.0, 6.0), vHalf - vec2(0.0, 6.0), max(radius - 2.0, 0.0));\n"
    "        vec3 body = mix(c * 0.68, c * mix(1.0, 1.12, t), Cover(lip));\n"
    "        float gloss = Box(p - vec2(0.0, vHalf.y * 0.45), vHalf * vec2(0.9, 0.35), radius * 0.6);\n"
    "        body = mix(body, min(body + 0.12, vec3(1.0)), Cover(gloss) * 0.6);\n"
    "        acc = Over(acc, body, Cover(d));\n"
    "    } else if (sprite == 3) {\n"  // bar: a pill with a rim and a gloss stripe
    "        float r = min(vHalf.x, vHalf.y);\n"
    "        float d = Box(p, vHalf, r);\n"
    "        vec3 body = c * mix(0.85, 1.1, t);\n"
    "        float gloss = Box(p - vec2(0.0, vHalf.y * 0.35), vec2(vHalf.x - r * 0.6, vHalf.y * 0.22), vHalf.y * 0.22);\n"
    "        body = mix(body, min(body + 0.18, vec3(1.0)), Cover(gloss) * 0.7);\n"
    "        body = mix(body, c * 0.6, smoothstep(-2.5, -1.5, d));\n"
    "        acc = Over(acc, body, Cover(d));\n"
    "    } else if (sprite == 4) {\n"  // circle
    "        acc = Over(acc, c, Cover(length(p) - min(vHalf.x, vHalf.y)));\n"
    "    } else if (sprite == 5) {\n"  // coin
    "        float R = min(vHalf.x, vHalf.y);\n"
    "        float r = length(p);\n"
    "        vec3 gold = c * vec3(1.0, 0.8, 0.22);\n"
    "        vec3 rim = c * vec3(0.93, 0.6, 0.1);\n"
    "        vec3 body = mix(gold * mix(0.92, 1.1, t), rim, step(R * 0.74, r));\n"
    "        body = mix(body, rim * 0.8, Cover(abs(r - R * 0.74) - R * 0.03));\n"
    "        float shine = Capsule(p, vec2(-0.35, 0.15) * R, vec2(-0.12, 0.42) * R, R * 0.07);\n"
    "        body = mix(body, vec3(1.0, 0.98, 0.85), Cover(shine) * 0.9);\n"
    "        acc = Over(acc, c * vec3(0.55, 0.33, 0.05), Cover(r - R));\n"
    "        acc = Over(acc, body, Cover(r - R + max(1.5, R * 0.07)));\n"
    "    } else if (sprite == 6) {\n"  // hand: pointing up, in units of the smaller half size
    "        float s = min(vHalf.x, vHalf.y);\n"
    "        vec2 q = p / s;\n"
    "        float finger = Capsule(q, vec2(-0.2, 0.0), vec2(-0.2, 0.78), 0.16);\n"
    "        float palm = Box(q - vec2(0.08, -0.32), vec2(0.4, 0.36), 0.2);\n"
    "        float thumb = Capsule(q, vec2(-0.3, -0.42), vec2(-0.62, -0.05), 0.13);\n"
    "        float hand = min(min(finger, palm), thumb) * s;\n"
    "        float cuff = Box(q - vec2(0.08, -0.84), vec2(0.44, 0.14), 0.06) * s;\n"
    "        float knuckles = min(Capsule(q, vec2(0.02, -0.05), vec2(0.02, -0.22), 0.0),\n"
    "                             Capsule(q, vec2(0.24, -0.05), vec2(0.24, -0.22), 0.0)) * s;\n"
    "        vec3 ink = vec3(0.18, 0.2, 0.26);\n"
    "        float outline = max(1.5, s * 0.07);\n"
    "        acc = Over(acc, ink, Cover(min(hand, cuff) - outline));\n"
    "        vec3 skin = c * mix(0.9, 1.0, t);\n"
    "        skin = mix(skin, ink, Cover(knuckles - outline * 0.35) * 0.8);\n"
    "        acc = Over(acc, skin, Cover(hand));\n"
    "        acc = Over(acc, vec3(0.35, 0.62, 1.0), Cover(cuff));\n"
    "    } else if (sprite == 7) {\n"  // gear: eight teeth round a hub with a hole
    "        float R = min(vHalf.x, vHalf.y);\n"
    "        float r = length(p);\n"
    "        float tooth = clamp(cos(atan(p.y, p.x) * 8.0) * 2.4, -1.0, 1.0) * 0.5 + 0.5;\n"
    "        float d = max(r - R * mix(0.68, 0.97, tooth), R * 0.3 - r);\n"
    "        acc = Over(acc, c, Cover(d));\n"
    "    } else {\n"
    "        acc = Over(acc, c, Cover(Box(p, vHalf, radius)));\n"
    "    }\n"
    "    fragColor = acc * alpha;\n"
    "}\n";

#undef BF_SHADER_COMMON
#undef BF_SHADER_INSTANCE

}  // namespace bf::shaders
