/*
 * Tests the core helpers that need no Engine: random numbers, angle and colour maths, events and
 * callbacks, the log, and the run report. Random and Log are reached through static calls and keep
 * their state between them, so a test sets the seed it needs and undoes its changes to the log.
 * Events and reports are local objects, checked through the calls they make or the exact JSON text
 * they produce.
 */
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include <gtest/gtest.h>
#include <string>

using namespace td;

TEST(RandomTest, RangesFollowTheirBoundsAndSeedsRepeat) {
    // A fixed seed makes the 2000 draws the same in each run, so sawMin cannot fail by chance.
    Random::InitState(42);
    bool sawMin = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6) << "integer ranges exclude the top";
        sawMin |= v == 3;
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        ASSERT_LE(Random::InsideUnitCircle().SqrLength(), 1.0f);
    }
    EXPECT_TRUE(sawMin);
    // An empty range returns its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::InitState(7);
    int a = Random::Range(0, 1000000);
    Random::InitState(7);
    EXPECT_EQ(Random::Range(0, 1000000), a);
}

TEST(MathTest, AnglesColoursAndDamping) {
    // The delta is the shortest signed turn from a to b in degrees: 350 to 10 is -340, plus 360
    // gives 20. A half turn comes out as +180, not -180.
    struct {
        float a, b, delta;
    } cases[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {-170, 170, -20}, {720, 45, 45}};
    for (auto& c : cases)
        EXPECT_NEAR(math::DeltaAngle(c.a, c.b), c.delta, 1e-3) << c.a << "->" << c.b;
    // The result is not wrapped: 350 plus half of the 20 degree turn is 360, not 0.
    EXPECT_NEAR(math::LerpAngle(350, 10, 0.5f), 360, 1e-3);
    EXPECT_FLOAT_EQ(math::InverseLerp(2, 4, 3), 0.5f);
    // Equal ends give 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(math::InverseLerp(2, 2, 3), 0.0f);

    // The three channels differ, so the hue is defined; a grey would not test it.
    Color c = Color::Hex(0x3366CC);
    float h, s, v;
    RGBToHSV(c, h, s, v);
    Color back = HSVToRGB(h, s, v);
    EXPECT_NEAR(back.r, c.r, 1e-4);
    EXPECT_NEAR(back.g, c.g, 1e-4);
    EXPECT_NEAR(back.b, c.b, 1e-4);

    // The velocity is carried from call to call by reference, so it has to live outside the loop
    // and start at 0.
    float vel = 0, x = 0;
    for (int i = 0; i < 200; ++i)
        x = math::SmoothDamp(x, 10, vel, 0.3f, 1.0f / 60);
    EXPECT_NEAR(x, 10, 1e-2);
    EXPECT_LE(x, 10.0f) << "never overshoots";
}

TEST(EventTest, ListenersAccumulateAndRemovalDuringInvokeIsSafe) {
    Event<int> ev;
    int sum = 0;
    // Declared ahead of both listeners because the first one captures it by reference, before the
    // second has an id.
    ListenerId second = 0;
    ev.Add([&](int v) {
        sum += v;
        ev.Remove(second);
    });
    second = ev.Add([&](int v) { sum += 100 * v; });
    ev.Invoke(1);
    EXPECT_EQ(sum, 1) << "a listener removed before its turn is not called";
    // The first listener now removes an id that is already gone, which must do nothing.
    ev.Invoke(1);
    EXPECT_EQ(sum, 2);
    Callback<int> cb;
    int which = 0;
    cb.Set([&](int) { which = 1; });
    cb.Set([&](int) { which = 2; });
    cb.Invoke(0);
    EXPECT_EQ(which, 2) << "a single-slot callback replaces its listener";
}

TEST(LogTest, NotificationFiresEvenWhenConsoleIsOff) {
    std::string seen;
    auto id = Log::LogMessageReceived().Add([&](LogLevel, std::string_view m) { seen = std::string(m); });
    Log::SetEnabled(false);
    Log::Warning("quiet please");
    Log::SetEnabled(true);
    // The listener writes to a local string, so it has to be removed before the test returns.
    Log::LogMessageReceived().Remove(id);
    EXPECT_EQ(seen, "quiet please");
}

TEST(LogTest, PrintableEscapesWhatWouldChangeTheTerminalAndKeepsEverythingElse) {
    struct Case {
        std::string in, out;
    };
    // Code points that could disturb the terminal become a backslash, u and four hex digits; bytes
    // that are not valid UTF-8 become a backslash, x and two digits, one by one. Quotes and
    // accented letters pass unchanged. The explicit length of 22 keeps the text after the embedded
    // zero, where a plain literal would end.
    const Case cases[] = {
        {"plain \"key\" 100%", "plain \"key\" 100%"},
        {std::string("bad\0key: field \"Speed\"", 22), "bad\\u0000key: field \"Speed\""},
        {"line\nnext\ttab\x1b[2J", "line\\u000anext\\u0009tab\\u001b[2J"},
        {"r\xE2\x80\xAEtl \xE2\x81\xA6iso\xE2\x81\xA9 \xE2\x80\xA8", "r\\u202etl \\u2066iso\\u2069 \\u2028"},
        {"\xC2\x85 \x7f", "\\u0085 \\u007f"},
        {"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
        {"\xFF cut \xE2\x80 \xC0\xAF \xED\xA0\x80", "\\xff cut \\xe2\\x80 \\xc0\\xaf \\xed\\xa0\\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Log::Printable(c.in), c.out) << c.out;
}

// The run summary: fields in first-set order, providers filled in at write time.
TEST(RunReportTest, FieldsKeepTheirOrderAndProvidersRunAtWriteTime) {
    td::RunReport r;
    r.SetInt("frames", 10);
    r.SetNumber("sim_seconds", 0.5);
    r.AddInt("coins", 3);
    // Adds to the stored 3 and keeps the field's place, giving 7.
    r.AddInt("coins", 4);
    int calls = 0;
    const int id = r.AddProvider([&](td::RunReport& rep) { rep.SetInt("late", ++calls); });
    EXPECT_EQ(r.ToJson(), "{\"frames\": 10, \"sim_seconds\": 0.5000, \"coins\": 7, \"late\": 1}\n");
    // The field that the provider wrote stays in the report with its last value, so "late" is
    // still 1 below although nothing computes it any more.
    r.RemoveProvider(id);
    r.SetInt("frames", 11);
    EXPECT_EQ(r.ToJson(), "{\"frames\": 11, \"sim_seconds\": 0.5000, \"coins\": 7, \"late\": 1}\n");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.Get("coins"), 7.0);
    EXPECT_FALSE(r.Get("missing").has_value());
}

TEST(RunReportTest, ListsOfTextsAreEscapedJsonArrays) {
    td::RunReport r;
    r.SetStrings("open_popups", {});
    r.SetInt("frames", 2);
    EXPECT_EQ(r.ToJson(), "{\"open_popups\": [], \"frames\": 2}\n");
    // Setting a list again replaces it in place, ahead of frames. Quotes and backslashes gain a
    // backslash, while the newline is written as a four-digit escape.
    r.SetStrings("open_popups", {"market:roads", "say \"hi\"\\", "a\nb"});
    EXPECT_EQ(
        r.ToJson(),
        "{\"open_popups\": [\"market:roads\", \"say \\\"hi\\\"\\\\\", \"a\\u000ab\"], \"frames\": 2}\n");
}
