// The formulas that turn a size and a refresh rate into a full timing: VESA GTF (default
// curve), VESA CVT with reduced blanking versions 1 to 3, and CTA-861 OVT.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "edid/timings.h"

namespace {

// Absurd sizes and rates (a refresh rate beyond what the blanking allows, a 65536-pixel line)
// give values beyond the integer fields, or negative or not-a-number ones: they saturate.
uint32_t toU32(double value) {
    // The negated comparison also catches not-a-number, for which every ordering test is false.
    if (!(value > 0))
        return 0;
    return value >= 4294967295.0 ? 0xffffffffu : uint32_t(value);
}

int32_t toI32(double value) {
    // std::clamp would let not-a-number through, and converting that to an integer is undefined.
    if (std::isnan(value))
        return 0;
    return int32_t(std::clamp(value, -2147483648.0, 2147483647.0));
}

} // namespace

// Rewrites t in place from its active size and is_interlaced. The refresh is a frame rate;
// interlaced timings are worked out per field at twice that rate. For 1024 x 768 at 60 Hz the
// result is 1344 pixels by 795 lines at 64109 kHz, with horizontal porches of 56 and 160 around a
// sync of 104.
void edid_gtf_mode(unsigned refresh, timings& t) {
    const double C_PRIME = 30;
    const double M_PRIME = 300;
    const double MIN_VSYNC_BP = 550;
    const bool interlaced = t.is_interlaced;

    const double field_lines = interlaced ? std::round(t.v_active / 2.0) : t.v_active;
    const double field_rate = interlaced ? refresh * 2.0 : refresh;
    const double interlace = interlaced ? 0.5 : 0;

    const double h_pixels = std::round(t.h_active / 8.0) * 8;
    t.h_active = toU32(h_pixels);

    const double h_period_est =
        (1.0 / field_rate - MIN_VSYNC_BP / 1000000.0) / (field_lines + 1 + interlace) * 1000000.0;
    const double vsync_bp = std::round(MIN_VSYNC_BP / h_period_est);
    const double total_v_lines = field_lines + vsync_bp + interlace + 1;
    // Rounding vsync_bp to whole lines has shifted the field rate away from the request, so the
    // line period is scaled to bring it back before the blanking and the clock are derived from
    // it.
    const double v_field_rate_est = 1000000.0 / h_period_est / total_v_lines;
    const double h_period = h_period_est / (field_rate / v_field_rate_est);
    const double duty_cycle = C_PRIME - M_PRIME * h_period / 1000.0;
    // Blanking in steps of 16 pixels keeps its half, and thus both porches, a multiple of 8.
    const double h_blank = std::round(h_pixels * duty_cycle / (100.0 - duty_cycle) / 16) * 16;
    const double total_pixels = h_pixels + h_blank;
    const double h_sync = std::round(total_pixels * 0.08 / 8) * 8;

    t.pixel_clock_khz = toU32(std::round(total_pixels / h_period * 1000.0));
    t.h_front_porch = toI32(h_blank / 2 - h_sync);
    t.h_sync_width = toI32(h_sync);
    t.h_back_porch = toI32(h_blank / 2);
    t.v_front_porch = 1;
    t.v_sync_width = 3;
    t.v_back_porch = toI32(vsync_bp - 3);
    t.h_sync_positive = false;
    t.v_sync_positive = true;
    t.rb_version = 0;
    t.h_border = t.v_border = 0;
    t.even_v_total = false;
    t.v_polarity_unset = false;
    t.image_width_mm = t.image_height_mm = 0;
    t.ycbcr420_only = false;
}

// Builds a CVT timing from scratch: rb 0 uses the normal blanking curve, 1 to 3 the reduced
// blanking versions. ip_freq_rqd is a frame rate and is doubled for interlaced timings. The
// meaning of alt depends on rb: a clock lower by 1000/1001 for version 2, a 160-pixel default
// blank for version 3.
timings calc_cvt_mode(unsigned h_pixels, unsigned v_lines, double ip_freq_rqd, unsigned rb,
                      bool int_rqd, bool margins_rqd, bool alt, unsigned rb_h_blank,
                      unsigned rb_v_blank, bool early_vsync_rqd) {
    timings t{};
    t.h_active = h_pixels;
    t.v_active = v_lines;
    t.is_interlaced = int_rqd;

    // Version 2 works in single pixels and 1 kHz clock steps, the others in cells of 8 pixels and
    // steps of 0.25 MHz.
    const double cell_gran = rb == 2 ? 1 : 8;
    const double clock_step = rb == 2 ? 0.001 : 0.25;
    const double h_pixels_rnd = std::floor(h_pixels / cell_gran) * cell_gran;
    const double v_lines_rnd = int_rqd ? std::floor(v_lines / 2.0) : v_lines;
    const double v_field_rate_rqd = int_rqd ? ip_freq_rqd * 2 : ip_freq_rqd;
    const double interlace = int_rqd ? 0.5 : 0;
    const double left_margin =
        margins_rqd ? std::floor(h_pixels_rnd * 1.8 / 100 / cell_gran) * cell_gran : 0;
    const double top_margin = margins_rqd ? std::floor(0.018 * v_lines_rnd) : 0;
    const double total_active_pixels = h_pixels_rnd + 2 * left_margin;

    // The sync width encodes the aspect ratio. The tests use integer division and need an exact
    // hit: 1920 x 1080 matches 16:9 and gets 5, while 1366 x 768 misses (768 * 16 / 9 is 1365) and
    // ends up with 10.
    unsigned v_sync;
    if (rb == 2 || rb == 3)
        v_sync = 8;
    else if (h_pixels == v_lines * 4 / 3)
        v_sync = 4;
    else if (h_pixels == v_lines * 16 / 9)
        v_sync = 5;
    else if (h_pixels == v_lines * 16 / 10)
        v_sync = 6;
    else if (!(v_lines % 4) && h_pixels == v_lines * 5 / 4)
        v_sync = 7;
    else if (h_pixels == v_lines * 15 / 9)
        v_sync = 7;
    else
        v_sync = 10;

    double clock_steps;
    if (rb) {
        double h_blank;
        if (rb == 1)
            h_blank = 160;
        else if (rb == 2)
            h_blank = 80;
        else {
            h_blank = alt ? 160 : 80;
            if (rb_h_blank)
                h_blank = std::clamp((rb_h_blank / 8) * 8, 80u, 200u);
        }
        double min_vblank = 460;
        if (rb == 3 && rb_v_blank > 460)
            min_vblank = rb_v_blank;
        const unsigned v_fp_min = rb == 1 ? 3 : 1;
        const unsigned v_bp_min = rb == 1 ? 7 : 6;

        // Times are in microseconds. For 1920 x 1080 at 60 Hz with version 1, the line period is
        // about 15.006, so 460 microseconds need 31 blanking lines. With 2080 x 1111 in total, the
        // clock is cut from 138.65 to 138.5 MHz.
        const double h_period_est =
            (1000000.0 / v_field_rate_rqd - min_vblank) / (v_lines_rnd + 2 * top_margin);
        const double vbi_lines = std::floor(min_vblank / h_period_est) + 1;
        const double act_vbi_lines = std::max(vbi_lines, double(v_fp_min + v_sync + v_bp_min));
        double v_bp;
        if (rb == 1)
            v_bp = act_vbi_lines - 3 - v_sync;
        else if (rb == 3 && early_vsync_rqd)
            v_bp = std::floor(vbi_lines / 2);
        else
            v_bp = v_bp_min;
        const double total_v_lines = v_lines_rnd + act_vbi_lines + 2 * top_margin + interlace;
        const double total_pixels = total_active_pixels + h_blank;
        const double multiplier = (rb == 2 && alt) ? 1000.0 / 1001.0 : 1;
        const double steps =
            v_field_rate_rqd * total_v_lines * total_pixels * multiplier / 1000000.0 / clock_step;
        // Version 3 rounds the clock up, so the rate does not drop below the request; the other
        // versions round down and do not exceed it.
        clock_steps = rb == 3 ? std::ceil(steps) : std::floor(steps);

        t.v_back_porch = toI32(v_bp);
        // The front porch takes whatever the back porch and sync leave, so the vertical parts
        // still add up to act_vbi_lines.
        t.v_front_porch = toI32(act_vbi_lines - v_bp - v_sync);
        t.h_sync_width = 32;
        t.h_front_porch = rb == 3 ? 8 : toI32(h_blank / 2 - 32);
        t.h_back_porch = toI32(h_blank - t.h_front_porch - t.h_sync_width);
        t.h_sync_positive = true;
        t.v_sync_positive = false;
    } else {
        const double h_period_est = (1 / v_field_rate_rqd - 550 / 1000000.0) /
                                    (v_lines_rnd + 2 * top_margin + 3 + interlace) * 1000000.0;
        // The minimum of v_sync + 7 guarantees at least 7 lines of back porch, even when 550
        // microseconds span fewer lines.
        const double v_sync_bp =
            std::max(double(v_sync + 7), std::floor(550 / h_period_est) + 1);
        // The curve falls as lines get longer; beyond a period of about 33.3 microseconds it is
        // held at 20 percent.
        const double duty_cycle = std::max(20.0, 30 - 300 * h_period_est / 1000);
        const double h_blank =
            std::floor(total_active_pixels * duty_cycle / (100 - duty_cycle) / 16) * 16;
        const double total_pixels = total_active_pixels + h_blank;
        const double h_sync = std::floor(0.08 * total_pixels / 8) * 8;
        clock_steps = std::floor(total_pixels / h_period_est / clock_step);

        t.v_back_porch = toI32(v_sync_bp - v_sync);
        t.v_front_porch = 3;
        t.h_sync_width = toI32(h_sync);
        t.h_front_porch = toI32(h_blank / 2 - h_sync);
        t.h_back_porch = toI32(h_blank - double(t.h_front_porch) - t.h_sync_width);
        t.h_sync_positive = false;
        t.v_sync_positive = true;
    }
    t.v_sync_width = int32_t(v_sync);
    t.pixel_clock_khz = toU32(std::round(clock_step * clock_steps * 1000));
    t.h_border = toI32(left_margin);
    t.v_border = toI32(top_margin);
    t.rb_version = rb;
    // Bit 7 records alt next to the version number; edid_cvt_mode splits the two again when it
    // recalculates a timing.
    if (alt && (rb == 2 || rb == 3))
        t.rb_version |= 0x80;
    calc_ratio(&t);
    return t;
}

void edid_cvt_mode(unsigned refresh, timings& t, unsigned rb_h_blank, unsigned rb_v_blank,
                   bool early_vsync_rqd) {
    // calc_cvt_mode returns a fresh timing with its own ratio, so the caller's ratio is saved here
    // and restored afterwards. Other fields that the formula does not set are not carried over.
    const unsigned hratio = t.h_ratio;
    const unsigned vratio = t.v_ratio;
    t = calc_cvt_mode(t.h_active, t.v_active, refresh, t.rb_version & ~0x80u, t.is_interlaced,
                      false, t.rb_version & 0x80, rb_h_blank, rb_v_blank, early_vsync_rqd);
    t.h_ratio = hratio;
    t.v_ratio = vratio;
}

namespace {

// Isolates the largest power of two that divides the value: 2200 gives 8. Zero gives 0, so
// ovtSearch, which divides by the result, needs a non-zero h.
uint64_t lowestSetBit(uint64_t value) {
    return value & (~value + 1);
}

struct OvtCandidate {
    uint64_t h = 0;
    uint64_t v = 0;
    uint64_t product = UINT64_MAX;
};

// The smallest h x v, h from `startH` in steps of `pixelGran`, v from `startV` in steps of
// `lineGran`, whose frame length divides into whole frames of the base rate and whose pixel
// rate divided by h's power-of-two factor stays within the 650 MHz limit.
OvtCandidate ovtSearch(uint64_t startH, uint64_t startV, uint64_t pixelGran, uint64_t lineGran,
                       uint64_t divisor, uint64_t baseRate) {
    // Past this width the limit can no longer be met; it keeps absurd sizes from looping.
    const uint64_t hLimit = startH + (uint64_t(1) << 24);
    OvtCandidate best;
    for (uint64_t v = startV;; v += lineGran) {
        // No later v can beat the best product once even the narrowest line exceeds it. This is
        // what ends the search after a success.
        if (best.product != UINT64_MAX && startH * v > best.product)
            break;
        bool found = false;
        for (uint64_t h = startH; h < hLimit; h += pixelGran) {
            const uint64_t product = h * v;
            if (product % divisor == 0 &&
                product * baseRate / lowestSetBit(h) <= 650000000ull) {
                // The strict comparison keeps the earlier candidate on a tie, which is the one
                // with fewer lines.
                if (product < best.product)
                    best = {h, v, product};
                found = true;
                // Wider lines only raise the product for this v, so the first fit is its best.
                break;
            }
        }
        // Without any candidate the break above cannot trigger, so the search gives up after a
        // bounded number of line steps.
        if (!found && best.product == UINT64_MAX && v > startV + 64 * lineGran)
            break;
    }
    return best;
}

} // namespace

// Computes an OVT timing. With a zero refresh or height, or when the search finds nothing, the
// result carries only the size and ratio, so callers can recognise it by its zero clock. A ratio
// with a zero part is replaced through calc_ratio.
timings calc_ovt_mode(unsigned h_active, unsigned v_active, unsigned hratio, unsigned vratio,
                      unsigned refresh) {
    timings t{};
    t.h_active = h_active;
    t.v_active = v_active;
    t.h_ratio = hratio;
    t.v_ratio = vratio;
    if (!refresh || !v_active) {
        if (!hratio || !vratio)
            calc_ratio(&t);
        return t;
    }

    uint64_t baseRate = refresh;
    uint64_t lineGran = 1;
    // Related rates share the pixel rate and line length of one base rate and differ only in
    // vertical blanking. At 50 Hz the search runs for 60 Hz, and the line total is stretched
    // afterwards.
    switch (refresh) {
    case 24: case 25: case 30: baseRate = 30; lineGran = 20; break;
    case 48: case 50: case 60: baseRate = 60; lineGran = 20; break;
    case 100: case 120: baseRate = 120; lineGran = 5; break;
    case 200: case 240: baseRate = 240; lineGran = 5; break;
    case 300: case 360: baseRate = 360; lineGran = 5; break;
    case 400: case 480: baseRate = 480; lineGran = 5; break;
    default: break;
    }

    const double lineTime = (1000000.0 / double(baseRate) - 460) / v_active;
    uint64_t minVTotal = v_active + uint64_t(std::ceil(460 / lineTime));
    const uint64_t vTotal = (minVTotal + lineGran - 1) / lineGran * lineGran;
    const uint64_t minHBlank =
        32 * uint64_t(std::ceil(195000.0 / double(vTotal * baseRate))) + 32;
    const uint64_t minHTotal = h_active + std::max<uint64_t>(80, minHBlank);
    // Estimates how far the pixel rate exceeds 650 MHz and makes the line length a multiple of the
    // next power of two, so that ovtSearch can meet its limit. An estimate of 6 GHz gives 10 and
    // hence steps of 16 pixels.
    const uint64_t maxRatio = uint64_t(std::ceil(double(vTotal * minHTotal * baseRate) / 650000000.0));
    uint64_t pow2 = 1;
    while (pow2 < maxRatio)
        pow2 <<= 1;
    const uint64_t pixelGran = std::max<uint64_t>(8, pow2);
    const uint64_t startHTotal = (minHTotal + pixelGran - 1) / pixelGran * pixelGran;
    // A frame length divisible by this makes the pixel rate a whole number of kHz, so the later
    // division by 1000 is exact. A base rate of 60 gives 50.
    const uint64_t divisor = 1000 / gcd(1000, unsigned(baseRate));
    const uint64_t altStartHTotal = h_active + std::max<uint64_t>(128, 2 * minHBlank);

    OvtCandidate best = ovtSearch(startHTotal, vTotal, pixelGran, lineGran, divisor, baseRate);
    // From 590 MHz up, the line needs a larger blank, at least 128 pixels; a narrower first result
    // is discarded and the search repeated from the wider start.
    if (best.product != UINT64_MAX && best.product * baseRate >= 590000000ull &&
        best.h < altStartHTotal)
        best = ovtSearch(altStartHTotal, vTotal, pixelGran, lineGran, divisor, baseRate);
    if (best.product == UINT64_MAX) {
        if (!hratio || !vratio)
            calc_ratio(&t);
        return t;
    }

    const uint64_t pixelRate = best.product * baseRate;
    const uint64_t lineDiv = best.h * 1000000ull;
    // Rounded up, this is the number of lines in 400 microseconds. Sync and back porch together
    // fill exactly these lines.
    const uint64_t lines400us = (pixelRate * 400 + lineDiv - 1) / lineDiv;
    // For 1920 x 1080 at 50 Hz the search gives 2080 x 1120 at 139776 kHz. Stretching by 60/50
    // makes 1344 lines; with 27 lines for sync and back porch, the front porch absorbs the
    // remaining 237.
    const uint64_t vTotalForRate = best.v * baseRate / refresh;
    t.pixel_clock_khz = uint32_t(pixelRate / 1000);
    t.v_front_porch = int32_t(vTotalForRate - v_active - lines400us);
    t.v_sync_width = 8;
    t.v_back_porch = int32_t(lines400us - 8);
    t.h_sync_width = 32;
    t.h_back_porch = 32;
    t.h_front_porch = int32_t(best.h - h_active - 64);
    t.h_sync_positive = true;
    t.v_sync_positive = true;
    if (!hratio || !vratio)
        calc_ratio(&t);
    return t;
}
