/*
 * Checks where a picture lands on a target. A table pins createViewportRect() to exact pixel
 * rectangles, and the matrix tests check that createFrameTransformMatrix() sends a target point,
 * in 0 to 1 coordinates, to the picture point shown there. Placement bundles the target, frame and
 * options behind a matrix, and expectMap() compares the matrix with a hand-written map at sample
 * points. The anchor test takes createViewportRect() as its reference, so when both fail, the
 * table is the one to read first.
 */
#include "glimvane/core/hw_frame.h"
#include "glimvane/graphics/fg_texture.h"
#include "glimvane/graphics/frame_placement.h"
#include "glimvane/playback/renderoptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tessarine {
namespace {

constexpr Alignment allAlignments[] = {
    Alignment::center,     Alignment::centerLeft, Alignment::centerRight,
    Alignment::centerTop,  Alignment::centerBottom, Alignment::topLeft,
    Alignment::topRight,   Alignment::bottomLeft, Alignment::bottomRight,
};

std::string describe(FitMode fit, Alignment alignment) {
    return std::string(toStr(fit)) + " " + std::to_string(int(alignment));
}

// A sw x sh picture is placed in a tw x th target. Writing {} for the ten rectangles leaves each
// as a default ViewportRect, which stands for no place at all.
struct ViewportCase {
    FitMode fit;
    int sw, sh, tw, th;
    // By alignment center .. bottomRight, then an unknown alignment (9).
    ViewportRect expected[10];
};

TEST(ViewportRect, EveryFitModeAndAlignment) {
    // Fit takes the smaller of the two scales and cover the larger: 1280x720 in 1920x1200 gives
    // 1.5 and 1.667, hence 1920x1080 and 2133x1200. Native keeps the picture's size, so margins
    // can be negative: 1280 - 1920 = -640, half of it -320. An unknown alignment falls to the
    // origin in the fit, cover and fill rows but gets an empty rectangle in the native ones. The
    // unknown mode FitMode(4) gets no place for any alignment.
    const ViewportCase cases[] = {
        // Free space below: dy = 120.
        {FitMode::fit, 1280, 720, 1920, 1200,
         {{0, 60, 1920, 1080}, {0, 60, 1920, 1080}, {0, 60, 1920, 1080}, {0, 0, 1920, 1080},
          {0, 120, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 120, 1920, 1080},
          {0, 120, 1920, 1080}, {0, 0, 1920, 1080}}},
        // Free space across: scale 0.9375, width 675, dx = 1245 (half 622.5 truncated).
        {FitMode::fit, 720, 1280, 1920, 1200,
         {{622, 0, 675, 1200}, {0, 0, 675, 1200}, {1245, 0, 675, 1200}, {622, 0, 675, 1200},
          {622, 0, 675, 1200}, {0, 0, 675, 1200}, {1245, 0, 675, 1200}, {0, 0, 675, 1200},
          {1245, 0, 675, 1200}, {0, 0, 675, 1200}}},
        // Scale 5/3: width 2133.33, dx = -213.33 (half -106.67), truncated toward zero.
        {FitMode::cover, 1280, 720, 1920, 1200,
         {{-106, 0, 2133, 1200}, {0, 0, 2133, 1200}, {-213, 0, 2133, 1200},
          {-106, 0, 2133, 1200}, {-106, 0, 2133, 1200}, {0, 0, 2133, 1200},
          {-213, 0, 2133, 1200}, {0, 0, 2133, 1200}, {-213, 0, 2133, 1200},
          {0, 0, 2133, 1200}}},
        {FitMode::cover, 720, 1280, 1920, 1200,
         {{0, -1106, 1920, 3413}, {0, -1106, 1920, 3413}, {0, -1106, 1920, 3413},
          {0, 0, 1920, 3413}, {0, -2213, 1920, 3413}, {0, 0, 1920, 3413},
          {0, 0, 1920, 3413}, {0, -2213, 1920, 3413}, {0, -2213, 1920, 3413},
          {0, 0, 1920, 3413}}},
        {FitMode::fill, 1280, 720, 1920, 1200,
         {{0, 0, 1920, 1200}, {0, 0, 1920, 1200}, {0, 0, 1920, 1200}, {0, 0, 1920, 1200},
          {0, 0, 1920, 1200}, {0, 0, 1920, 1200}, {0, 0, 1920, 1200}, {0, 0, 1920, 1200},
          {0, 0, 1920, 1200}, {0, 0, 1920, 1200}}},
        {FitMode::native, 1920, 1080, 1280, 720,
         {{-320, -180, 1920, 1080}, {0, -180, 1920, 1080}, {-640, -180, 1920, 1080},
          {-320, 0, 1920, 1080}, {-320, -360, 1920, 1080}, {0, 0, 1920, 1080},
          {-640, 0, 1920, 1080}, {0, -360, 1920, 1080}, {-640, -360, 1920, 1080}, {}}},
        // Odd margins halve toward zero on both sides of zero.
        {FitMode::native, 3, 5, 8, 8,
         {{2, 1, 3, 5}, {0, 1, 3, 5}, {5, 1, 3, 5}, {2, 0, 3, 5}, {2, 3, 3, 5}, {0, 0, 3, 5},
          {5, 0, 3, 5}, {0, 3, 3, 5}, {5, 3, 3, 5}, {}}},
        {FitMode::native, 8, 8, 3, 5,
         {{-2, -1, 8, 8}, {0, -1, 8, 8}, {-5, -1, 8, 8}, {-2, 0, 8, 8}, {-2, -3, 8, 8},
          {0, 0, 8, 8}, {-5, 0, 8, 8}, {0, -3, 8, 8}, {-5, -3, 8, 8}, {}}},
        {FitMode(4), 1280, 720, 1920, 1200, {}},
        // A picture without area gets no place.
        {FitMode::fit, 0, 720, 1920, 1200, {}},
        {FitMode::cover, 1280, 0, 1920, 1200, {}},
    };
    for (const ViewportCase& c : cases) {
        // The last round casts 9, one past the named alignments, to reach the tenth expectation.
        for (int a = 0; a < 10; ++a) {
            const ViewportRect got =
                createViewportRect(c.fit, Alignment(a), c.sw, c.sh, c.tw, c.th);
            const ViewportRect& want = c.expected[a];
            EXPECT_EQ(got, want) << describe(c.fit, Alignment(a)) << " " << c.sw << "x" << c.sh
                                 << " in " << c.tw << "x" << c.th << ": got " << got.x << ","
                                 << got.y << " " << got.width << "x" << got.height;
        }
    }
}

struct Point {
    float s, t;
};

// The matrix is stored by columns, so m[6] and m[7] are the offsets. The third component is left
// out, which is exact only while m[2], m[5] and m[8] are 0, 0 and 1, as expectMap() checks.
Point apply(const FrameTransformMatrix& m, float u, float v) {
    return {m[0] * u + m[3] * v + m[6], m[1] * u + m[4] * v + m[7]};
}

// The matrix against the expected map at the corners, the centre and two other points.
void expectMap(const FrameTransformMatrix& m, const std::function<Point(float, float)>& want,
               const std::string& what, float tolerance = 2e-4f) {
    EXPECT_FLOAT_EQ(m[2], 0.0f) << what;
    EXPECT_FLOAT_EQ(m[5], 0.0f) << what;
    EXPECT_FLOAT_EQ(m[8], 1.0f) << what;
    const Point samples[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5f, 0.5f}, {0.25f, 0.8f}};
    for (const Point& at : samples) {
        const Point got = apply(m, at.s, at.t);
        const Point expected = want(at.s, at.t);
        EXPECT_NEAR(got.s, expected.s, tolerance) << what << " s at " << at.s << "," << at.t;
        EXPECT_NEAR(got.t, expected.t, tolerance) << what << " t at " << at.s << "," << at.t;
    }
}

// The matrix is computed anew from the current members on each call, so a test can change an
// option and ask again. The examples below rely on default options that leave the picture fitted
// and centred.
struct Placement {
    FGTexture target;
    HWFrame frame;
    RenderOptions options;

    Placement(int frameWidth, int frameHeight, int targetWidth, int targetHeight)
        : frame(0, frameWidth, frameHeight) {
        target.width = targetWidth;
        target.height = targetHeight;
    }
    FrameTransformMatrix matrix() const {
        return createFrameTransformMatrix(&target, options, &frame);
    }
};

TEST(FrameTransformMatrix, ExamplesOfTheDefinition) {
    {
        Placement p(1920, 1080, 1920, 1080);
        expectMap(p.matrix(), [](float u, float v) { return Point{u, v}; }, "identity");
        p.options.geometryAdjustments.flipX = true;
        expectMap(p.matrix(), [](float u, float v) { return Point{1 - u, v}; }, "flip x");
        p.options.geometryAdjustments.flipX = false;
        p.options.geometryAdjustments.flipY = true;
        expectMap(p.matrix(), [](float u, float v) { return Point{u, 1 - v}; }, "flip y");
    }
    {
        // The picture keeps its size and sits at x 480 to 1440, so u = 0.25 maps to 0 and u = 0.75
        // to 1; results outside 0 to 1 lie beside the picture.
        Placement p(960, 1080, 1920, 1080);
        expectMap(p.matrix(), [](float u, float v) { return Point{2 * u - 0.5f, v}; },
                  "half width fitted");
    }
    {
        Placement p(1920, 1080, 1920, 1080);
        // The map runs from target to picture, so moving the picture 100 pixels to the right
        // subtracts 100/1920 from the coordinate it is read at.
        p.options.geometryAdjustments.translateX = 100;
        expectMap(p.matrix(), [](float u, float v) { return Point{u - 100.0f / 1920, v}; },
                  "translated");
    }
    {
        Placement p(1920, 1080, 1920, 1080);
        // The turned frame counts as 1080x1920 and is fitted by height: 1080/1920 = 0.5625 gives a
        // width of 607.5, cut to 607, and a margin of 656.25, cut to 656. So u = 656/1920 maps to
        // t = 0 and u = 1263/1920 to t = 1.
        p.options.rotation = 90;
        expectMap(p.matrix(),
                  [](float u, float v) { return Point{1 - v, (1920 * u - 656) / 607}; },
                  "stream turned a quarter", 1e-3f);
    }
    {
        Placement p(1920, 1080, 1920, 1080);
        // Unlike the stream rotation, this turn comes after fitting and the picture is not fitted
        // again. Its 1920-pixel side stands upright in 1080 rows, so 420 pixels are cut at each
        // end and s runs from 420/1920 = 0.21875 to 0.78125.
        p.options.geometryAdjustments.rotate = 90;
        expectMap(p.matrix(),
                  [](float u, float v) {
                      return Point{0.5625f * v + 0.21875f, -1920.0f / 1080 * u + 1.3888889f};
                  },
                  "rotated clockwise", 1e-3f);
    }
}

TEST(FrameTransformMatrix, StreamRotationsSnapToQuarterTurns) {
    const std::function<Point(float, float)> none = [](float u, float v) { return Point{u, v}; };
    // Target (0, 0) reads the picture's top right corner (1, 0), so the picture appears turned
    // anticlockwise although the map itself looks like the opposite turn.
    const std::function<Point(float, float)> left = [](float u, float v) { return Point{1 - v, u}; };
    const std::function<Point(float, float)> right = [](float u, float v) { return Point{v, 1 - u}; };
    const std::function<Point(float, float)> half = [](float u, float v) {
        return Point{1 - u, 1 - v};
    };
    // Angles go to the nearest multiple of 90 and then wrap at 360: 44 drops to 0, 45 rises to 90,
    // -46 becomes -90, the same as 270, and -200 becomes -180. Only positive exact halves are
    // listed, so these rows do not fix the result for -45.
    const struct {
        double degrees;
        const std::function<Point(float, float)>* map;
    } rows[] = {
        {0, &none},    {44, &none},   {45, &left},   {90, &left},    {134, &left},
        {135, &half},  {180, &half},  {-180, &half}, {270, &right},  {-90, &right},
        {-46, &right}, {-44, &none},  {360, &none},  {450, &left},   {-200, &half},
        {-270, &left}, {-450, &right},
    };
    for (const auto& row : rows) {
        // A square picture: only the turn changes the map.
        Placement p(100, 100, 100, 100);
        p.options.rotation = row.degrees;
        expectMap(p.matrix(), *row.map, "stream rotation " + std::to_string(row.degrees));
    }
}

// Anchor of each alignment as a fraction of the viewport.
Point anchorOf(Alignment alignment) {
    switch (alignment) {
    case Alignment::center: return {0.5f, 0.5f};
    case Alignment::centerLeft: return {0, 0.5f};
    case Alignment::centerRight: return {1, 0.5f};
    case Alignment::centerTop: return {0.5f, 0};
    case Alignment::centerBottom: return {0.5f, 1};
    case Alignment::topLeft: return {0, 0};
    case Alignment::topRight: return {1, 0};
    case Alignment::bottomLeft: return {0, 1};
    case Alignment::bottomRight: return {1, 1};
    }
    return {0, 0};
}

// For every fit mode and alignment the frame fills its viewport exactly; a scale shrinks or
// grows it about the alignment's anchor.
TEST(FrameTransformMatrix, FrameCoversItsViewportScaledAboutTheAnchor) {
    const FitMode fits[] = {FitMode::fit, FitMode::cover, FitMode::fill, FitMode::native};
    const struct {
        int fw, fh, tw, th;
    } sizes[] = {{1280, 720, 1920, 1200}, {720, 1280, 1920, 1200}, {1920, 1080, 1280, 720}};
    for (const auto& size : sizes) {
        for (FitMode fit : fits) {
            for (Alignment alignment : allAlignments) {
                // The unequal pair would expose an exchange of the x and y scales, and it covers
                // shrinking and growing at once.
                for (const Point scale : {Point{1, 1}, Point{0.5f, 2}}) {
                    Placement p(size.fw, size.fh, size.tw, size.th);
                    p.options.geometryAdjustments.fitMode = fit;
                    p.options.geometryAdjustments.alignment = alignment;
                    p.options.geometryAdjustments.scaleX = scale.s;
                    p.options.geometryAdjustments.scaleY = scale.t;
                    const ViewportRect view =
                        createViewportRect(fit, alignment, size.fw, size.fh, size.tw, size.th);
                    // The anchor keeps its place while the edges move about it. Fitting 1280x720
                    // into 1920x1200, centred, gives a 1920x1080 view at (0, 60); scales 0.5 and 2
                    // then put left at 480, right at 1440, top at -480 and bottom at 1680. Edges
                    // off the target still work, since the map extends beyond it.
                    const Point a = anchorOf(alignment);
                    // The scaled picture's corners in target pixels.
                    const float left = view.x + view.width * (a.s - a.s * scale.s);
                    const float right = view.x + view.width * (a.s + (1 - a.s) * scale.s);
                    const float top = view.y + view.height * (a.t - a.t * scale.t);
                    const float bottom = view.y + view.height * (a.t + (1 - a.t) * scale.t);
                    const FrameTransformMatrix m = p.matrix();
                    const std::string what = describe(fit, alignment) + " scale " +
                                             std::to_string(scale.s) + " in " +
                                             std::to_string(size.tw);
                    const Point topLeft = apply(m, left / size.tw, top / size.th);
                    const Point bottomRight = apply(m, right / size.tw, bottom / size.th);
                    EXPECT_NEAR(topLeft.s, 0, 1e-4) << what;
                    EXPECT_NEAR(topLeft.t, 0, 1e-4) << what;
                    EXPECT_NEAR(bottomRight.s, 1, 1e-4) << what;
                    EXPECT_NEAR(bottomRight.t, 1, 1e-4) << what;
                }
            }
        }
    }
}

TEST(FrameTransformMatrix, RotationTurnsAboutTheScaledPicturesCentre) {
    // Turning about the top left anchor instead would move the picture to x -200 to 0, off the
    // target, so the expected map tells the two centres apart.
    Placement p(200, 100, 400, 400);
    p.options.geometryAdjustments.alignment = Alignment::topLeft;
    p.options.geometryAdjustments.scaleX = 0.5;
    p.options.geometryAdjustments.scaleY = 0.5;
    p.options.geometryAdjustments.rotate = 180;
    // Fitted: 400x200 at (0, 0); scaled about the top left corner: 200x100 at (0, 0), centre
    // (100, 50). Half a turn about it maps the picture onto itself, mirrored.
    expectMap(p.matrix(),
              [](float u, float v) {
                  const float x = 400 * u, y = 400 * v;
                  return Point{1 - x / 200, 1 - y / 100};
              },
              "half turn", 1e-3f);
}

TEST(FrameTransformMatrix, NothingShowsWhenThePictureHasNoSize) {
    // Sends each target point to (-1, -1), outside the picture's 0 to 1 range, so no target point
    // falls on the picture. The comparisons allow no tolerance, so these exact values must come
    // back.
    const FrameTransformMatrix nothing = {0, 0, 0, 0, 0, 0, -1, -1, 1};
    Placement unknownFit(100, 100, 100, 100);
    unknownFit.options.geometryAdjustments.fitMode = FitMode(7);
    EXPECT_EQ(unknownFit.matrix(), nothing);
    // Native is needed here, because in the viewport table the other known modes place an unknown
    // alignment at the origin instead of giving an empty rectangle.
    Placement unknownAlignment(100, 100, 100, 100);
    unknownAlignment.options.geometryAdjustments.fitMode = FitMode::native;
    unknownAlignment.options.geometryAdjustments.alignment = Alignment(12);
    EXPECT_EQ(unknownAlignment.matrix(), nothing);
    // A scale of zero cannot be inverted into a map from target to picture.
    Placement zeroScale(100, 100, 100, 100);
    zeroScale.options.geometryAdjustments.scaleX = 0;
    EXPECT_EQ(zeroScale.matrix(), nothing);
    Placement emptyFrame(0, 0, 100, 100);
    EXPECT_EQ(emptyFrame.matrix(), nothing);
    // The rest of this placement is valid, so the null target or the null frame alone must bring
    // about the result.
    Placement fine(100, 100, 100, 100);
    EXPECT_EQ(createFrameTransformMatrix(nullptr, fine.options, &fine.frame), nothing);
    EXPECT_EQ(createFrameTransformMatrix(&fine.target, fine.options, nullptr), nothing);
}

} // namespace
} // namespace tessarine
