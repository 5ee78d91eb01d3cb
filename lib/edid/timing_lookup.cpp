// Lookups in the standard timing tables and the comparisons they rely on.
#include "edid/standard_timings.h"
#include "edid/edid_state.h"

using namespace edid_tables;

const timings* find_dmt_id(unsigned char dmt_id) {
    for (unsigned i = 0; i < dmt_timings_count; i++)
        if (dmt_timings[i].dmt_id == dmt_id)
            return &dmt_timings[i].t;
    return nullptr;
}

// The scan stops at the first entry with this code. dmt_id is written on both paths and is 0 when
// nothing matches, so callers can test either the pointer or the id.
const timings* find_std_id(unsigned short std_id, unsigned char& dmt_id) {
    for (unsigned i = 0; i < dmt_timings_count; i++) {
        if (dmt_timings[i].std_id == std_id) {
            dmt_id = dmt_timings[i].dmt_id;
            return &dmt_timings[i].t;
        }
    }
    dmt_id = 0;
    return nullptr;
}

// timings_close_match rejects identical timings, so an entry equal to t is passed over and the
// scan goes on. A miss sets dmt to 0 and returns null.
const timings* close_match_to_dmt(const timings& t, unsigned& dmt) {
    for (unsigned i = 0; i < dmt_timings_count; i++) {
        if (timings_close_match(t, dmt_timings[i].t)) {
            dmt = dmt_timings[i].dmt_id;
            return &dmt_timings[i].t;
        }
    }
    dmt = 0;
    return nullptr;
}

// The codes lie in two tables with a gap between them, each indexed from its own first code: 127
// is entry 126 of the low table, 200 is entry 7 of the high one. For 0, 128 to 192 and 220 upwards
// the result is null, so callers may pass any byte but must check the pointer.
const timings* find_vic_id(unsigned char vic) {
    if (vic >= 1 && vic <= 127)
        return &vic_timings_low[vic - 1];
    if (vic >= 193 && vic <= 219)
        return &vic_timings_high[vic - 193];
    return nullptr;
}

const timings* find_hdmi_vic_id(unsigned char hdmi_vic) {
    if (hdmi_vic >= 1 && hdmi_vic <= 4)
        return find_vic_id(hdmi_vic_to_vic[hdmi_vic - 1]);
    return nullptr;
}

// Walks the same two ranges as find_vic_id, low codes first, so the lowest closely matching VIC
// wins. The offsets 1 and 193 must stay in step with that function.
const timings* cta_close_match_to_vic(const timings& t, unsigned& vic) {
    for (unsigned v = 1; v <= 127; v++) {
        if (timings_close_match(t, vic_timings_low[v - 1])) {
            vic = v;
            return &vic_timings_low[v - 1];
        }
    }
    for (unsigned v = 193; v <= 219; v++) {
        if (timings_close_match(t, vic_timings_high[v - 193])) {
            vic = v;
            return &vic_timings_high[v - 193];
        }
    }
    vic = 0;
    return nullptr;
}

// The four outputs are written only when true is returned; for a rid outside 1 to 28 they keep the
// caller's values.
bool find_rid(unsigned char rid, unsigned& width, unsigned& height, unsigned& hratio,
              unsigned& vratio) {
    if (rid < 1 || rid > 28)
        return false;
    const Rid& r = rids[rid - 1];
    width = r.hact;
    height = r.vact;
    hratio = r.hratio;
    vratio = r.vratio;
    return true;
}

// Stricter than timings_close_match: the aspect ratio and rb_version must agree too, and each
// porch and sync width is compared by itself instead of as a sum.
bool match_timings(const timings& t1, const timings& t2) {
    return t1.h_active == t2.h_active && t1.v_active == t2.v_active &&
           t1.h_ratio == t2.h_ratio && t1.v_ratio == t2.v_ratio &&
           t1.pixel_clock_khz == t2.pixel_clock_khz && t1.rb_version == t2.rb_version &&
           t1.is_interlaced == t2.is_interlaced && t1.h_front_porch == t2.h_front_porch &&
           t1.h_sync_width == t2.h_sync_width && t1.h_back_porch == t2.h_back_porch &&
           t1.h_sync_positive == t2.h_sync_positive && t1.v_front_porch == t2.v_front_porch &&
           t1.v_sync_width == t2.v_sync_width && t1.v_back_porch == t2.v_back_porch &&
           t1.v_sync_positive == t2.v_sync_positive;
}

bool timings_close_match(const timings& t1, const timings& t2) {
    // A border on either side rules out a close match, even when both timings have the same one.
    if (t1.h_border || t1.v_border || t2.h_border || t2.v_border)
        return false;
    if (t1.h_active != t2.h_active || t1.v_active != t2.v_active ||
        t1.is_interlaced != t2.is_interlaced || t1.pixel_clock_khz != t2.pixel_clock_khz)
        return false;
    // Only the blanking totals have to agree here. Horizontal 88 + 44 + 148 and 48 + 32 + 200 both
    // give 280, so these two pass although their syncs sit in different places.
    if (t1.h_front_porch + t1.h_sync_width + t1.h_back_porch !=
            t2.h_front_porch + t2.h_sync_width + t2.h_back_porch ||
        t1.v_front_porch + t1.v_sync_width + t1.v_back_porch !=
            t2.v_front_porch + t2.v_sync_width + t2.v_back_porch)
        return false;
    // Timings whose porches, syncs and polarities are all equal are not "close" but the same, so
    // they give false; at least one of these values has to differ.
    return !(t1.h_front_porch == t2.h_front_porch && t1.h_sync_width == t2.h_sync_width &&
             t1.h_back_porch == t2.h_back_porch && t1.h_sync_positive == t2.h_sync_positive &&
             t1.v_front_porch == t2.v_front_porch && t1.v_sync_width == t2.v_sync_width &&
             t1.v_back_porch == t2.v_back_porch && t1.v_sync_positive == t2.v_sync_positive);
}

// Euclid's algorithm: 1920 and 1080 leave remainders 840, 240, 120 and 0, giving 120. If one
// argument is 0 the other is returned, so the result is 0 only when both are.
unsigned gcd(unsigned a, unsigned b) {
    while (b) {
        unsigned t = b;
        b = a % b;
        a = t;
    }
    return a;
}

void calc_ratio(timings* t) {
    unsigned d = gcd(t->h_active, t->v_active);
    // Both sizes are 0 here, and dividing by d would be a division by zero. An h_ratio of 0 marks
    // the ratio as unknown; v_ratio is left as it was.
    if (d == 0) {
        t->h_ratio = 0;
        return;
    }
    t->h_ratio = t->h_active / d;
    t->v_ratio = t->v_active / d;
}

namespace {

// The VIC with the active size, picture aspect ratio and whole frame rate of each RID at the
// rates 24 to 120 Hz, found once in the VIC table (the CTA-861 correspondence is exactly that).
struct RidVicTable {
    // Indexed directly by RID and rate index, so row 0 and column 0 stay unused. A 0 entry means
    // no VIC was found, which also lets the search loop use it as its "not yet found" test.
    unsigned char vic[29][9] = {};
    RidVicTable() {
        for (unsigned rid = 1; rid <= 28; rid++) {
            const Rid& r = rids[rid - 1];
            for (unsigned idx = 1; idx <= 8; idx++) {
                // Stops at the first hit, so the lowest fitting VIC is kept. Codes in the gap
                // between the two tables come back null and are skipped.
                for (unsigned v = 1; v <= 219 && !vic[rid][idx]; v++) {
                    const timings* t = find_vic_id(v);
                    if (!t || t->is_interlaced || t->h_active != r.hact ||
                        t->v_active != r.vact || t->h_ratio != r.hratio ||
                        t->v_ratio != r.vratio)
                        continue;
                    const double htotal = t->h_active + t->h_front_porch + t->h_sync_width +
                                          t->h_back_porch;
                    const double vtotal = t->v_active + t->v_front_porch + t->v_sync_width +
                                          t->v_back_porch;
                    // Pixels per second divided by pixels per frame: 148500 kHz with totals of
                    // 2200 by 1125 gives exactly 60 Hz.
                    const double rate = t->pixel_clock_khz * 1000.0 / (htotal * vtotal);
                    const double wanted = cta_vf_rates[idx];
                    // The narrow tolerance absorbs floating-point rounding but keeps out
                    // neighbours such as 59.94 Hz when 60 is wanted.
                    if (rate > wanted - 0.001 && rate < wanted + 0.001)
                        vic[rid][idx] = (unsigned char)v;
                }
            }
        }
    }
};

} // namespace

unsigned char rid_to_vic(unsigned char rid, unsigned rate_index) {
    // Built on the first call; C++ makes this initialisation thread-safe, and later calls only
    // read the table.
    static const RidVicTable table;
    if (rid < 1 || rid > 28 || rate_index < 1 || rate_index > 8)
        return 0;
    return table.vic[rid][rate_index];
}

namespace {

// Every RID at every frame rate: at most 420 timings, computed once.
struct RidOvtTable {
    // Row 0 and column 0 stay zeroed, because RIDs and rate indexes both count from 1.
    timings t[29][16] = {};
    RidOvtTable() {
        for (unsigned rid = 1; rid <= 28; rid++) {
            const Rid& r = rids[rid - 1];
            for (unsigned idx = 1; idx <= 15; idx++)
                t[rid][idx] = calc_ovt_mode(r.hact, r.vact, r.hratio, r.vratio, cta_vf_rates[idx]);
        }
    }
};

} // namespace

const timings* rid_ovt_timing(unsigned char rid, unsigned rate_index) {
    static const RidOvtTable table;
    // Rate indexes go up to 15 here, while rid_to_vic stops at 8. The returned pointer refers to
    // the static table, so the caller must not free it.
    if (rid < 1 || rid > 28 || rate_index < 1 || rate_index > 15)
        return nullptr;
    return &table.t[rid][rate_index];
}
