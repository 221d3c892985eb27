/*
 * Holds the GLSL text of the drawing passes as vertex and fragment pairs, whose `out` and `in`
 * names and types must agree. The picture pair paints shapes into atlas cells, which the lit pass
 * samples through each instance's cell. The shadow pair writes depth through uLightViewProjection,
 * and the lit pair looks that depth up through the same matrix, so both need the same value. The
 * strings carry no #version line or default precision; these have to be put in front before
 * compiling, as does PICTURED for the textured form of the lit fragment stage.
 */
#include "platform/sdl/Shaders.h"

// Sections: lit meshes, shadow depth, particles, lines, scene copy, UI canvas, picture baking.
// Attribute locations are fixed here and mirrored in GlRenderer.cpp.

namespace eng::shaders {

// ---- Lit meshes: one instance per draw (model, normal matrix, colour, picture cell).
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec3 aNormal0;
layout(location = 8) in vec3 aNormal1;
layout(location = 9) in vec3 aNormal2;
layout(location = 10) in vec4 aColor;
layout(location = 11) in vec4 aCell;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec3 uToLight;
uniform float uNormalBias;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec4 vCell;
out vec4 vShadow;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vNormal = normalize(mat3(aNormal0, aNormal1, aNormal2) * aNormal);
    vWorld = world.xyz;
    vUv = aUv;
    vColor = aColor;
    vCell = aCell;
    // Pushing the lookup along the normal, more at grazing light, keeps flat floors free of acne.
    float slope = 1.0 - max(dot(vNormal, uToLight), 0.0);
    vShadow = uLightViewProjection * vec4(world.xyz + vNormal * uNormalBias * (0.3 + slope), 1.0);
    gl_Position = uViewProjection * world;
}
)";

// Light is ambient plus diffuse on the base colour, with highlight and rim added on top. Shadow()
// compares depths and returns 1 for lit, also outside the map, so ground beyond its reach is not
// darkened. uShadowStrength sets how much sun a shadow removes: at 0.8 a full shadow keeps 20% of
// the diffuse, while the highlight vanishes entirely. Ambient runs from 1.0 times uAmbient on
// faces turned up to 0.7 on faces turned down. Back faces flip their normal, so thin sheets are
// lit from both sides. Fog starts 35 units from the camera, is 0.5 at 80 and stops at 0.7 from 98
// on.
const char* const kLitFragment = R"(
uniform sampler2D uAtlas;
uniform sampler2DShadow uShadowMap;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform float uAlphaCut;
uniform float uDepthBias;
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec4 vCell;
in vec4 vShadow;
out vec4 outColor;

float Shadow() {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    p.z -= uDepthBias;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Four filtered taps (each compares and blends a 2x2 block) on a rotated grid: seen along any
    // direction their blocks overlap, so the penumbra ramps without bands. No mipmaps: lod 0.
    float r = uShadowTexel * 1.6;
    float sum = textureLod(uShadowMap, vec3(p.xy + vec2(-1.0, -0.4) * r, p.z), 0.0);
    sum += textureLod(uShadowMap, vec3(p.xy + vec2(0.4, -1.0) * r, p.z), 0.0);
    sum += textureLod(uShadowMap, vec3(p.xy + vec2(1.0, 0.4) * r, p.z), 0.0);
    sum += textureLod(uShadowMap, vec3(p.xy + vec2(-0.4, 1.0) * r, p.z), 0.0);
    return sum * 0.25;
}

void main() {
    vec4 base = vColor;
#ifdef PICTURED
    if (vCell.z > 0.0) base *= texture(uAtlas, vCell.xy + clamp(vUv, 0.0, 1.0) * vCell.zw);
    if (base.a < uAlphaCut) discard;
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, uToLight), 0.0);
    float shadow = diffuse > 0.0 ? Shadow() : 1.0;
    diffuse *= mix(1.0, shadow, uShadowStrength);
    // A sky-and-floor ambient: faces turned up get a little more, faces turned down a little less.
    vec3 ambient = uAmbient * (0.85 + 0.15 * n.y);
    vec3 toEye = normalize(uCameraPosition - vWorld);
    vec3 halfway = normalize(toEye + uToLight);
    // x^48 by squaring: the same curve as pow() without its log and exp.
    float s2 = max(dot(n, halfway), 0.0);
    s2 *= s2;
    float s4 = s2 * s2, s16 = s4 * s4;
    s16 *= s16;
    float specular = s16 * s16 * s16 * 0.18 * shadow;
    float edge = 1.0 - max(dot(n, toEye), 0.0);
    float rim = edge * edge * edge * 0.12;
    vec3 rgb = base.rgb * (ambient + uLightColor * diffuse) + uLightColor * specular + rim;
    float fog = clamp((length(vWorld - uCameraPosition) - 35.0) / 90.0, 0.0, 0.7);
    outColor = vec4(mix(rgb, uFogColor, fog), base.a);
}
)";

// ---- Shadow depth: the same instances, depth only.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

// The useful result is the depth that comes from the vertex stage's gl_Position; the constant
// colour only gives the output a value. Neither picture nor alpha is read here, so a mesh that the
// lit pass cuts out by alpha still casts the shadow of its whole geometry. The vertex stage leaves
// out the normal, UV, colour and cell but keeps the lit pass's locations 0 and 3 to 6, which lets
// the same instance data feed both passes. Moving the model matrix in one means moving it in the
// other.
const char* const kShadowFragment = R"(
out vec4 outColor;
void main() { outColor = vec4(1.0); }
)";

// ---- Particles: camera-facing round spots.
const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPositionSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner * 2.0;
    vColor = aColor;
    vec3 world = aPositionSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aPositionSize.w;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Makes a round spot out of a square by distance from the centre. With corners at -0.5..0.5,
// vCorner spans -1..1, so d is 1 at the middle of a side and about 1.41 at a corner. Alpha stays
// full up to 0.78 and fades to nothing at 1: at d = 0.89, halfway, smoothstep gives 0.5 and half
// the alpha is left. The square's corners therefore fall to 0 and are discarded. Brightness drops
// from 1.05 in the middle to 0.8 at the rim, which gives the flat spot some roundness.
const char* const kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 outColor;
void main() {
    float d = length(vCorner);
    float alpha = vColor.a * (1.0 - smoothstep(0.78, 1.0, d));
    if (alpha <= 0.003) discard;
    outColor = vec4(vColor.rgb * (1.05 - 0.25 * d * d), alpha);
}
)";

// ---- Lines: ribbons from `from` to `to`, turned toward the eye.
const char* const kLineVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aFromWidth;
layout(location = 2) in vec3 aTo;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
out vec4 vColor;
void main() {
    vec3 along = aTo - aFromWidth.xyz;
    vec3 p = aFromWidth.xyz + along * aCorner.x;
    vec3 side = cross(along, uCameraPosition - p);
    float len = length(side);
    side = len > 1e-6 ? side / len : vec3(0.0, 1.0, 0.0);
    vColor = aColor;
    gl_Position = uViewProjection * vec4(p + side * aCorner.y * aFromWidth.w, 1.0);
}
)";

const char* const kLineFragment = R"(
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

// ---- Scene copy: the 3D pass's own target stretched over the game's area of the window.
const char* const kSceneCopyVertex = R"(
layout(location = 0) in vec2 aCorner;
out vec2 vUv;
void main() {
    vUv = aCorner;
    gl_Position = vec4(aCorner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The corner serves as both texture coordinate and position: 0..1 becomes -1..1 in clip space, so
// the quad fills whatever viewport is set, and that viewport alone decides where the picture
// lands. The sizes of the target and the viewport need not match. A 360x640 target in a 720x1280
// viewport spreads each texel over 2x2 pixels, with the smoothing left to the texture's own
// filter.
const char* const kSceneCopyFragment = R"(
uniform sampler2D uScene;
in vec2 vUv;
out vec4 outColor;
// A bare fetch: the scene is opaque throughout (cleared so, and its blending keeps alpha at 1).
void main() { outColor = texture(uScene, vUv); }
)";

// ---- UI canvas: one instance per image or text, in pixels with the origin at the bottom left.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aRect;
layout(location = 2) in vec4 aParams;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aCell;
uniform vec2 uViewport;
out vec2 vLocal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vParams;
void main() {
    vec2 half_ = aRect.zw * 0.5;
    vec2 local = (aCorner - 0.5) * aRect.zw;
    float c = cos(aParams.x), s = sin(aParams.x);
    vec2 p = aRect.xy + half_ + vec2(local.x * c - local.y * s, local.x * s + local.y * c);
    vLocal = aCorner;
    vUv = aCell.xy + aCorner * aCell.zw;
    vColor = aColor;
    vParams = aParams;
    gl_Position = vec4(p / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A partly filled image is cut by comparing t, its position along the fill direction, with the
// fill amount. vLocal is taken before rotation, so the cut turns with the image. Methods 0 to 3
// fill from the left, right, bottom and top; other values fill around the centre. There the right
// side gives atan(0.5, 0) / kTau = 0.25 and the left side -0.25, which the + 1.0 and fract turn
// into 0.75, so a fill of 0.6 shows the right and drops the left. The method arrives as a float,
// and adding 0.5 rounds it before the cut to int. Pictures and text share one path: texture times
// colour.
const char* const kUiFragment = R"(
uniform sampler2D uTexture;
in vec2 vLocal;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vParams;  // rotation, fill amount, fill method, kind (0 colour, 1 picture, 2 text)
out vec4 outColor;
const float kTau = 6.28318530718;
void main() {
    float fill = vParams.y;
    int method = int(vParams.z + 0.5);
    if (fill < 1.0) {
        float t;
        if (method == 0) t = vLocal.x;
        else if (method == 1) t = 1.0 - vLocal.x;
        else if (method == 2) t = vLocal.y;
        else if (method == 3) t = 1.0 - vLocal.y;
        else {
            vec2 d = vLocal - 0.5;
            t = fract(atan(d.x, d.y) / kTau + 1.0);  // 0 at the top, growing clockwise
        }
        if (t > fill) discard;
    }
    vec4 color = vColor;
    if (vParams.w > 0.5) color *= texture(uTexture, vUv);
    if (color.a <= 0.002) discard;
    outColor = color;
}
)";

// ---- Picture baking: the named pictures drawn from distance functions into atlas cells.
const char* const kPictureVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform vec4 uCellRect;  // in clip space of the atlas: x, y, width, height
out vec2 vP;
void main() {
    vP = aCorner * 2.0 - 1.0;
    gl_Position = vec4(uCellRect.xy + aCorner * uCellRect.zw, 0.0, 1.0);
}
)";

// Shapes are distances, negative inside: min joins two, max keeps their overlap, and max(a, -b)
// cuts b out of a, as in the key's ring. Paint's edge ramp is 1.5 texels wide, with half cover at
// d = 0. Later paints cover earlier ones, so PaintOutlined lays the grown outline first. Using
// abs(p.x) draws both eyes at once. main picks by uPicture, with runs shared by one function: 9 is
// Weapon 2, 12 is Face 1, and unlisted numbers give plain white. The end divides colour by alpha,
// so a half-covered gold edge stays full gold at alpha 0.5; empty texels become transparent white.
const char* const kPictureFragment = R"(
uniform int uPicture;
uniform float uPixel;  // one texel in picture units (the cell spans -1..1)
in vec2 vP;
out vec4 outColor;

vec4 gCanvas;
// Paints `color` over the picture where the distance `d` is inside, with one texel of smoothing.
void Paint(float d, vec3 color) {
    // Composited premultiplied, so soft edges over an empty canvas keep their colour.
    float a = clamp(0.5 - d / (uPixel * 1.5), 0.0, 1.0);
    gCanvas = gCanvas * (1.0 - a) + vec4(color * a, a);
}
// Paints a shape with a dark outline of `edge` picture units.
void PaintOutlined(float d, vec3 color, vec3 outline, float edge) {
    Paint(d - edge, outline);
    Paint(d, color);
}

float Circle(vec2 p, float r) { return length(p) - r; }
float Box(vec2 p, vec2 halfSize, float radius) {
    vec2 q = abs(p) - halfSize + radius;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}
float Segment(vec2 p, vec2 a, vec2 b, float r) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h) - r;
}
float Star(vec2 p, float r, float inner) {
    // Folds the plane into one of the five spikes, then measures to its two edges.
    const float an = 3.14159265 / 5.0;
    float bn = mod(atan(p.x, p.y), 2.0 * an) - an;
    p = length(p) * vec2(cos(bn), abs(sin(bn)));
    vec2 tip = vec2(r, 0.0);
    vec2 notch = vec2(inner * cos(an), inner * sin(an));
    vec2 e = notch - tip;
    vec2 w = p - tip;
    vec2 q = w - e * clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
    float s = sign(e.x * w.y - e.y * w.x);
    return length(q) * -s;
}
// An arc of a ring of radius r centred on the upward direction, `aperture` half angle in radians.
float Arc(vec2 p, float r, float aperture, float thickness) {
    vec2 sc = vec2(sin(aperture), cos(aperture));
    p.x = abs(p.x);
    float d = (sc.y * p.x > sc.x * p.y) ? length(p - sc * r) : abs(length(p) - r);
    return d - thickness;
}
vec2 Rotate(vec2 p, float degrees) {
    float a = radians(degrees);
    float c = cos(a), s = sin(a);
    return vec2(c * p.x + s * p.y, -s * p.x + c * p.y);
}

const vec3 kInk = vec3(0.16, 0.14, 0.2);
const vec3 kGold = vec3(1.0, 0.76, 0.18);
const vec3 kGoldDark = vec3(0.86, 0.5, 0.06);
const vec3 kGoldLight = vec3(1.0, 0.9, 0.45);
const vec3 kSkin = vec3(1.0, 0.84, 0.68);

void Coin(vec2 p) {
    Paint(Circle(p, 0.92), kGoldDark);
    Paint(Circle(p, 0.76), kGold);
    Paint(Circle(p - vec2(-0.22, 0.26), 0.2), kGoldLight);
    Paint(Box(p, vec2(0.1, 0.38), 0.1), kGoldDark);
}

void Key(vec2 p) {
    p = Rotate(p, -45.0);
    float bow = max(Circle(p - vec2(0.0, 0.5), 0.38), -Circle(p - vec2(0.0, 0.5), 0.16));
    float shaft = Box(p - vec2(0.0, -0.28), vec2(0.09, 0.52), 0.05);
    float teeth = min(Box(p - vec2(0.18, -0.62), vec2(0.12, 0.07), 0.03), Box(p - vec2(0.18, -0.36), vec2(0.1, 0.06), 0.03));
    float d = min(bow, min(shaft, teeth));
    PaintOutlined(d, kGold, kGoldDark, 0.06);
}

void Chest(vec2 p) {
    vec3 wood = vec3(0.72, 0.4, 0.18);
    vec3 woodDark = vec3(0.45, 0.22, 0.1);
    PaintOutlined(Box(p - vec2(0.0, -0.3), vec2(0.82, 0.45), 0.08), wood, woodDark, 0.06);
    PaintOutlined(max(Box(p - vec2(0.0, 0.32), vec2(0.82, 0.38), 0.32), p.y - 0.62 - 0.0), wood * 1.1, woodDark, 0.06);
    Paint(Box(p - vec2(0.0, 0.12), vec2(0.86, 0.07), 0.02), woodDark);
    Paint(Box(p - vec2(-0.52, 0.0), vec2(0.08, 0.78), 0.02), kGoldDark);
    Paint(Box(p - vec2(0.52, 0.0), vec2(0.08, 0.78), 0.02), kGoldDark);
    PaintOutlined(Box(p - vec2(0.0, 0.05), vec2(0.14, 0.18), 0.05), kGold, kGoldDark, 0.04);
    Paint(Circle(p - vec2(0.0, 0.08), 0.045), kInk);
}

void StarPicture(vec2 p) {
    float d = Star(p - vec2(0.0, -0.05), 0.95, 0.42) - 0.04;
    PaintOutlined(d, kGold, kGoldDark, 0.07);
    Paint(Star(p - vec2(0.0, -0.02), 0.5, 0.22) - 0.03, kGoldLight);
}

void TapHand(vec2 p) {
    vec3 white = vec3(1.0);
    Paint(abs(Circle(p - vec2(-0.12, 0.62), 0.28)) - 0.035, white);
    Paint(abs(Circle(p - vec2(-0.12, 0.62), 0.14)) - 0.03, white);
    float finger = Segment(p, vec2(-0.12, 0.62), vec2(-0.12, -0.1), 0.13);
    float palm = Box(p - vec2(0.12, -0.45), vec2(0.36, 0.36), 0.22);
    float knuckles = min(Segment(p, vec2(0.12, -0.05), vec2(0.12, -0.25), 0.12), Segment(p, vec2(0.36, -0.1), vec2(0.36, -0.3), 0.12));
    float thumb = Segment(p, vec2(-0.32, -0.4), vec2(-0.5, -0.1), 0.12);
    float d = min(min(finger, palm), min(knuckles, thumb));
    PaintOutlined(d, white, kInk, 0.06);
}

void Alert(vec2 p) {
    PaintOutlined(Circle(p, 0.84), vec3(0.95, 0.22, 0.22), vec3(0.7, 0.08, 0.1), 0.08);
    vec3 white = vec3(1.0);
    Paint(Segment(p, vec2(0.0, 0.5), vec2(0.0, -0.08), 0.13), white);
    Paint(Circle(p - vec2(0.0, -0.44), 0.13), white);
}

// The game's weapons in order: 0 pistol, 1 revolver, 2 submachine gun (the Uzi), 3 the golden gun.
float PistolShape(vec2 p) {
    float d = min(Box(p - vec2(0.1, 0.2), vec2(0.62, 0.16), 0.06), Box(Rotate(p - vec2(-0.3, -0.22), -14.0), vec2(0.15, 0.34), 0.07));
    return min(d, max(abs(Circle(p - vec2(-0.05, 0.0), 0.14)) - 0.04, p.y - 0.0));
}
void Weapon(vec2 p, int kind) {
    vec3 body = vec3(0.22, 0.24, 0.3);
    vec3 edge = vec3(0.9, 0.92, 0.96);
    float d;
    if (kind == 0) {
        d = PistolShape(p);
    } else if (kind == 1) {  // long thin barrel, round drum, curved grip
        d = min(Box(p - vec2(0.32, 0.24), vec2(0.5, 0.07), 0.03), Box(p - vec2(0.78, 0.33), vec2(0.04, 0.04), 0.01));
        d = min(d, Box(p - vec2(-0.12, 0.2), vec2(0.18, 0.16), 0.08));
        d = min(d, Box(Rotate(p - vec2(-0.38, -0.22), -24.0), vec2(0.13, 0.32), 0.1));
        d = min(d, max(abs(Circle(p - vec2(-0.02, -0.02), 0.13)) - 0.035, p.y + 0.02));
        PaintOutlined(d, body, edge, 0.05);
        Paint(Circle(p - vec2(-0.12, 0.2), 0.07), edge * 0.7);
        return;
    } else if (kind == 2) {  // boxy body, short barrel, magazine through the grip
        d = min(Box(p - vec2(0.0, 0.16), vec2(0.6, 0.19), 0.05), Box(p - vec2(0.68, 0.2), vec2(0.12, 0.05), 0.02));
        d = min(d, Box(Rotate(p - vec2(-0.05, -0.32), -6.0), vec2(0.12, 0.4), 0.04));
        d = min(d, Box(p - vec2(-0.55, 0.22), vec2(0.22, 0.06), 0.03));
    } else {  // the pistol, longer and golden
        d = min(PistolShape(p * vec2(0.9, 1.0)), Box(p - vec2(0.55, 0.2), vec2(0.3, 0.12), 0.04));
        PaintOutlined(d, kGold, kGoldDark, 0.06);
        Paint(Box(p - vec2(0.2, 0.27), vec2(0.5, 0.03), 0.02), kGoldLight);
        return;
    }
    PaintOutlined(d, body, edge, 0.05);
}

// Faces: 0 fighting, 1 victory, 2 hurt, 3 neutral.
void Face(vec2 p, int kind) {
    PaintOutlined(Circle(p, 0.9), kSkin, vec3(0.85, 0.6, 0.45), 0.05);
    vec2 eye = vec2(0.32, 0.12);
    if (kind == 0) {
        Paint(Circle(vec2(abs(p.x), p.y) - eye, 0.1), kInk);
        Paint(Segment(vec2(abs(p.x), p.y), vec2(0.16, 0.38), vec2(0.5, 0.28), 0.055), kInk);
        Paint(Box(p - vec2(0.0, -0.4), vec2(0.28, 0.09), 0.08), kInk);
        Paint(Box(p - vec2(0.0, -0.4), vec2(0.2, 0.025), 0.02), vec3(1.0));
    } else if (kind == 1) {
        Paint(Arc(vec2(abs(p.x), p.y) - eye - vec2(0.0, -0.06), 0.13, 1.3, 0.045), kInk);
        Paint(max(Circle(p - vec2(0.0, -0.2), 0.4), p.y + 0.2), kInk);
        Paint(max(Circle(p - vec2(0.0, -0.48), 0.18), Circle(p - vec2(0.0, -0.2), 0.36)), vec3(0.95, 0.4, 0.45));
        Paint(Circle(vec2(abs(p.x), p.y) - vec2(0.58, -0.12), 0.12), vec3(1.0, 0.62, 0.6));
    } else if (kind == 2) {
        vec2 q = vec2(abs(p.x), p.y) - eye;
        Paint(min(Segment(q, vec2(-0.11, -0.11), vec2(0.11, 0.11), 0.045), Segment(q, vec2(-0.11, 0.11), vec2(0.11, -0.11), 0.045)), kInk);
        Paint(Box(p - vec2(0.0, -0.42), vec2(0.14, 0.18), 0.14), kInk);
        Paint(Segment(vec2(abs(p.x), p.y), vec2(0.14, 0.36), vec2(0.46, 0.42), 0.04), kInk);
    } else {
        Paint(Circle(vec2(abs(p.x), p.y) - eye, 0.1), kInk);
        Paint(Arc(vec2(p.x, -p.y) - vec2(0.0, 0.05), 0.36, 0.8, 0.045), kInk);
    }
}

// The game's icon: an office chair riding fast across a sky-blue tile, a gold star above.
void AppIcon(vec2 p) {
    vec3 sky = mix(vec3(0.3, 0.56, 0.98), vec3(0.5, 0.8, 1.0), p.y * 0.5 + 0.5);
    PaintOutlined(Box(p, vec2(0.92), 0.32), sky, vec3(0.16, 0.36, 0.78), 0.05);
    vec3 white = vec3(1.0);
    Paint(Segment(p, vec2(-0.78, -0.1), vec2(-0.5, -0.1), 0.04), white);
    Paint(Segment(p, vec2(-0.84, -0.3), vec2(-0.46, -0.3), 0.04), white);
    Paint(Segment(p, vec2(-0.74, -0.5), vec2(-0.5, -0.5), 0.04), white);
    vec3 chair = vec3(0.86, 0.2, 0.22);
    float back = Box(Rotate(p - vec2(-0.24, 0.2), 10.0), vec2(0.14, 0.3), 0.12);
    float seat = Box(p - vec2(0.06, -0.16), vec2(0.34, 0.08), 0.07);
    float post = Segment(p, vec2(0.06, -0.2), vec2(0.06, -0.5), 0.055);
    float base = Segment(p, vec2(-0.26, -0.56), vec2(0.38, -0.56), 0.05);
    float wheels = min(Circle(p - vec2(-0.26, -0.66), 0.075), Circle(p - vec2(0.38, -0.66), 0.075));
    float d = min(min(back, seat), min(min(post, base), wheels));
    PaintOutlined(d, chair, white, 0.05);
    PaintOutlined(Star(p - vec2(0.46, 0.46), 0.3, 0.13), kGold, kGoldDark, 0.05);
}

void main() {
    gCanvas = vec4(0.0);
    vec2 p = vP;
    if (uPicture == 1) Coin(p);
    else if (uPicture == 2) Key(p);
    else if (uPicture == 3) Chest(p);
    else if (uPicture == 4) StarPicture(p);
    else if (uPicture == 5) TapHand(p);
    else if (uPicture == 6) Alert(p);
    else if (uPicture >= 7 && uPicture <= 10) Weapon(p, uPicture - 7);
    else if (uPicture >= 11 && uPicture <= 14) Face(p, uPicture - 11);
    else if (uPicture == 15) AppIcon(p);
    else if (uPicture == 16) Paint(length(p) - 0.8, vec3(1.0));
    else gCanvas = vec4(1.0);
    outColor = gCanvas.a > 0.0 ? vec4(gCanvas.rgb / gCanvas.a, gCanvas.a) : vec4(1.0, 1.0, 1.0, 0.0);
}
)";

}  // namespace eng::shaders
