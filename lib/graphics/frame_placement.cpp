/*
 * Works out where a picture lands on a target texture and the matrix that goes with that
 * placement. createViewportRect turns fit mode and alignment into a pixel rectangle;
 * createFrameTransformMatrix feeds it the picture size as seen after the stream rotation, then
 * builds a mapping that runs backwards, from unit coordinates on the target to unit coordinates in
 * the picture. Input without a usable mapping gives nothingShows instead of an error. No state is
 * kept between calls.
 */
#include "glimvane/graphics/frame_placement.h"

#include "glimvane/core/hw_frame.h"
#include "glimvane/graphics/fg_texture.h"
#include "glimvane/playback/renderoptions.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace tessarine {

namespace {

struct Offset {
    float x = 0;
    float y = 0;
};

// Where free space (dx, dy) puts the picture for the alignment; nothing for an unknown one.
// Integer arguments halve rounding toward zero, float ones exactly.
template <typename T>
std::optional<Offset> alignedOffset(Alignment alignment, T dx, T dy) {
    const T zero{};
    switch (alignment) {
    case Alignment::center: return Offset{float(dx / 2), float(dy / 2)};
    case Alignment::centerLeft: return Offset{float(zero), float(dy / 2)};
    case Alignment::centerRight: return Offset{float(dx), float(dy / 2)};
    case Alignment::centerTop: return Offset{float(dx / 2), float(zero)};
    case Alignment::centerBottom: return Offset{float(dx / 2), float(dy)};
    case Alignment::topLeft: return Offset{};
    case Alignment::topRight: return Offset{float(dx), float(zero)};
    case Alignment::bottomLeft: return Offset{float(zero), float(dy)};
    case Alignment::bottomRight: return Offset{float(dx), float(dy)};
    }
    return std::nullopt;
}

// Truncates toward zero; what no int32 holds saturates, NaN gives 0.
int32_t toInt32(double value) {
    // NaN has to be caught first: it fails both range comparisons below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Row-major 3x3 matrix acting on column vectors (x, y, 1).
struct Mat3 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    // With column vectors a * b applies b first and a second, so a step multiplied on from the
    // left runs after what is already there.
    friend Mat3 operator*(const Mat3& a, const Mat3& b) {
        Mat3 product;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                float sum = 0;
                for (int k = 0; k < 3; ++k)
                    sum += a.m[row][k] * b.m[k][column];
                product.m[row][column] = sum;
            }
        return product;
    }

    static Mat3 translate(float x, float y) {
        Mat3 t;
        t.m[0][2] = x;
        t.m[1][2] = y;
        return t;
    }
    static Mat3 scale(float x, float y) {
        Mat3 s;
        s.m[0][0] = x;
        s.m[1][1] = y;
        return s;
    }
    static Mat3 rotate(float cosine, float sine) {
        Mat3 r;
        r.m[0][0] = cosine;
        r.m[0][1] = -sine;
        r.m[1][0] = sine;
        r.m[1][1] = cosine;
        return r;
    }
    static Mat3 rotateAbout(float x, float y, float cosine, float sine) {
        return translate(x, y) * rotate(cosine, sine) * translate(-x, -y);
    }

    // Lists the elements column by column, so the translation ends up in entries 6 and 7, the
    // layout nothingShows is written in.
    FrameTransformMatrix columns() const {
        return {m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]};
    }
};

// Sends every point to (-1, -1), outside the frame.
constexpr FrameTransformMatrix nothingShows = {0, 0, 0, 0, 0, 0, -1, -1, 1};

// The stream rotation's nearest quarter turn, -2 to 2. Angles below -180 degrees are taken
// modulo a full turn like any other.
int quarterTurns(double degrees) {
    if (!std::isfinite(degrees))
        return 0;
    // Shifting by 180 makes the range start at a half turn: 90 becomes 270, then 3 - 2 = 1, while
    // 180 wraps to 0 and gives -2. Both -2 and 2 therefore mean a half turn. Ties round away from
    // zero, so 45 gives 1 and -45 gives -1.
    double turned = std::fmod(degrees + 180.0, 360.0);
    if (turned < 0)
        turned += 360.0;
    return static_cast<int>(std::round(turned * 4.0 / 360.0 - 2.0));
}

} // namespace

ViewportRect createViewportRect(FitMode fit, Alignment alignment, int sw, int sh, int tw,
                                int th) {
    switch (fit) {
    case FitMode::fill:
        return {0, 0, tw, th};
    case FitMode::fit:
    case FitMode::cover: {
        // A picture without area has no scale to fit it with.
        if (sw <= 0 || sh <= 0)
            return {};
        const float sx = float(tw) / float(sw);
        const float sy = float(th) / float(sh);
        // The smaller factor keeps the whole picture inside, the larger leaves no gap. A 100x50
        // picture on a 200x200 target has factors 2 and 4: fit gives 200x100, cover gives 400x200,
        // and centering puts them at y = 50 and x = -100.
        const float s = fit == FitMode::fit ? std::min(sx, sy) : std::max(sx, sy);
        const float w = s * float(sw);
        const float h = s * float(sh);
        const Offset at = alignedOffset(alignment, float(tw) - w, float(th) - h).value_or(Offset{});
        return {toInt32(at.x), toInt32(at.y), toInt32(w), toInt32(h)};
    }
    case FitMode::native: {
        // Widened before subtracting, since the difference of two ints may not fit an int. It is
        // negative when the picture is larger than the target.
        const int64_t mx = int64_t(tw) - sw;
        const int64_t my = int64_t(th) - sh;
        const std::optional<Offset> at = alignedOffset(alignment, mx, my);
        if (!at)
            return {};
        return {toInt32(at->x), toInt32(at->y), sw, sh};
    }
    }
    return {};
}

FrameTransformMatrix createFrameTransformMatrix(const FGTexture* target,
                                                const RenderOptions& options,
                                                const HWFrame* frame) {
    if (!target || !frame)
        return nothingShows;
    const GeometryAdjustments& geometry = options.geometryAdjustments;

    const int q = quarterTurns(options.rotation);
    // A quarter turn swaps the sides, so the fit has to work with the upright size; a half turn
    // leaves them as they are.
    const bool sideways = q == 1 || q == -1;
    const int frameWidth = sideways ? frame->getHeight() : frame->getWidth();
    const int frameHeight = sideways ? frame->getWidth() : frame->getHeight();

    const ViewportRect view = createViewportRect(geometry.fitMode, geometry.alignment,
                                                 frameWidth, frameHeight, target->width,
                                                 target->height);
    const float scaleX = float(geometry.scaleX);
    const float scaleY = float(geometry.scaleY);
    // These four values become divisors further down, and the scales are tested as floats because
    // that is the form they are divided in.
    if (view.width == 0 || view.height == 0 || scaleX == 0 || scaleY == 0)
        return nothingShows;

    const float vw = float(view.width);
    const float vh = float(view.height);
    // Passing the rectangle's own size as free space yields the point that scaling holds still:
    // (0, 0) for topLeft, the middle for center, (vw, vh) for bottomRight.
    const Offset anchor = alignedOffset(geometry.alignment, vw, vh).value_or(Offset{});
    // The middle of the rectangle after scaling about the anchor. With topLeft, vw = 100 and
    // scaleX = 2 the picture covers 0 to 200, and the pivot is 0 + 2 * 50 = 100.
    const float pivotX = anchor.x + scaleX * (vw / 2 - anchor.x);
    const float pivotY = anchor.y + scaleY * (vh / 2 - anchor.y);
    const float theta = float(geometry.rotate) * 0.017453292f;

    // Indexed by q + 2. Literal values keep quarter turns exact, where cos and sin of a rounded
    // angle would leave small residues.
    static constexpr float quarterCos[] = {-1, 0, 1, 0, -1};
    static constexpr float quarterSin[] = {0, -1, 0, 1, 0};

    // From here the placement is undone step by step: target pixels, minus the offset, rotated by
    // -theta, divided by the scales, then divided by the rectangle size. Reordering these steps
    // changes the result.
    Mat3 m = Mat3::scale(float(target->width), float(target->height));
    m = Mat3::translate(-(float(view.x) + float(geometry.translateX)),
                        -(float(view.y) + float(geometry.translateY))) * m;
    m = Mat3::rotateAbout(pivotX, pivotY, std::cos(-theta), std::sin(-theta)) * m;
    m = Mat3::translate(anchor.x, anchor.y) * Mat3::scale(1 / scaleX, 1 / scaleY) *
        Mat3::translate(-anchor.x, -anchor.y) * m;
    m = Mat3::scale(1 / vw, 1 / vh) * m;
    // Flips act on unit coordinates, where x becomes 1 - x, so they must follow the division by
    // the rectangle size.
    if (geometry.flipX)
        m = Mat3{{{-1, 0, 1}, {0, 1, 0}, {0, 0, 1}}} * m;
    if (geometry.flipY)
        m = Mat3{{{1, 0, 0}, {0, -1, 1}, {0, 0, 1}}} * m;
    // Last, because it leads from the upright picture back to the stored one. For q = 1 a point
    // (x, y) becomes (1 - y, x).
    m = Mat3::rotateAbout(0.5f, 0.5f, quarterCos[q + 2], quarterSin[q + 2]) * m;

    FrameTransformMatrix result = m.columns();
    // Extreme or NaN adjustments pass the zero test above and show up here as infinite or NaN
    // elements.
    for (float element : result)
        if (!std::isfinite(element))
            return nothingShows;
    return result;
}

} // namespace tessarine
