#pragma once
// Constant tables of standard timings shared by all decodes.
#include "edid/timings.h"

namespace edid_tables {

struct DmtTiming {
    unsigned char dmt_id;
    unsigned short std_id;  // standard timing two-byte code, 0 = none
    unsigned cvt_id;        // CVT three-byte code, 0 = none
    timings t;
};

// Established timings I and II in bit order: a DMT id, or a named timing when the id is 0.
struct EstablishedTiming {
    unsigned char dmt_id;
    const char* name;
    timings t;
};

struct Rid {
    unsigned short hact, vact, hratio, vratio;
};

extern const DmtTiming dmt_timings[];
extern const unsigned dmt_timings_count;
extern const EstablishedTiming established_timings12[17];
extern const unsigned char established_timings3_dmt[44];
extern const timings vic_timings_low[127];
extern const timings vic_timings_high[27];
extern const unsigned char hdmi_vic_to_vic[4];
extern const Rid rids[28];

} // namespace edid_tables
