/*
 * Tests the battle camera's framing in three ways: the fit itself, the bounds on its authored
 * values, and its effect in a played level. The first test calls Fit directly and projects the
 * points back to pixels to judge the result. The second adds framing components to the fixture
 * document and reads the reported faults. The third lets the autoplay bot play until the enemies
 * start moving, then compares the battle camera's rotation with the expected angles.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <functional>

#include <gtest/gtest.h>

#include "bot/Autoplay.h"
#include "flow/FlowTestSupport.h"
#include "flow/FramingCamera.h"
#include "platform/core/Transform.h"
#include "platform/render/Projection.h"

namespace bf {
namespace {

constexpr float kFieldOfView = 60.0f;
const glm::vec2 kScreen(540.0f, 960.0f);
constexpr float kPixelSlack = 0.5f;

// Margins are fractions of the screen, so a left margin of 0.06 is 32.4 of the 540 pixels.
// minDistance is in world units.
struct FitCase {
    std::string name;
    std::vector<glm::vec3> points;
    glm::vec3 euler;  // degrees
    FramingMargins margins;
    float minDistance;
};

// The fitted camera shows every point inside the margins, and stands as close as it can: some point
// touches a margin, unless the minimum distance held it back.
TEST(FramingCameraFit, EveryPointInsideTheMarginsAndTheFitIsTight)
{
    const FramingMargins hud{0.06f, 0.06f, 0.05f, 0.16f};
    const std::vector<FitCase> cases = {
        {"bridge along z", {{0, 0, -10}, {0, 0, 10}, {0, 2, -10}, {0, 2, 10}}, {55, 0, 0}, hud, 1.0f},
        {"wide clash", {{-6, 0, 0}, {6, 0, 0}, {0, 2, 1}}, {55, 0, 0}, hud, 1.0f},
        {"diagonal bridge, turned view", {{-3, 0, -10}, {3, 0, 10}, {0, 1, 0}}, {50, 15, 0}, hud, 1.0f},
        {"no margins", {{-2, 0, -2}, {2, 0, 2}, {2, 0, -2}}, {70, 0, 0}, {}, 1.0f},
        {"lopsided margins", {{-5, 0, -5}, {5, 0, 5}}, {45, -30, 0}, {0.2f, 0.0f, 0.3f, 0.05f}, 1.0f},
        {"one unit left: held back", {{1, 0, 1}, {1, 2, 1}}, {55, 0, 0}, hud, 14.0f},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::quat rotation = EulerDegrees(c.euler);
        const glm::vec3 at = FramingCamera::Fit(c.points, rotation, kFieldOfView, kScreen.x / kScreen.y, c.margins,
                                                c.minDistance);
        CameraParams camera;
        camera.position = at;
        camera.rotation = rotation;
        camera.fieldOfViewDegrees = kFieldOfView;
        float slackest = 1e9f;  // the smallest distance of any point to its nearest margin, in pixels
        const float left = c.margins.left * kScreen.x, right = (1.0f - c.margins.right) * kScreen.x;
        const float bottom = c.margins.bottom * kScreen.y, top = (1.0f - c.margins.top) * kScreen.y;
        for (const glm::vec3& p : c.points) {
            const glm::vec3 s = WorldToScreenPoint(camera, kScreen, p);
            ASSERT_GT(s.z, 0.0f);
            EXPECT_GE(s.x, left - kPixelSlack);
            EXPECT_LE(s.x, right + kPixelSlack);
            EXPECT_GE(s.y, bottom - kPixelSlack);
            EXPECT_LE(s.y, top + kPixelSlack);
            slackest = std::min({slackest, s.x - left, right - s.x, s.y - bottom, top - s.y});
        }
        // The minimum distance is measured to the average of the points, along the view direction
        // and not in a straight line. The two points of the held-back case average to (1, 1, 1),
        // which must be at least 14 deep.
        glm::vec3 middle(0.0f);
        for (const glm::vec3& p : c.points) {
            middle += p;
        }
        middle /= float(c.points.size());
        const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
        const float depth = glm::dot(middle - at, forward);
        EXPECT_GE(depth, c.minDistance - 1e-3f);
        // Only a camera farther off than the minimum was placed by the margins, so only then must
        // some point come within a pixel of one.
        if (depth > c.minDistance + 1e-2f) {
            EXPECT_LT(slackest, 1.0f) << "a looser fit than needed";
        }
    }
}

using nlohmann::json;

// The framing's authored numbers are bounded where the scene file is checked, each at its path.
TEST(FramingCameraContent, ValuesOutsideTheirBoundsAreRefusedWithTheirPath)
{
    struct Case {
        const char* what;
        std::function<void(json& camera, json& level)> spoil;
        const char* expected;  // a part of one reported line
    };
    const Case cases[] = {
        {"a camera looking up", [](json& c, json&) { c["pitchDegrees"] = -20; },
         "/pitchDegrees: FramingCamera: pitchDegrees must be from"},
        {"margins that leave no screen", [](json& c, json&) { c["topMargin"] = 0.6; },
         "/topMargin: FramingCamera: topMargin must be from"},
        {"a camera inside the fight", [](json& c, json&) { c["minDistance"] = 0; },
         "/minDistance: FramingCamera: minDistance must be from"},
        {"a spring that never settles", [](json& c, json&) { c["settleSeconds"] = 1e5; },
         "/settleSeconds: FramingCamera: settleSeconds must be from"},
        {"a level turning its view around", [](json&, json& l) { l["yawDegrees"] = 180; },
         "/yawDegrees: FramingOverride: yawDegrees must be from"},
        {"a level pulling the view to nothing", [](json&, json& l) { l["distanceScale"] = 0; },
         "/distanceScale: FramingOverride: distanceScale must be from"},
    };
    // Both components are added with nothing but a type, so their values are the defaults until
    // spoil changes one.
    auto build = [](const std::function<void(json&, json&)>& spoil) {
        json doc = flowtest::LoadFixture();
        json* camera = nullptr;
        for (json& group : doc["objects"]) {
            if (!group.contains("objects")) {
                continue;
            }
            for (json& o : group["objects"]) {
                if (o["name"] == "BattleCam") {
                    o["components"].push_back({{"type", "FramingCamera"}});
                    // Taken after the push_back, which may move the array's elements. The later
                    // push_back goes to a level's own array and leaves this pointer valid.
                    camera = &o["components"].back();
                }
            }
        }
        doc["levels"][0]["components"].push_back({{"type", "FramingOverride"}});
        json& level = doc["levels"][0]["components"].back();
        if (camera && spoil) {
            spoil(*camera, level);
        }
        return std::pair{doc, camera != nullptr};
    };
    // A null function skips the spoiling. With the defaults passing, a fault found below comes
    // from the case's one edit.
    const auto [clean, hasCamera] = build(nullptr);
    ASSERT_TRUE(hasCamera) << "the fixture has a BattleCam";
    ASSERT_TRUE(fixture::Faults(clean).empty()) << "the defaults pass";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto faults = fixture::Faults(build(c.spoil).first);
        bool found = false;
        for (const std::string& f : faults) {
            // Searched for anywhere in the line, because the expected text starts at the field and
            // leaves out the path before it.
            found = found || f.find(c.expected) != std::string::npos;
        }
        EXPECT_TRUE(found) << c.expected;
    }
}

// A level's override turns its battle view, and a level without one keeps the camera's own angle.
TEST(FramingCameraContent, ALevelsOverrideTurnsItsBattleView)
{
    struct Case {
        int32_t level;
        float yawDegrees;  // the camera's 0 plus the level's override
    };
    for (const Case& c : {Case{0, 0.0f}, Case{4, 16.7f}, Case{7, -16.7f}}) {
        SCOPED_TRACE("level index " + std::to_string(c.level));
        SceneTestContext ctx(std::string(BF_CONTENT_DIR) + "/scene.json", flowtest::With().Level(c.level));
        AutoplayOptions options;
        options.levelsToWin = 1;
        Autoplay bot(options);
        GameManager& m = ctx.Manager();
        Scene& scene = ctx.GetScene();
        // The cap of 3600 frames ends the loop if the battle never begins, and the assert after it
        // reports that.
        for (int i = 0; i < 60 * 60 && !m.isEnemyStartedMoving; ++i) {
            bot.BeforeFrame(scene);
            ctx.Step();
            bot.AfterFrame(scene);
        }
        ASSERT_TRUE(m.isEnemyStartedMoving);
        ctx.Step();
        const auto* framing = m.battleCam->GetComponent<FramingCamera>();
        ASSERT_NE(framing, nullptr);
        const glm::quat expected = EulerDegrees(glm::vec3(framing->pitchDegrees, c.yawDegrees, 0.0f));
        // A quaternion and its negative are the same rotation, hence the absolute value. The dot
        // product is the cosine of half the angle between the two, so 0.9999 allows about 1.6
        // degrees, while a missing 16.7 degree override would give about 0.989 and fail.
        EXPECT_GT(std::abs(glm::dot(m.battleCam->transform.GetRotation(), expected)), 0.9999f);
    }
}

}  // namespace
}  // namespace bf
