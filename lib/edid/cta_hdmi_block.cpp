// The HDMI Vendor-Specific Data Block: maximum TMDS clock, latencies, HDMI VICs and the 3D
// section. The other vendor-specific blocks are identified by the dispatcher and not decoded.
#include <algorithm>

#include <fmt/format.h>

#include "edid/edid_state.h"

// Checks an HDMI vendor block byte by byte, reporting faults through fail and warn and printing
// the timings it names. Flag bits in the fifth byte decide which optional fields follow, so each
// offset depends on the ones before it. The 3D section refers to formats by their position in
// cta.preparsed_svds[0], which must therefore be filled before cta_hdmi_block runs. The block also
// leaves results in cta.hdmi_vics and may rescale the display size.
void edid_state::hdmi_latency(unsigned char vid_lat, unsigned char aud_lat, bool is_ilaced) {
    const char* vid = is_ilaced ? "Interlaced video" : "Video";
    const char* aud = is_ilaced ? "Interlaced audio" : "Audio";
    const bool bad_vid = vid_lat >= 252 && vid_lat <= 254;
    const bool bad_aud = aud_lat >= 252 && aud_lat <= 254;
    if (bad_vid)
        fail("Invalid latency value");
    if (bad_aud)
        fail("Invalid latency value");
    // 0 and 255 raise no message of their own, but like 252 to 254 they are not comparable
    // latencies, so the comparisons below are skipped.
    if (!vid_lat || !aud_lat || vid_lat >= 252 || aud_lat >= 252)
        return;
    if (aud_lat < vid_lat)
        warn(fmt::format("{} latency < {} latency. This is discouraged for devices without HDMI "
                         "output.",
                         aud, vid));
    else if (aud_lat > vid_lat + 10)
        warn(fmt::format("{} latency + 20 < {} latency. This is forbidden for devices without "
                         "HDMI output.",
                         vid, aud));
    else if (aud_lat > vid_lat)
        warn(fmt::format("{} latency < {} latency. This is discouraged for devices without HDMI "
                         "output.",
                         vid, aud));
}

// Fields that the length does not cover are not read: the block ends where its length says.
void edid_state::cta_hdmi_block(const unsigned char* x, unsigned length) {
    if (!length) {
        fail("Empty Data Block with length 0");
        return;
    }
    if (length < 4)
        return;
    // The rate is in units of 5 MHz: 68 gives 340, and 69 gives 345 and fails.
    if (x[3] >= 69)
        fail("HDMI VSDB Max TMDS rate is > 340.");
    if (length == 4)
        return;

    const unsigned char b = x[4];
    const bool latency = b & 0x80;
    // The interlaced pair counts only when the progressive pair is present too; its bit alone
    // moves no offset.
    const bool ilatency = latency && (b & 0x40);
    if (latency && length >= 7) {
        hdmi_latency(x[5], x[6], false);
        if (ilatency && length >= 9) {
            if (x[7] == x[5] && x[8] == x[6])
                warn("Progressive and Interlaced latency values are identical, no need for "
                     "both.");
            hdmi_latency(x[7], x[8], true);
        }
    }
    if (!(b & 0x20))
        return;

    // Offset of the byte after the latencies: 5 with none, 7 with one pair, 9 with both.
    const unsigned m = 5 + (latency ? 2 : 0) + (ilatency ? 2 : 0);
    if (m >= length)
        return;
    const unsigned multi = (x[m] >> 5) & 3;
    if (((x[m] >> 3) & 3) == 3) {
        display_width_mm *= 5;
        display_height_mm *= 5;
    }
    if (m + 1 >= length)
        return;
    const unsigned vic_len = x[m + 1] >> 5;
    unsigned len_3d = x[m + 1] & 0x1f;
    unsigned pos = m + 2;

    for (unsigned i = 0; i < vic_len && pos < length; i++, pos++) {
        const unsigned v = x[pos];
        if (v >= 1 && v <= 4) {
            // HDMI VIC 1 sets bit 0 and HDMI VIC 4 sets bit 3, the same numbering cta_svd uses for
            // supported_hdmi_vic_vsb_codes.
            cta.hdmi_vics |= 1u << (v - 1);
            print_timings("    ", find_hdmi_vic_id(v), fmt::format("HDMI VIC {}", v).c_str(),
                          "");
        } else {
            fail(fmt::format("Unknown HDMI VIC {}", v));
        }
    }
    if (!len_3d)
        return;
    // Cuts the declared 3D length to the bytes left: with length 10 and pos 8, a declared 5
    // becomes 2. The loops below trust len_3d alone to stay inside the block.
    if (len_3d > length - std::min(pos, length))
        len_3d = length - std::min(pos, length);

    const unsigned num_svds = unsigned(cta.preparsed_svds[0].size());
    if ((multi == 1 || multi == 2) && len_3d >= 2) {
        pos += 2; // 3D_Structure_ALL
        len_3d -= 2;
    }
    if (multi == 2 && len_3d >= 2) {
        // The mask is big-endian and bit i stands for SVD index i. Bytes 0x00 0x05 select indices
        // 0 and 2; with two SVDs, index 2 fails the check after the loop, since print_vic_index
        // skips it silently.
        const unsigned mask = (x[pos] << 8) | x[pos + 1];
        int max_idx = -1;
        for (unsigned i = 0; i < 16; i++) {
            if (!(mask & (1u << i)))
                continue;
            print_vic_index("    ", i, "");
            max_idx = int(i);
        }
        if (max_idx >= int(num_svds))
            fail("HDMI 3D VIC indices max index too large (#SVDs).");
        pos += 2;
        len_3d -= 2;
    }

    int max_idx = -1;
    // Entries take one byte for structures below 8 and two from 8 up. Bytes 0x28 0x10 mean SVD
    // index 2, structure 8, detail 1. An unknown structure is reported but still consumed, so the
    // walk stays in step.
    while (len_3d) {
        const unsigned idx = x[pos] >> 4;
        const unsigned structure = x[pos] & 0x0f;
        switch (structure) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 8:
            break;
        default:
            fail(fmt::format("Unknown 3D_Structure_X value {}", structure));
            break;
        }
        if (structure >= 8) {
            // A two-byte entry with a single byte left ends the whole loop before its detail byte
            // is read.
            if (len_3d < 2)
                break;
            const unsigned detail = x[pos + 1] >> 4;
            if (structure == 8) {
                if (detail >= 2 && detail <= 5)
                    fail(fmt::format("not-in-use 3D_Detail_X value {}", detail));
                else if (detail >= 11)
                    fail(fmt::format("reserved 3D_Detail_X value {}", detail));
            }
            pos += 2;
            len_3d -= 2;
        } else {
            pos++;
            len_3d--;
        }
        print_vic_index("    ", idx, "");
        if (int(idx) > max_idx)
            max_idx = int(idx);
    }
    if (max_idx >= int(num_svds))
        fail("HDMI 2D VIC indices max index too large");
}
