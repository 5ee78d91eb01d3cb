#pragma once
// One video timing as the EDID decoder records it, and the pure formulas that compute
// timings from a size and a refresh rate.
#include <cstddef>
#include <cstdint>
#include <string>

struct timings {
    uint32_t h_active;
    uint32_t v_active;
    uint32_t h_ratio; // picture aspect ratio, 0 = unknown
    uint32_t v_ratio;
    uint32_t pixel_clock_khz;
    // 0 none, 1-3 CVT reduced blanking version; bit 0x80 the alternative form
    uint32_t rb_version;
    bool is_interlaced;
    int32_t h_front_porch;
    int32_t h_sync_width;
    int32_t h_back_porch;
    bool h_sync_positive;
    int32_t v_front_porch; // per field when interlaced
    int32_t v_sync_width;
    int32_t v_back_porch;
    bool v_sync_positive;
    int32_t h_border;
    int32_t v_border;
    bool even_v_total;     // interlaced field total without a half line
    bool v_polarity_unset; // digital composite sync carries no vertical polarity
    uint32_t image_width_mm;
    uint32_t image_height_mm;
    bool ycbcr420_only;

    bool operator==(const timings&) const = default;
};

struct timings_ext {
    timings timing{};
    std::string type_text;
    std::string flags_text;

    bool operator==(const timings_ext&) const = default;
};

// For hash sets of timings: sizes, clock and blanking tell real timings apart.
struct timings_hash {
    size_t operator()(const timings& t) const {
        size_t h = t.h_active;
        for (uint32_t v : {t.v_active, t.pixel_clock_khz, uint32_t(t.h_front_porch),
                           uint32_t(t.h_sync_width), uint32_t(t.h_back_porch),
                           uint32_t(t.v_front_porch), uint32_t(t.v_sync_width),
                           uint32_t(t.v_back_porch)})
            h = h * 1000003u ^ v;
        return h;
    }
};

struct timings_ext_hash {
    size_t operator()(const timings_ext& e) const { return timings_hash{}(e.timing); }
};

unsigned gcd(unsigned a, unsigned b);
// Fills the aspect ratio terms from the active size.
void calc_ratio(timings* t);

// Active size, aspect ratio, clock, blanking version, interlace, porches, syncs and
// polarities equal; borders, image size and the other flags are not compared.
bool match_timings(const timings& t1, const timings& t2);
// Same size, clock and blanking sums but differently placed syncs or polarities.
bool timings_close_match(const timings& t1, const timings& t2);

// VESA GTF, default curve, without margins: replaces the blanking of `t` (its active size and
// interlace flag are the input).
void edid_gtf_mode(unsigned refresh, timings& t);
// VESA CVT with reduced blanking versions 0 to 3.
timings calc_cvt_mode(unsigned h_pixels, unsigned v_lines, double ip_freq_rqd, unsigned rb,
                      bool int_rqd = false, bool margins_rqd = false, bool alt = false,
                      unsigned rb_h_blank = 0, unsigned rb_v_blank = 460,
                      bool early_vsync_rqd = false);
void edid_cvt_mode(unsigned refresh, timings& t, unsigned rb_h_blank = 0,
                   unsigned rb_v_blank = 460, bool early_vsync_rqd = false);
// CTA-861 Optimized Video Timing; `refresh` must be above 0.
timings calc_ovt_mode(unsigned h_active, unsigned v_active, unsigned hratio, unsigned vratio,
                      unsigned refresh);
