/*
 * Runs scenes built from a JSON fixture and compares the SDK calls they record with the expected
 * names, order and arguments. A test may edit the JSON first, then hands it to a SceneTestContext,
 * steps the scene so that the managers start, and reads the calls back. Where start-up calls would
 * get in the way, the recorder is cleared before the operation under test. App tokens are compared
 * by fingerprint, and the log and the analytics file are searched to show that no token appears in
 * them.
 */
#include <cstdlib>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "analytics/AdjustAppToken.h"
#include "analytics/AdjustManager.h"
#include "analytics/AnalyticsManager.h"
#include "flow/DataManager.h"
#include "flow/FlowTestSupport.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/ui/Button.h"

namespace bf {
namespace {

using namespace flowtest;
using nlohmann::json;

constexpr const char* kSceneToken = "h3v8n1c6p0sa";  // the fixture's AdjustAndroidAppToken

// Returns a reference into `doc`, so an assignment through it changes the scene that is dumped
// afterwards.
json& AnalyticsEntry(json& doc) { return ComponentEntry(Named(doc["objects"], "AnalyticsManager"), "AnalyticsManager"); }

// Takes the document by value: the caller's own copy stays as it was, and only the returned one
// has the extra manager.
json WithAdjustManager(json doc)
{
    doc["objects"].push_back({{"name", "AdjustManager"}, {"components", {{{"type", "AdjustManager"}}}}});
    return doc;
}

// Keeps the recorded order, so comparing the result with a list checks order as well as presence.
std::vector<std::string> CallNames(SceneTestContext& ctx)
{
    std::vector<std::string> names;
    for (const auto& c : ctx.Calls()) {
        names.push_back(c.sdk + "." + c.call);
    }
    return names;
}

size_t ObjectsNamed(Scene& scene, const std::string& name)
{
    size_t n = 0;
    for (const auto& o : scene.Objects()) {
        n += o->name == name ? 1 : 0;
    }
    return n;
}

TEST(FillZeros, PadsOnTheLeftUpToTheDigits)
{
    struct Case {
        int32_t number;
        int32_t digits;
        const char* text;
    };
    // The width counts characters, and the minus sign is one of them: -5 at 3 digits has two
    // characters and gets one zero in front, "0-5". Text that already fills the width, such as
    // -123, stays whole, and a width of zero or less adds nothing.
    const Case cases[] = {
        {7, 3, "007"},    {12, 3, "012"},   {1234, 3, "1234"}, {-5, 3, "0-5"}, {123, 3, "123"},
        {0, 3, "000"},    {0, 1, "0"},      {5, 0, "5"},       {5, -2, "5"},   {-123, 3, "-123"},
        {42, 6, "000042"}, {2147483647, 3, "2147483647"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnalyticsManager::FillZeros(c.number, c.digits), c.text) << c.number << ", " << c.digits;
    }
}

TEST(Analytics, StartUpStartsTheThreeServicesInOrder)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Step();
    EXPECT_EQ(CallNames(ctx),
              (std::vector<std::string>{"attribution.Start", "game-analytics.Initialize", "social.Init"}));
    const SdkCall start = ctx.Calls("attribution", "Start").at(0);
    EXPECT_EQ(start.args["environment"], "production");
    EXPECT_EQ(start.args["logLevel"], "info");
    EXPECT_EQ(start.args["allowSuppressLogLevel"], true);
    EXPECT_EQ(start.args["sendInBackground"], true);
    EXPECT_EQ(start.args["appTokenLength"], 12);
    EXPECT_EQ(start.args["appTokenFingerprint"], AttributionSdk::Fingerprint(kSceneToken));
    Object* adjust = ctx.GetScene().FindByPath("/Adjust");
    ASSERT_NE(adjust, nullptr);
    EXPECT_NE(adjust->GetComponent<AttributionSdk>(), nullptr);

    // The social SDK finishes initialising a frame later; its completion logs an app activation.
    ctx.Step();
    EXPECT_EQ(ctx.Calls("social", "ActivateApp").size(), 1u);
}

TEST(Analytics, EachSwitchStartsOnlyItsService)
{
    // The eight masks are every on/off combination of the three switches. Mask 5, for example,
    // turns on attribution and social but not game analytics.
    for (int mask = 0; mask < 8; ++mask) {
        const bool adjust = mask & 1, gameAnalytics = mask & 2, facebook = mask & 4;
        SCOPED_TRACE("adjust " + std::to_string(adjust) + " game-analytics " + std::to_string(gameAnalytics) +
                     " social " + std::to_string(facebook));
        json doc = LoadFixture();
        AnalyticsEntry(doc)["UseAdjust"] = adjust;
        AnalyticsEntry(doc)["UseGameAnalytics"] = gameAnalytics;
        AnalyticsEntry(doc)["UseFacebook"] = facebook;
        SceneTestContext ctx(doc.dump());
        // One step would be too few: the app activation is logged a frame after the social service
        // is asked to start.
        ctx.Step(3);
        EXPECT_EQ(ctx.Calls("attribution").size(), adjust ? 1u : 0u);
        EXPECT_EQ(ObjectsNamed(ctx.GetScene(), "Adjust"), adjust ? 1u : 0u);
        EXPECT_EQ(ctx.Calls("game-analytics", "Initialize").size(), gameAnalytics ? 1u : 0u);
        EXPECT_EQ(ctx.Calls("social", "Init").size(), facebook ? 1u : 0u);
        EXPECT_EQ(ctx.Calls("social", "ActivateApp").size(), facebook ? 1u : 0u);
    }
}

TEST(Analytics, LevelStartReportsToThePublisherThenToGameAnalytics)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Simulate(0.5f);
    const auto calls = ctx.Calls();
    // The size stands for "not found". The two ASSERT_LT checks below stop the test on it before
    // it could be used as an index.
    size_t publisher = calls.size(), progression = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].sdk == "publisher" && calls[i].call == "LevelStart") {
            publisher = i;
        }
        if (calls[i].sdk == "game-analytics" && calls[i].call == "ProgressionEvent") {
            progression = i;
        }
    }
    ASSERT_LT(publisher, calls.size());
    ASSERT_LT(progression, calls.size());
    EXPECT_LT(publisher, progression);
    // The score is the number of coins in hand, 10 at the start of a fresh run, and the same
    // number goes into the "Coins - 10" part.
    EXPECT_EQ(calls[publisher].args, json({{"level", 0}, {"attempt", 1}, {"score", 10}}));
    EXPECT_EQ(calls[progression].args, json({{"status", "start"}, {"parts", {"Level - 0", "Coins - 10"}}}));
}

TEST(Analytics, LevelOperationsReportTheValuesOfTheMoment)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Simulate(0.5f);
    AnalyticsManager& a = *AnalyticsManager::instance;
    // Differs from the 10 that start-up reported, so a 77 in the calls shows that the coins are
    // read when the operation runs.
    DataManager::coinInHand = 77;
    struct Case {
        // The four operations share one signature, so a single loop can call each of them through
        // this pointer.
        void (AnalyticsManager::*operation)(int32_t, int32_t);
        const char* publisherCall;
        const char* status;  // "" for no game-analytics event
    };
    const Case cases[] = {{&AnalyticsManager::LevelStart, "LevelStart", "start"},
                          {&AnalyticsManager::LevelComplete, "LevelComplete", "complete"},
                          {&AnalyticsManager::LevelFail, "LevelFail", "fail"},
                          {&AnalyticsManager::LevelRetry, "LevelRestart", ""}};
    for (const Case& c : cases) {
        // Cleared for each case, so that calls[0] is the first call of this operation and the
        // sizes below count nothing older.
        SdkRecorder::Clear();
        (a.*c.operation)(12, 3);
        const auto calls = ctx.Calls();
        ASSERT_GE(calls.size(), 1u) << c.publisherCall;
        EXPECT_EQ(calls[0].sdk, "publisher");
        EXPECT_EQ(calls[0].call, c.publisherCall);
        EXPECT_EQ(calls[0].args, json({{"level", 12}, {"attempt", 3}, {"score", 77}}));
        if (std::string(c.status).empty()) {
            EXPECT_EQ(calls.size(), 1u) << "a retry goes to the publisher only";
        } else {
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[1].sdk, "game-analytics");
            EXPECT_EQ(calls[1].args, json({{"status", c.status}, {"parts", {"Level - 12", "Coins - 77"}}}));
        }
    }
}

TEST(Analytics, ProgressionEventsWithWorldAndLevelParts)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Step();
    SdkRecorder::Clear();
    AnalyticsManager& a = *AnalyticsManager::instance;
    a.LogProgressionEvent(ProgressionStatus::Complete, 1, 12);
    a.LogProgressionEvent(ProgressionStatus::Fail, 1234, -5, 900);
    const auto calls = ctx.Calls("game-analytics", "ProgressionEvent");
    ASSERT_EQ(calls.size(), 2u);
    // The arguments are compared whole, so an event logged without a score must not carry a
    // "score" key at all. Numbers are padded as in FillZeros: 1 becomes "001", while 1234 keeps
    // its four digits.
    EXPECT_EQ(calls[0].args, json({{"status", "complete"}, {"parts", {"world001", "level012"}}}));
    EXPECT_EQ(calls[1].args, json({{"status", "fail"}, {"parts", {"world1234", "level0-5"}}, {"score", 900}}));
}

TEST(Analytics, AppActivationOnResumeOnlyOnceTheSocialServiceIsUp)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Step();  // the service is asked to start; it is not up yet
    // A resume before the service is up must log nothing by itself; the single activation seen
    // after the next step is the one from start-up.
    ctx.GetScene().SetApplicationPaused(true);
    ctx.GetScene().SetApplicationPaused(false);
    EXPECT_TRUE(ctx.Calls("social", "ActivateApp").empty());
    ctx.Step();
    ASSERT_EQ(ctx.Calls("social", "ActivateApp").size(), 1u);  // from the completion callback
    ctx.GetScene().SetApplicationPaused(true);
    EXPECT_EQ(ctx.Calls("social", "ActivateApp").size(), 1u) << "a pause logs nothing";
    ctx.GetScene().SetApplicationPaused(false);
    // The count runs on from above: one activation from the completion callback and one from this
    // resume.
    EXPECT_EQ(ctx.Calls("social", "ActivateApp").size(), 2u);
}

TEST(Analytics, ASecondManagerInTheSameSceneRemovesItself)
{
    json doc = LoadFixture();
    // A copy rather than a reference, since the push_back below may move the elements of the array
    // it came from.
    json copy = Named(doc["objects"], "AnalyticsManager");
    copy["name"] = "AnalyticsManager2";
    doc["objects"].push_back(copy);
    SceneTestContext ctx(doc.dump());
    ctx.Step(2);
    EXPECT_EQ(ctx.GetScene().FindByPath("/AnalyticsManager2"), nullptr);
    ASSERT_TRUE(AnalyticsManager::instance);
    EXPECT_EQ(AnalyticsManager::instance->GetObject().name, "AnalyticsManager");
    // One start each shows that the second manager went away without starting the services again.
    EXPECT_EQ(ctx.Calls("attribution", "Start").size(), 1u);
    EXPECT_EQ(ctx.Calls("game-analytics", "Initialize").size(), 1u);
}

TEST(AdjustManager, StartsAttributionWithTheBuiltInTokenAndSurvivesReloads)
{
    json doc = WithAdjustManager(LoadFixture());
    // With the scene's own starter off, the single start below can only be the AdjustManager's,
    // which ties the fingerprint to the built-in token.
    AnalyticsEntry(doc)["UseAdjust"] = false;
    SceneTestContext ctx(doc.dump());
    ctx.Step();
    auto starts = ctx.Calls("attribution", "Start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args["appTokenFingerprint"], AttributionSdk::Fingerprint(kBuiltInAdjustAppToken));
    EXPECT_EQ(starts[0].args["environment"], "production");
    EXPECT_EQ(ObjectsNamed(ctx.GetScene(), "Adjust"), 1u);
    // Kept across the reloads, to show that the same manager remains the instance and is not
    // replaced by an equal one.
    const Ref<AdjustManager> first = AdjustManager::Instance;
    ASSERT_TRUE(first);

    // The second reload is what tells the cases apart: after one, there are two managers whether
    // or not copies pile up; after two, piling up would give three.
    for (int reload = 1; reload <= 2; ++reload) {
        ASSERT_TRUE(Button::Invoke(ctx.GetScene(), "GameManager.RestartGame"));
        ctx.Step(3);
        EXPECT_EQ(AdjustManager::Instance, first);
        // The first one and the reloaded scene's own copy; copies do not pile up.
        EXPECT_EQ(ObjectsNamed(ctx.GetScene(), "AdjustManager"), 2u) << "reload " << reload;
    }
}

TEST(AdjustManager, WithTheSceneTokenToo)
{
    SceneTestContext ctx(WithAdjustManager(LoadFixture()).dump());
    ctx.Step();
    const auto starts = ctx.Calls("attribution", "Start");
    ASSERT_EQ(starts.size(), 2u) << "both starters run when the scene carries both";
    // A set, because the order of the two starts is not part of the test. With exactly two starts
    // asserted above, equality means that each token was used once.
    std::set<std::string> fingerprints;
    for (const auto& s : starts) {
        fingerprints.insert(s.args["appTokenFingerprint"].get<std::string>());
    }
    EXPECT_EQ(fingerprints, (std::set<std::string>{AttributionSdk::Fingerprint(kSceneToken),
                                                   AttributionSdk::Fingerprint(kBuiltInAdjustAppToken)}));
    EXPECT_EQ(ObjectsNamed(ctx.GetScene(), "Adjust"), 2u);
}

TEST(AdjustManager, TheRunMayOverrideTheBuiltInTokenThroughTheEnvironment)
{
    struct Case {
        const char* value;
        const char* used;  // nullptr: the built-in one
        bool warned;
    };
    // The accepted value has twelve lower-case letters and digits. "UPPERCASE123" has the right
    // length but the wrong case, and "thirteenchars" is one character too long.
    const Case cases[] = {{"zz99yy88xx77", "zz99yy88xx77", false},
                          {"SHORT", nullptr, true},
                          {"UPPERCASE123", nullptr, true},
                          {"thirteenchars", nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ::setenv(kAdjustAppTokenSetting, c.value, 1);
        // The variable must be set before the first step, in which attribution starts, and is
        // removed right after it so that later tests do not see it.
        SceneTestContext ctx(WithAdjustManager(LoadFixture()).dump());
        ctx.Step();
        ::unsetenv(kAdjustAppTokenSetting);
        const std::string expected = AttributionSdk::Fingerprint(c.used ? c.used : kBuiltInAdjustAppToken);
        // The scene's own token starts attribution here too, so the expected fingerprint is looked
        // for among all the starts.
        bool usedIt = false;
        for (const auto& s : ctx.Calls("attribution", "Start")) {
            usedIt = usedIt || s.args["appTokenFingerprint"] == expected;
        }
        EXPECT_TRUE(usedIt);
        // The warning is recognised by the setting's name. The loop below makes sure that it does
        // not quote the value as well.
        EXPECT_EQ(ctx.CountLog(kAdjustAppTokenSetting), c.warned ? 1u : 0u);
        for (const auto& line : ctx.LogLines()) {
            EXPECT_EQ(line.find(c.value), std::string::npos) << "the refused value was logged: " << line;
        }
    }
}

TEST(Analytics, AFreshRunRecordsOneLevelStartAndNoTokenInClear)
{
    TempDataDir dir;
    {
        // The context lives in its own block, so it is gone before the file it wrote is read back.
        SceneTestContext ctx(WithAdjustManager(LoadFixture()).dump(),
                             With().Dt(0.0166667f).Data(dir.Path()));
        // Sixty steps at this interval are about one second of play.
        ctx.Step(60);
        EXPECT_EQ(ctx.Stored("level"), 0);
        EXPECT_EQ(ctx.Stored("ArmyLevel"), 0);
        EXPECT_EQ(ctx.Stored("CoinInHand"), 10);
        for (const auto& line : ctx.LogLines()) {
            EXPECT_EQ(line.find(kSceneToken), std::string::npos) << line;
            EXPECT_EQ(line.find(kBuiltInAdjustAppToken), std::string::npos) << line;
        }
    }
    std::ifstream in(dir.Path() + "/analytics.jsonl");
    // Without this, a missing file would let the token search pass over nothing.
    ASSERT_TRUE(in);
    std::string line;
    int levelStarts = 0;
    while (std::getline(in, line)) {
        EXPECT_EQ(line.find(kSceneToken), std::string::npos) << line;
        EXPECT_EQ(line.find(kBuiltInAdjustAppToken), std::string::npos) << line;
        // Each line is one JSON object. The call's arguments lie beside "sdk" and "call" here, not
        // under an `args` member as in the recorder.
        const json record = json::parse(line);
        if (record["sdk"] == "publisher" && record["call"] == "LevelStart") {
            ++levelStarts;
            EXPECT_EQ(record["level"], 0);
            EXPECT_EQ(record["attempt"], 1);
            EXPECT_EQ(record["score"], 10);
        }
    }
    // Checked after the loop, so that a missing level start fails as well as a repeated one.
    EXPECT_EQ(levelStarts, 1);
}

}  // namespace
}  // namespace bf
