// Draws the web app's icon, as the game draws everything, from shapes in code: two low-poly islands
// in the water, the player's below and the enemy's above, joined by a wooden bridge with a few soldiers
// of each side. Written as PNG with stb_image_write at each size asked for.
//
//   bf_make_icon OUT_DIR SIZE...      writes OUT_DIR/icon-SIZE.png
//
// The icon is declared "maskable", so a launcher may crop it to any shape that keeps the central
// circle of 80% of its width; the tool refuses to write an icon whose drawing reaches outside it.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Vec2 {
    double x, y;
};
Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double Length(Vec2 a) { return std::sqrt(Dot(a, a)); }

struct Color {
    double r, g, b;
};
Color Hex(unsigned rgb) { return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0}; }
Color Mix(Color a, Color b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Color Shade(Color c, double factor) { return {c.r * factor, c.g * factor, c.b * factor}; }

// The game's own colours (content/scene.json).
const Color kWaterDeep = Hex(0x1f80cc);
const Color kWaterLight = Hex(0x5cb3f2);
const Color kPlayerGrass = Hex(0x7cc95a);
const Color kEnemyGrass = Hex(0xb5c95a);
const Color kSand = Hex(0xecd9a8);
const Color kBridgeDeck = Hex(0xc89456);
const Color kBridgeWall = Hex(0x8a5a30);
const Color kBridgePost = Hex(0x6e4524);
const Color kSoldierBlue = Hex(0x2f6fe4);
const Color kEnemyRed = Hex(0xd83b34);
const Color kSkin = Hex(0xf2c8a0);

constexpr double kSafeRadius = 0.40; // of the icon's width, around its centre
constexpr int kSamplesPerAxis = 4;   // supersampling: 16 samples a pixel

// A shape answers, for a point in icon units (0..1, y down), whether it covers it and in what colour.
struct Shape {
    virtual ~Shape() = default;
    virtual bool Covers(Vec2 p, Color& color) const = 0;
};

bool InsidePolygon(const std::vector<Vec2>& poly, Vec2 p)
{
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// A low-poly island: an irregular polygon of sand with its darker side showing below it, and a grass
// top inset from the shore whose facets (fans from the centre) catch the light differently.
struct Island : Shape {
    Vec2 center;
    std::vector<Vec2> shore, grass;
    Color grassColor;
    double sideDepth;

    Island(Vec2 c, double radius, Color grassColour, unsigned seed) : center(c), grassColor(grassColour)
    {
        sideDepth = radius * 0.22;
        const int corners = 9;
        for (int i = 0; i < corners; ++i) {
            // A fixed little hash in place of a random generator keeps the icon the same on every build.
            seed = seed * 1103515245u + 12345u;
            const double wobble = 0.86 + 0.14 * double((seed >> 16) % 1000) / 999.0;
            const double angle = (i + 0.5) * 2 * std::numbers::pi / corners;
            const Vec2 offset{std::cos(angle) * radius * wobble, std::sin(angle) * radius * 0.78 * wobble};
            shore.push_back(c + offset);
            grass.push_back(c + offset * 0.8 + Vec2{0, -radius * 0.03});
        }
    }

    bool Covers(Vec2 p, Color& color) const override
    {
        if (InsidePolygon(grass, p)) {
            const Vec2 d = p - center;
            const double angle = std::atan2(d.y, d.x);
            const int facet = int(std::floor((angle + std::numbers::pi) / (2 * std::numbers::pi) * grass.size() * 2));
            const double light = 0.93 + 0.05 * std::cos(angle + 2.2) + (facet % 2 ? 0.03 : 0.0);
            color = Shade(grassColor, light);
            return true;
        }
        if (InsidePolygon(shore, p)) {
            color = kSand;
            return true;
        }
        // The side below the shore: the shore polygon swept downwards.
        for (double step = 0.25; step <= 1.0; step += 0.25)
            if (InsidePolygon(shore, p - Vec2{0, sideDepth * step})) {
                color = Shade(kSand, 0.80 - 0.08 * step);
                return true;
            }
        return false;
    }
};

// A plank bridge along a polyline: dark side walls, a deck crossed by plank seams, posts on its edges.
struct Bridge : Shape {
    std::vector<Vec2> path;
    std::vector<double> along; // distance from the start at each path point
    double halfWidth;

    Bridge(std::vector<Vec2> points, double width) : path(std::move(points)), halfWidth(width / 2)
    {
        along.push_back(0);
        for (size_t i = 1; i < path.size(); ++i)
            along.push_back(along.back() + Length(path[i] - path[i - 1]));
    }

    bool Covers(Vec2 p, Color& color) const override
    {
        double best = 1e9, bestAlong = 0;
        for (size_t i = 1; i < path.size(); ++i) {
            const Vec2 a = path[i - 1], ab = path[i] - a;
            double t = Dot(p - a, ab) / Dot(ab, ab);
            // Square ends: past the first and last points the bridge stops, rather than rounding off.
            if ((i == 1 && t < 0) || (i == path.size() - 1 && t > 1))
                continue;
            t = std::clamp(t, 0.0, 1.0);
            const double d = Length(p - (a + ab * t));
            if (d < best) {
                best = d;
                bestAlong = along[i - 1] + t * Length(ab);
            }
        }
        const double wall = halfWidth * 0.28, postSpacing = halfWidth * 1.6;
        const double postPhase = std::fmod(bestAlong + postSpacing / 2, postSpacing);
        if (best <= halfWidth + wall && best > halfWidth - wall * 0.3 && std::abs(postPhase - postSpacing / 2) < wall) {
            color = kBridgePost;
            return true;
        }
        if (best <= halfWidth) {
            const double plank = std::fmod(bestAlong, halfWidth * 0.55) / (halfWidth * 0.55);
            color = plank < 0.14 ? Shade(kBridgeDeck, 0.82) : Shade(kBridgeDeck, 0.97 + 0.03 * (best / halfWidth));
            return true;
        }
        if (best <= halfWidth + wall * 0.6) {
            color = kBridgeWall;
            return true;
        }
        return false;
    }
};

// A soldier seen from above and in front: a coloured body with a darker rim and a skin-coloured head.
struct Soldier : Shape {
    Vec2 at;
    Color body;
    double radius;

    Soldier(Vec2 position, Color colour, double size) : at(position), body(colour), radius(size) {}

    bool Covers(Vec2 p, Color& color) const override
    {
        const Vec2 head = at + Vec2{0, -radius * 1.05};
        if (Length(p - head) <= radius * 0.62) {
            color = kSkin;
            return true;
        }
        const double d = Length(Vec2{(p.x - at.x), (p.y - at.y) * 1.15});
        if (d <= radius) {
            color = d > radius * 0.75 ? Shade(body, 0.7) : body;
            return true;
        }
        return false;
    }
};

// A low-poly tree from above: a round crown, lit from the upper left, over its shadow.
struct Tree : Shape {
    Vec2 at;
    double radius;

    Tree(Vec2 position, double size) : at(position), radius(size) {}

    bool Covers(Vec2 p, Color& color) const override
    {
        const Color leaves = Hex(0x4f9e3c);
        const Vec2 d = p - at;
        if (Length(d) <= radius) {
            color = Shade(leaves, (d.x + d.y) < -radius * 0.35 ? 1.18 : 1.0);
            return true;
        }
        if (Length(d - Vec2{radius * 0.35, radius * 0.45}) <= radius) {
            color = Shade(leaves, 0.62);
            return true;
        }
        return false;
    }
};

Color Water(Vec2 p)
{
    // Lighter towards the top, as the game's water is under its sky, with a faint ring around the
    // player's island like the one the game's towers show.
    Color c = Mix(kWaterLight, kWaterDeep, std::clamp(p.y * 1.1, 0.0, 1.0));
    const double ring = std::abs(Length(p - Vec2{0.40, 0.66}) - 0.285);
    if (ring < 0.006)
        c = Mix(c, Hex(0xffffff), 0.18);
    return c;
}

struct Scene {
    std::vector<const Shape*> shapes; // painted in order, later ones on top
    Vec2 focus{0.5, 0.5};             // the drawing's point that lands at the icon's centre
    double zoom = 1;

    // The colour at p (icon units), and whether anything but water covers it.
    Color Sample(Vec2 icon, bool& drawn) const
    {
        const Vec2 p = focus + (icon - Vec2{0.5, 0.5}) * (1 / zoom);
        Color color{};
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
            if ((*it)->Covers(p, color)) {
                drawn = true;
                return color;
            }
        drawn = false;
        return Water(p);
    }
};

bool WriteIcon(const Scene& scene, int size, const std::string& path)
{
    std::vector<unsigned char> pixels(size_t(size) * size * 3);
    const Vec2 middle{0.5, 0.5};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Color sum{0, 0, 0};
            for (int sy = 0; sy < kSamplesPerAxis; ++sy)
                for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
                    const Vec2 p{(x + (sx + 0.5) / kSamplesPerAxis) / size, (y + (sy + 0.5) / kSamplesPerAxis) / size};
                    bool drawn = false;
                    const Color c = scene.Sample(p, drawn);
                    if (drawn && Length(p - middle) > kSafeRadius) {
                        std::fprintf(stderr, "bf_make_icon: the drawing reaches outside the maskable safe zone at (%.3f, %.3f)\n",
                                     p.x, p.y);
                        return false;
                    }
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            const double n = kSamplesPerAxis * kSamplesPerAxis;
            unsigned char* out = &pixels[(size_t(y) * size + x) * 3];
            out[0] = static_cast<unsigned char>(std::lround(std::clamp(sum.r / n, 0.0, 1.0) * 255));
            out[1] = static_cast<unsigned char>(std::lround(std::clamp(sum.g / n, 0.0, 1.0) * 255));
            out[2] = static_cast<unsigned char>(std::lround(std::clamp(sum.b / n, 0.0, 1.0) * 255));
        }
    if (!stbi_write_png(path.c_str(), size, size, 3, pixels.data(), size * 3)) {
        std::fprintf(stderr, "bf_make_icon: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bf_make_icon OUT_DIR SIZE...\n");
        return 2;
    }
    const Island enemyIsland({0.585, 0.305}, 0.125, kEnemyGrass, 5);
    const Island playerIsland({0.40, 0.655}, 0.155, kPlayerGrass, 4);
    const Bridge bridge({{0.445, 0.585}, {0.475, 0.515}, {0.525, 0.445}, {0.555, 0.375}}, 0.066);
    const Soldier soldiers[] = {
        {{0.468, 0.545}, kSoldierBlue, 0.017}, {{0.490, 0.505}, kSoldierBlue, 0.017},
        {{0.428, 0.622}, kSoldierBlue, 0.017}, {{0.392, 0.650}, kSoldierBlue, 0.017},
        {{0.446, 0.668}, kSoldierBlue, 0.017}, {{0.542, 0.410}, kEnemyRed, 0.017},
        {{0.560, 0.318}, kEnemyRed, 0.017},    {{0.603, 0.336}, kEnemyRed, 0.017},
    };
    const Tree trees[] = {{{0.338, 0.690}, 0.028}, {{0.372, 0.722}, 0.02}, {{0.628, 0.268}, 0.024}};
    Scene scene;
    scene.focus = {0.48, 0.505};
    scene.zoom = 1.22;
    scene.shapes = {&enemyIsland, &playerIsland, &bridge};
    for (const Soldier& s : soldiers)
        scene.shapes.push_back(&s);
    for (const Tree& t : trees)
        scene.shapes.push_back(&t);

    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 16 || size > 2048) {
            std::fprintf(stderr, "bf_make_icon: size %s: expected a whole number of pixels from 16 to 2048\n", argv[i]);
            return 2;
        }
        if (!WriteIcon(scene, int(size), std::string(argv[1]) + "/icon-" + argv[i] + ".png"))
            return 1;
    }
    return 0;
}
