// The GTF, CVT and OVT formulas against the gtf and cvt tools (a recorded sweep in
// data/formula_expectations.txt, see gen_formula_expectations.py) and against worked examples.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edid/timings.h"

namespace {

// Horizontal and vertical values are positions counted from the start of the active area, not
// widths: end of active, sync start, sync end, total. Two modes are equal only if the clock, all
// eight positions and both polarities agree.
struct Modeline {
    unsigned clockKhz, hd, hss, hse, ht, vd, vss, vse, vt;
    bool hPositive, vPositive;
    bool operator==(const Modeline&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Modeline& m) {
    return os << m.clockKhz << " kHz " << m.hd << ' ' << m.hss << ' ' << m.hse << ' ' << m.ht
              << "  " << m.vd << ' ' << m.vss << ' ' << m.vse << ' ' << m.vt << ' '
              << (m.hPositive ? "+h" : "-h") << (m.vPositive ? "+v" : "-v");
}

// Turns widths into positions by a running sum, so the order of the assignments matters. For 1920
// active with front porch 128, sync 200 and back porch 328 it gives 1920, 2048, 2248, 2576.
Modeline toModeline(const timings& t) {
    Modeline m{};
    m.clockKhz = t.pixel_clock_khz;
    m.hd = t.h_active;
    m.hss = m.hd + t.h_front_porch;
    m.hse = m.hss + t.h_sync_width;
    m.ht = m.hse + t.h_back_porch;
    m.vd = t.v_active;
    m.vss = m.vd + t.v_front_porch;
    m.vse = m.vss + t.v_sync_width;
    m.vt = m.vse + t.v_back_porch;
    m.hPositive = t.h_sync_positive;
    m.vPositive = t.v_sync_positive;
    return m;
}

// Takes exactly eleven fields and leaves the stream at the next one, so it can be called twice on
// a line. Fields missing from a short line stay zero, and the comparison then fails.
Modeline readModeline(std::istream& in) {
    Modeline m{};
    std::string hs, vs;
    in >> m.clockKhz >> m.hd >> m.hss >> m.hse >> m.ht >> m.vd >> m.vss >> m.vse >> m.vt >> hs >> vs;
    // Any sign other than "+" counts as negative polarity.
    m.hPositive = hs == "+";
    m.vPositive = vs == "+";
    return m;
}

struct SweepCase {
    std::string formula;
    unsigned w, h, rate;
};

// Where the gtf and cvt tools round differently from the formulas as this decoder (and
// edid-decode) computes them. Each rule says which fields it explains.
struct ToolDifference {
    const char* what;
    // Receives our result as the earlier rules left it, not the original. It must hold only where
    // the two results really differ, because each match counts as a use of the rule.
    bool (*applies)(const SweepCase&, const Modeline& ours, const Modeline& tool);
    // Copies the explained fields from the tool's result into ours.
    void (*adopt)(Modeline& ours, const Modeline& tool);
};

// The order matters: the rule for the least vertical sync plus back porch measures our own sync
// width, so it has to run before the 15:9 rule overwrites vse.
const ToolDifference toolDifferences[] = {
    {"gtf works in single precision: its pixel clock may be 1 kHz off",
     [](const SweepCase& c, const Modeline& o, const Modeline& t) {
         // Adding 1 on either side avoids an unsigned subtraction that could wrap below zero.
         // Equal clocks don't match.
         return c.formula == "gtf" && (o.clockKhz == t.clockKhz + 1 || o.clockKhz + 1 == t.clockKhz);
     },
     [](Modeline& o, const Modeline& t) { o.clockKhz = t.clockKhz; }},
    {"cvt rounds the 8 % horizontal sync down by one cell more: sync 8 pixels narrower, front "
     "porch 8 pixels wider",
     [](const SweepCase& c, const Modeline& o, const Modeline& t) {
         return c.formula == "cvt" && t.hss == o.hss + 8 && t.hse == o.hse;
     },
     [](Modeline& o, const Modeline& t) { o.hss = t.hss; }},
    {"cvt takes sync + 3 lines, not sync + 7, as the least vertical sync plus back porch",
     [](const SweepCase& c, const Modeline& o, const Modeline& t) {
         // Estimated line period in microseconds. For 1080 lines at 60 Hz it is (16666.67 - 550) /
         // 1083 = 14.88; 550 / 14.88 = 36.96, cut to 36, plus 1 gives 37 lines. That is above the
         // minimum of 5 + 7 = 12, so the rule leaves that mode alone.
         const double linePeriodEstimate = (1.0 / c.rate - 550e-6) / (c.h + 3) * 1e6;
         const unsigned unclamped = unsigned(550 / linePeriodEstimate) + 1;
         // Applies only where our blanking sits exactly at its minimum. With a 4-line sync ours is
         // 11 lines from sync start to total, and the tool's must be the larger of the unclamped
         // value and its own sync plus 3.
         return c.formula == "cvt" && o.vt - o.vss == (o.vse - o.vss) + 7 &&
                t.vt - t.vss == std::max(unclamped, t.vse - t.vss + 3) && t.vt < o.vt;
     },
     [](Modeline& o, const Modeline& t) { o.vt = t.vt; }},
    {"cvt knows no 15:9 aspect ratio: vertical sync 10 lines instead of 7, same total",
     [](const SweepCase& c, const Modeline& o, const Modeline& t) {
         // Multiplying before dividing keeps the integer ratio right: 768 * 15 / 9 = 1280. No
         // formula is tested, so the rule covers normal and reduced blanking alike.
         return c.w == c.h * 15 / 9 && o.vse - o.vss == 7 && t.vse - t.vss == 10 &&
                t.vss == o.vss;
     },
     [](Modeline& o, const Modeline& t) { o.vse = t.vse; }},
    {"cvt uses a minimum vertical back porch of 6 lines for reduced blanking, not 7",
     [](const SweepCase& c, const Modeline& o, const Modeline& t) {
         return c.formula == "cvt-rb" && t.vt + 1 == o.vt && o.vt - o.vse == 7;
     },
     [](Modeline& o, const Modeline& t) { o.vt = t.vt; }},
    {"cvt derives the reduced blanking clock from the estimated line period instead of the "
     "frame total",
     [](const SweepCase& c, const Modeline& o, const Modeline& t) {
         const double linePeriodEstimate = (1000000.0 / c.rate - 460) / c.h;
         // Quarter-megahertz steps, cut down. For 1920x1080 at 60 Hz the period is (16666.67 -
         // 460) / 1080 = 15.006 us, and 2080 / 15.006 / 0.25 gives 554 steps, or 138500 kHz. Our
         // clock is the same there, so the rule doesn't apply.
         const unsigned steps = unsigned(o.ht / linePeriodEstimate / 0.25);
         return c.formula == "cvt-rb" && t.clockKhz == steps * 250 && o.clockKhz != t.clockKhz;
     },
     [](Modeline& o, const Modeline& t) { o.clockKhz = t.clockKhz; }},
    {"cvt turns a request for 1360x768 into 1366x768",
     [](const SweepCase& c, const Modeline& o, const Modeline& t) {
         return c.w == 1360 && c.h == 768 && t.hd == 1366;
     },
     [](Modeline& o, const Modeline& t) {
         // The horizontal total and the clock are not copied, so a difference in either still
         // fails the case.
         o.hd = t.hd;
         o.hss = t.hss;
         o.hse = t.hse;
     }},
};

TEST(TimingFormulas, MatchGtfAndCvtToolsOverSweep) {
    std::ifstream in(std::string(GLIM_TEST_SOURCE_DIR) + "/data/formula_expectations.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int cases = 0;
    std::vector<int> used(std::size(toolDifferences));
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        SweepCase c;
        // Each line holds the formula, size and rate, then the tool's modeline, then
        // edid-decode's; the two reads below depend on that order.
        fields >> c.formula >> c.w >> c.h >> c.rate;
        const Modeline tool = readModeline(fields);
        const Modeline edidDecode = readModeline(fields);
        timings t{};
        if (c.formula == "gtf") {
            // edid_gtf_mode works in place and needs the active size set beforehand, while
            // calc_cvt_mode returns a complete result.
            t.h_active = c.w;
            t.v_active = c.h;
            edid_gtf_mode(c.rate, t);
        } else {
            t = calc_cvt_mode(c.w, c.h, c.rate, c.formula == "cvt-rb" ? 1 : 0);
        }
        const Modeline ours = toModeline(t);
        // edid-decode implements the same formulas independently: they agree everywhere.
        EXPECT_EQ(ours, edidDecode) << line;

        // Rules change this copy only. Several may apply to one case, each building on the last,
        // and whatever they leave unexplained fails the comparison with the tool.
        Modeline explained = ours;
        for (size_t i = 0; i < std::size(toolDifferences); i++) {
            if (toolDifferences[i].applies(c, explained, tool)) {
                toolDifferences[i].adopt(explained, tool);
                used[i]++;
            }
        }
        EXPECT_EQ(explained, tool) << line;
        cases++;
    }
    // Guards against an empty or truncated data file, which would otherwise run few or no checks
    // and pass.
    EXPECT_GT(cases, 700);
    // A rule that no case needs fails too, so the table can't keep exceptions that no longer
    // explain anything.
    for (size_t i = 0; i < std::size(toolDifferences); i++)
        EXPECT_GT(used[i], 0) << "unused difference rule: " << toolDifferences[i].what;
}

struct FormulaExample {
    const char* what;
    timings t;
    Modeline expected;
};

// Worked examples; the reduced blanking version 2 and 3 and OVT results agree with
// `edid-decode --cvt` and `edid-decode --ovt`.
TEST(TimingFormulas, WorkedExamples) {
    timings gtf{};
    gtf.h_active = 1920;
    gtf.v_active = 1080;
    edid_gtf_mode(60, gtf);

    // The clock can be checked from the totals: CVT-RB2 gives 2000 x 1111 x 60 = 133320 kHz, and
    // version 3 rounds that up to a 250 kHz step, 133500. The video-optimized mode scales 3920 x
    // 2222 x 60 by 1000/1001, giving 522092.
    const FormulaExample examples[] = {
        {"GTF 1920x1080@60", gtf,
         {172798, 1920, 2040, 2248, 2576, 1080, 1081, 1084, 1118, false, true}},
        {"CVT 1920x1080@60", calc_cvt_mode(1920, 1080, 60, 0),
         {173000, 1920, 2048, 2248, 2576, 1080, 1083, 1088, 1120, false, true}},
        {"CVT-RB 1920x1080@60", calc_cvt_mode(1920, 1080, 60, 1),
         {138500, 1920, 1968, 2000, 2080, 1080, 1083, 1088, 1111, true, false}},
        {"CVT-RB2 1920x1080@60", calc_cvt_mode(1920, 1080, 60, 2),
         {133320, 1920, 1928, 1960, 2000, 1080, 1097, 1105, 1111, true, false}},
        {"CVT-RB2 1366x768@60 (one-pixel cell)", calc_cvt_mode(1366, 768, 60, 2),
         {68540, 1366, 1374, 1406, 1446, 768, 776, 784, 790, true, false}},
        {"CVT-RB2 video-optimized 3840x2160@60", calc_cvt_mode(3840, 2160, 60, 2, false, false, true),
         {522092, 3840, 3848, 3880, 3920, 2160, 2208, 2216, 2222, true, false}},
        {"CVT-RB3 1920x1080@60", calc_cvt_mode(1920, 1080, 60, 3),
         {133500, 1920, 1928, 1960, 2000, 1080, 1097, 1105, 1111, true, false}},
        {"CVT-RB3 160-pixel blank 1920x1080@144",
         calc_cvt_mode(1920, 1080, 144, 3, false, false, true),
         {346750, 1920, 1928, 1960, 2080, 1080, 1143, 1151, 1157, true, false}},
        {"CVT-RB3 h-blank 120 2560x1440@120",
         calc_cvt_mode(2560, 1440, 120, 3, false, false, false, 120),
         {490500, 2560, 2568, 2600, 2680, 1440, 1511, 1519, 1525, true, false}},
        {"CVT-RB3 early vsync, 600 us 2560x1440@120",
         calc_cvt_mode(2560, 1440, 120, 3, false, false, false, 0, 600, true),
         {491750, 2560, 2568, 2600, 2640, 1440, 1488, 1496, 1552, true, false}},
        {"OVT 3840x2160@60", calc_ovt_mode(3840, 2160, 16, 9, 60),
         {532224, 3840, 3896, 3928, 3960, 2160, 2186, 2194, 2240, true, true}},
        {"OVT 1920x1080@24", calc_ovt_mode(1920, 1080, 16, 9, 24),
         {70752, 1920, 2080, 2112, 2144, 1080, 1361, 1369, 1375, true, true}},
        {"OVT 7680x4320@120", calc_ovt_mode(7680, 4320, 16, 9, 120),
         {4286592, 7680, 7744, 7776, 7808, 4320, 4355, 4363, 4575, true, true}},
        {"OVT 1280x720@144", calc_ovt_mode(1280, 720, 16, 9, 144),
         {156240, 1280, 1336, 1368, 1400, 720, 730, 738, 775, true, true}},
        {"OVT 5120x2160@100", calc_ovt_mode(5120, 2160, 64, 27, 100),
         {1448448, 5120, 5184, 5216, 5248, 2160, 2649, 2657, 2760, true, true}},
    };
    for (const auto& example : examples)
        EXPECT_EQ(toModeline(example.t), example.expected) << example.what;
}

TEST(TimingFormulas, CvtRecordsVersionAlternativeFlagAndRatio) {
    // The result packs the version in the low bits and the alternative flag as 0x80, hence 0x82.
    const timings rb2alt = calc_cvt_mode(3840, 2160, 60, 2, false, false, true);
    EXPECT_EQ(rb2alt.rb_version, 0x82u);
    EXPECT_EQ(rb2alt.h_ratio, 16u);
    EXPECT_EQ(rb2alt.v_ratio, 9u);
    // The alternative flag marks only versions 2 and 3.
    EXPECT_EQ(calc_cvt_mode(1920, 1080, 60, 1, false, false, true).rb_version, 1u);
}

// Normal blanking gives 4:3, 16:9, 16:10, 5:4 and 15:9 their own sync widths, and a ratio outside
// these, such as 1:1, gets 10 lines. Versions 2 and 3 give 8 lines for the same 1:1 size.
TEST(TimingFormulas, CvtVerticalSyncFollowsAspectRatio) {
    struct Case {
        unsigned w, h, rb, vsync;
    } cases[] = {
        {1024, 768, 0, 4}, {1920, 1080, 0, 5}, {1920, 1200, 0, 6}, {1280, 1024, 0, 7},
        {1280, 768, 0, 7}, {1000, 1000, 0, 10}, {1000, 1000, 2, 8}, {1000, 1000, 3, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc_cvt_mode(c.w, c.h, 60, c.rb).v_sync_width, int(c.vsync))
            << c.w << "x" << c.h << " rb " << c.rb;
}

TEST(TimingFormulas, EdidCvtModeKeepsAspectRatioTerms) {
    timings t{};
    t.h_active = 1920;
    t.v_active = 1080;
    t.h_ratio = 4; // deliberately not the size's ratio
    t.v_ratio = 3;
    t.rb_version = 0x82;
    // The version and its alternative flag come in through rb_version here, not as arguments, and
    // must survive the call along with the ratio.
    edid_cvt_mode(60, t);
    EXPECT_EQ(t.h_ratio, 4u);
    EXPECT_EQ(t.v_ratio, 3u);
    EXPECT_EQ(t.rb_version, 0x82u);
    // 2000 x 1111 x 60 is 133320 kHz; times 1000/1001 that is 133186.8.
    EXPECT_EQ(t.pixel_clock_khz, 133186u); // 60 x 1000/1001 Hz, rounded down to 1 kHz
}

// A ratio of 0:0 asks the function to reduce the size itself: 3840x2160 becomes 16:9.
TEST(TimingFormulas, OvtComputesMissingRatio) {
    const timings t = calc_ovt_mode(3840, 2160, 0, 0, 60);
    EXPECT_EQ(t.h_ratio, 16u);
    EXPECT_EQ(t.v_ratio, 9u);
}

} // namespace
