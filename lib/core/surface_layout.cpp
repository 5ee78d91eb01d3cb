/*
 * Derives line sizes, plane rows and buffer sizes for each picture type. ruleOf is the single
 * table behind these: compute turns its rule into line sizes rounded up to 64 bytes, and the
 * public size functions build on the rule or on compute. Types without a rule, such as nv12 or
 * dxt1_rgb, make compute and preferredLinesize return false and preferredBufferSize return 0.
 * Sizes are worked out in 64 bits and checked before they are narrowed or returned.
 */
#include "core/surface_layout.h"

namespace tessarine {

namespace surface_layout {

namespace {

// How a type's raw line sizes follow from the width, and how its tight buffer size is counted.
struct Rule {
    // Raw line sizes of planes 1 and 2: None gives neither, Half gives width / 2, EvenWidth gives
    // the width rounded up to even, and Same repeats plane 0. Alpha gives plane 1 one byte per
    // pixel and leaves plane 2 out.
    enum Chroma { None, Half, EvenWidth, Same, Alpha };
    // Bytes per pixel of plane 0 (all planes for Same).
    uint32_t bytesPerPixel;
    Chroma chroma;
    // Bytes per pixel of the tight buffer; 0: the planes at their line sizes.
    uint32_t packedBytesPerPixel;
};

// A type added here gains line sizes, a buffer size and allocation at once. If its planes 1 and 2
// have fewer rows than the picture, it must be added to chromaRows as well.
bool ruleOf(SurfaceType type, Rule& rule) {
    switch (type) {
    case SurfaceType::rgb32:
    case SurfaceType::rgbx:
    case SurfaceType::bgrx:
    case SurfaceType::bgr32:
    case SurfaceType::rgb_p10:
    case SurfaceType::r10k:
    case SurfaceType::dpx_rgb10_a_be:
    case SurfaceType::dpx_rgb10_a_le:
        rule = {4, Rule::None, 4};
        return true;
    case SurfaceType::rgb24:
    case SurfaceType::bgr24:
        rule = {3, Rule::None, 3};
        return true;
    case SurfaceType::gray:
        rule = {1, Rule::None, 1};
        return true;
    case SurfaceType::rgba64:
    case SurfaceType::b64a:
        rule = {8, Rule::None, 8};
        return true;
    case SurfaceType::rgb48:
        rule = {6, Rule::None, 6};
        return true;
    case SurfaceType::gbrp10:
        // Three planes of 2 bytes per pixel make the 6 bytes of the tight size.
        rule = {2, Rule::Same, 6};
        return true;
    case SurfaceType::yuv422:
    case SurfaceType::yuv420:
        // With 0 as the last value, the buffer size is counted from the rounded line sizes instead
        // of from the pixels.
        rule = {1, Rule::Half, 0};
        return true;
    case SurfaceType::yuv420p10:
    case SurfaceType::yuv422p10:
    case SurfaceType::yuv422s:
    case SurfaceType::yuv420s:
        rule = {2, Rule::EvenWidth, 0};
        return true;
    case SurfaceType::yuv444p10:
        rule = {2, Rule::Same, 0};
        return true;
    case SurfaceType::yuv444:
    case SurfaceType::yuv444s:
        rule = {2, Rule::Same, 6};
        return true;
    case SurfaceType::yuvy:
        // The tight size counts 2 bytes per pixel although three planes get line sizes, so for
        // this type allocate ends up using the larger extent of the planes.
        rule = {2, Rule::Same, 2};
        return true;
    case SurfaceType::uyvy:
        rule = {2, Rule::None, 2};
        return true;
    case SurfaceType::uyva:
        rule = {2, Rule::Alpha, 3};
        return true;
    default:
        return false;
    }
}

// Adding 63 and clearing the low six bits gives the next multiple of 64: 300 becomes 320, while
// 320 and 0 stay as they are.
uint64_t roundUp64(uint64_t bytes) { return (bytes + 63) & ~uint64_t{63}; }

// Tests the numeric values of the enumerators, so renumbering them changes which types
// preferredPlaneHeight accepts.
bool isYuv(SurfaceType type) {
    return static_cast<int32_t>(type) >= 100 && static_cast<int32_t>(type) <= 109;
}

} // namespace

uint32_t chromaRows(SurfaceType type, uint32_t height) {
    switch (type) {
    case SurfaceType::yuv420:
    case SurfaceType::yuv420p10:
    case SurfaceType::yuv420s:
        // Rounds up without the overflow that height + 1 would have at the largest height: 1080
        // gives 540 and 1081 gives 541.
        return height / 2 + height % 2;
    default:
        return height;
    }
}

// For yuv420 at 1920x1080 this gives line sizes 1920, 960, 960 and rows 1080, 540, 540. Rows are
// filled in for planes 1 and 2 even when their line size is 0, where they add nothing to a size.
// For a type without a rule, out is untouched.
bool compute(SurfaceType type, uint32_t width, uint32_t height, Layout& out) {
    Rule rule{};
    if (!ruleOf(type, rule))
        return false;
    // Widened before multiplying: 8 bytes per pixel at a width of 536870912 is 4294967296, one
    // more than 32 bits can hold. Callers that need 32 bits check for this themselves.
    const uint64_t w = width;
    uint64_t raw[3] = {rule.bytesPerPixel * w, 0, 0};
    switch (rule.chroma) {
    case Rule::None:
        break;
    case Rule::Half:
        raw[1] = raw[2] = w / 2;
        break;
    case Rule::EvenWidth:
        // A width of 5 gives 6.
        raw[1] = raw[2] = (w + 1) & ~uint64_t{1};
        break;
    case Rule::Same:
        raw[1] = raw[2] = raw[0];
        break;
    case Rule::Alpha:
        raw[1] = w;
        break;
    }
    const uint32_t chroma = chromaRows(type, height);
    for (int p = 0; p < 3; ++p) {
        out.linesizes[p] = roundUp64(raw[p]);
        out.rows[p] = p == 0 ? height : chroma;
    }
    return true;
}

} // namespace surface_layout

const char* surface_type_str(SurfaceType type) {
    switch (type) {
    case SurfaceType::rgb32: return "rgb32";
    case SurfaceType::rgb24: return "rgb24";
    case SurfaceType::rgbx: return "rgbx";
    case SurfaceType::bgrx: return "bgrx";
    case SurfaceType::bgr32: return "bgr32";
    case SurfaceType::bgr24: return "bgr24";
    case SurfaceType::gray: return "gray";
    case SurfaceType::rgba64: return "rgba64";
    case SurfaceType::rgb48: return "rgb48";
    case SurfaceType::rgb_p10: return "rgb_p10";
    case SurfaceType::gbrp10: return "gbrp10";
    case SurfaceType::yuv422: return "yuv422";
    case SurfaceType::yuv420: return "yuv420";
    case SurfaceType::yuv420p10: return "yuv420p10";
    case SurfaceType::yuv422p10: return "yuv422p10";
    case SurfaceType::yuv444p10: return "yuv444p10";
    case SurfaceType::yuv444: return "yuv444";
    case SurfaceType::yuv422s: return "yuv422s";
    case SurfaceType::yuv420s: return "yuv420s";
    case SurfaceType::yuv444s: return "yuv444s";
    case SurfaceType::yuvy: return "yuvy";
    case SurfaceType::uyvy: return "uyvy";
    case SurfaceType::uyva: return "uyva";
    case SurfaceType::v210: return "v210";
    case SurfaceType::r10k: return "r10k";
    case SurfaceType::b64a: return "b64a";
    case SurfaceType::dxt1_rgb: return "dxt1_rgb";
    case SurfaceType::dxt5_rgba: return "dxt5_rgba";
    case SurfaceType::dxt5_ycocgr: return "dxt5_ycocgr";
    case SurfaceType::dxt5_ycocgr_rgtc: return "dxt5_ycocgr_rgtc";
    case SurfaceType::notchlc: return "notchlc";
    case SurfaceType::nv12: return "nv12";
    case SurfaceType::p010: return "p010";
    case SurfaceType::prkl: return "prkl";
    case SurfaceType::zvx: return "zvx";
    case SurfaceType::zvx_alpha: return "zvx_alpha";
    case SurfaceType::zvx_hq: return "zvx_hq";
    case SurfaceType::zvx_hq_alpha: return "zvx_hq_alpha";
    case SurfaceType::vaapi: return "vaapi";
    case SurfaceType::vdpau: return "vdpau";
    case SurfaceType::dpx_rgb10_a_be: return "dpx_rgb10_a_be";
    case SurfaceType::dpx_rgb10_a_le: return "dpx_rgb10_a_le";
    case SurfaceType::generic: return "generic";
    case SurfaceType::opengl: return "opengl";
    case SurfaceType::compressed: return "compressed";
    case SurfaceType::audio: return "audio";
    case SurfaceType::error: return "<error>";
    }
    // Reached only by a value that matches no enumerator above.
    return "unknown";
}

// Returns 0 both for a type without a rule and for a size beyond 64 bits, so 0 does not tell the
// two apart. The result can be smaller than the rounded planes need; allocate takes the larger of
// the two.
uint64_t preferredBufferSize(SurfaceType type, unsigned int width, unsigned int height) {
    using namespace surface_layout;
    Rule rule{};
    if (!ruleOf(type, rule))
        return 0;
    uint64_t size = 0;
    if (rule.packedBytesPerPixel != 0) {
        // w·h always fits in 64 bits; the bytes per pixel may not.
        if (!multiply(uint64_t{width} * height, rule.packedBytesPerPixel, size))
            return 0;
        return size;
    }
    Layout layout;
    // The result needs no check, since ruleOf has already accepted the type. For yuv420 at
    // 1920x1080 the sum is 2073600 + 1920 * 540 = 3110400.
    compute(type, width, height, layout);
    uint64_t luma = 0;
    uint64_t chroma = 0;
    if (!multiply(layout.linesizes[0], height, luma) ||
        !multiply(layout.linesizes[1] + layout.linesizes[2], layout.rows[1], chroma) ||
        !add(luma, chroma, size))
        return 0;
    return size;
}

bool preferredLinesize(SurfaceType type, unsigned int width, unsigned int* linesizes) {
    surface_layout::Layout layout;
    // Line sizes do not depend on the height, so 1 serves for any picture.
    if (!surface_layout::compute(type, width, 1, layout))
        return false;
    // All three are checked before the first is stored, so a false result leaves the caller's
    // array unchanged.
    for (uint64_t size : layout.linesizes)
        if (size > UINT32_MAX)
            return false;
    for (int p = 0; p < 3; ++p)
        linesizes[p] = static_cast<unsigned int>(layout.linesizes[p]);
    return true;
}

// Answers for the types accepted by isYuv only; for others the heights are left unchanged.
bool preferredPlaneHeight(SurfaceType type, unsigned int height, unsigned int* heights) {
    if (!surface_layout::isYuv(type))
        return false;
    heights[0] = height;
    heights[1] = heights[2] = surface_layout::chromaRows(type, height);
    return true;
}

} // namespace tessarine
