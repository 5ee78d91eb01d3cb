// CTA-861 data blocks that declare video formats: short video descriptors, video format
// descriptors, short video references, the YCbCr 4:2:0 capability map and the DisplayID timing
// blocks that CTA-861 carries.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "edid/edid_state.h"

// Turns the CTA-861 video blocks into printed timings, conformance messages and entries in
// preferred_list and native_list. Video format descriptors are packed into one integer by
// cta_parse_vfd and then queried rate by rate, with this table translating a rate index into Hz.
// References between blocks are resolved through the cta.preparsed_ fields, which must be filled
// before the blocks are decoded. Block order matters as well, because cta_svd adds to the two
// lists while cta_vfpdb and cta_nvrdb clear one and start it again.
const unsigned cta_vf_rates[16] = {0,   24,  25,  30,  48,  50,  60,  100,
                                   120, 144, 200, 240, 300, 360, 400, 480};

namespace {

// Names of every VIC and of every RID at every rate, made once: hostile data can record a
// hundred thousand of them.
const std::string& vicName(unsigned char vic) {
    // A function-local static is built on the first call and lives until the program ends, so
    // callers may keep the returned reference. The unsigned char argument cannot index past the
    // 256 names.
    static const auto names = [] {
        std::vector<std::string> n;
        for (unsigned v = 0; v < 256; v++)
            n.push_back(fmt::format("VIC {:3}", v));
        return n;
    }();
    return names[vic];
}

// Names lie in rows of 16 rates per RID: RID 3 at index 6 is entry 3 * 16 + 6 = 54, "RID 3@60p".
// The masks keep larger arguments inside the 1024 entries. The row width must match the size of
// cta_vf_rates.
const std::string& ridName(unsigned rid, unsigned rate_index) {
    static const auto names = [] {
        std::vector<std::string> n;
        for (unsigned r = 0; r < 64; r++)
            for (unsigned idx = 0; idx < 16; idx++)
                n.push_back(fmt::format("RID {}@{}p", r, cta_vf_rates[idx]));
        return n;
    }();
    return names[(rid & 63) * 16 + (rate_index & 15)];
}

// Messages that end in one byte value, made on first use for the same reason.
class ByteMessages {
public:
    explicit ByteMessages(std::string_view prefix) {
        for (unsigned v = 0; v < 256; v++)
            texts[v] = std::string(prefix) + std::to_string(v);
    }
    // The mask keeps the index inside the array, so a value above 255 gets the text of its low
    // byte.
    const std::string& operator[](unsigned value) const { return texts[value & 255]; }

private:
    std::array<std::string, 256> texts;
};

const std::string& unknownVicMessage(unsigned vic) {
    static const ByteMessages messages("Unknown VIC ");
    return messages[vic];
}

// cta_svd dereferences the result of find_vic_id on the strength of this test, so the ranges must
// not admit a VIC that the lookup lacks. 0 passes here, but cta_svd has already skipped the codes
// that would give it.
bool knownVic(unsigned vic) {
    return vic < 128 || (vic >= 193 && vic <= 219);
}

} // namespace

// Packs a descriptor of lvfd bytes: RID in bits 0-5, rate factors in bits 8-13, flags from bit 16
// up. The single byte 0x83 gives 0x50303: RID 3, factors 1 and 2, and both the 50 and 60 Hz
// families, so 25, 30, 50 and 60 Hz. A RID above 28 gives 0, which has no rate at all.
uint32_t cta_parse_vfd(const unsigned char* x, unsigned lvfd) {
    const uint32_t rid = x[0] & 0x3f;
    if (rid > 28)
        return 0;
    // These defaults stand when the descriptor is too short to hold the field: factors 1 and 2 of
    // the 60 Hz family, without 144 or 48 Hz.
    uint32_t factors = 0x03, bfr60 = 1, fr144 = 0, fr48 = 0;
    if (lvfd > 1) {
        bfr60 = x[1] >> 7;
        fr144 = (x[1] >> 6) & 1;
        factors = x[1] & 0x3f;
    }
    if (lvfd > 2)
        fr48 = x[2] & 1;
    const uint32_t bfr50 = x[0] >> 7;
    const uint32_t fr24 = (x[0] >> 6) & 1;
    return rid | (factors << 8) | (bfr50 << 16) | (fr24 << 17) | (bfr60 << 18) | (fr144 << 19) |
           (fr48 << 20);
}

// Answers for a value packed by cta_parse_vfd. Index 0 has no rate and is refused along with
// anything above 15.
bool cta_vfd_has_rate(uint32_t vfd, unsigned rate_index) {
    if (rate_index < 1 || rate_index > 15)
        return false;
    const bool bfr50 = vfd & (1u << 16);
    const bool fr24 = vfd & (1u << 17);
    const bool bfr60 = vfd & (1u << 18);
    const bool fr144 = vfd & (1u << 19);
    const bool fr48 = vfd & (1u << 20);
    // 24, 48 and 144 Hz are multiples of neither 25 nor 30, so each has a flag of its own instead
    // of a factor bit.
    switch (rate_index) {
    case 1: return fr24;
    case 4: return fr48;
    case 9: return fr144;
    default: break;
    }
    const unsigned rate = cta_vf_rates[rate_index];
    unsigned factor = 0;
    if (rate % 30 == 0) {
        if (!bfr60)
            return false;
        factor = rate / 30;
    }
    if (rate % 25 == 0) {
        if (!bfr50)
            return false;
        factor = rate / 25;
    }
    unsigned bit;
    // Maps the multiple of the base rate to its factor bit. 240 Hz is 8 * 30, so it needs the 60
    // Hz family and bit 3; 100 Hz is 4 * 25 and needs the 50 Hz family and bit 2.
    switch (factor) {
    case 1: bit = 0; break;
    case 2: bit = 1; break;
    case 4: bit = 2; break;
    case 8: bit = 3; break;
    case 12: bit = 4; break;
    case 16: bit = 5; break;
    default: return false;
    }
    return (vfd >> 8) & (1u << bit);
}

// The readers of native_list look at which entries it holds, in the order they first came, and
// at whether a kind of timing has more than one entry: a third equal entry changes nothing.
// Hostile data can repeat one native SVD thousands of times, so those are not appended again.
// Only two entries verified to be still in place stop an append: after native_list was cleared
// or changed elsewhere the recorded places no longer match and the entry is appended as usual.
void edid_state::add_native_repeatable(timings_ext entry) {
    // A new entry starts with two SIZE_MAX places, which no list index can match, so it counts as
    // not yet recorded.
    auto& copies = native_copies.try_emplace(entry, std::array<size_t, 2>{SIZE_MAX, SIZE_MAX})
                       .first->second;
    const auto holds = [&](size_t i) { return i < native_list.size() && native_list[i] == entry; };
    const bool first = holds(copies[0]);
    // The places must differ: after a clear, a new first place can equal the stale second one.
    // With places 3 and 5, a refilled list may take the entry at 5, and then both would point at
    // that single copy.
    if (first && copies[1] != copies[0] && holds(copies[1]))
        return;
    // The size before the push is the index the entry is about to get, so this must come before
    // push_back. A stale first place is overwritten before the second is used.
    copies[first ? 1 : 0] = native_list.size();
    native_list.push_back(std::move(entry));
}

// Decodes n SVD bytes, either regular ones or, with for_ycbcr420, those allowed in 4:2:0 only. The
// latter never touch the first-SVD state or has_vic_1.
void edid_state::cta_svd(const unsigned char* x, unsigned n, bool for_ycbcr420) {
    for (unsigned i = 0; i < n; i++) {
        const unsigned char code = x[i];
        if (code == 0 || code == 128)
            continue;
        // Codes 129 to 192 are VICs 1 to 64 with the native bit set: 144 is native VIC 16. From
        // 193 up the whole byte is the VIC, so masking it would give a wrong number.
        const bool native = code >= 129 && code <= 192;
        const unsigned char vic = (code <= 64 || native) ? code & 0x7f : code;

        if (!knownVic(vic)) {
            fail(unknownVicMessage(vic));
        } else {
            // VICs 95, 94, 93 and 98 are the formats that HDMI VICs 1 to 4 also name, and they set
            // bits 0 to 3 in that order.
            switch (vic) {
            case 95: cta.supported_hdmi_vic_vsb_codes |= 1 << 0; break;
            case 94: cta.supported_hdmi_vic_vsb_codes |= 1 << 1; break;
            case 93: cta.supported_hdmi_vic_vsb_codes |= 1 << 2; break;
            case 98: cta.supported_hdmi_vic_vsb_codes |= 1 << 3; break;
            }
            // An unknown VIC does not get here, so the first known regular one takes this role
            // even when it is not the first byte.
            const bool first = cta.first_svd && !for_ycbcr420;
            const bool preferred = first && cta.first_svd_might_be_preferred;
            timings t = *find_vic_id(vic);
            if (for_ycbcr420)
                t.ycbcr420_only = true;
            const std::string& name = vicName(vic);
            const char* flags = native ? "native" : "";
            print_timings("    ", &t, name.c_str(), flags);

            if (preferred) {
                if (!preferred_list.empty()) {
                    if (match_timings(preferred_list.front().timing, t))
                        warn("For improved preferred timing interoperability, set 'Native "
                             "detailed modes' to 1.");
                    else
                        warn(fmt::format("VIC {} is the preferred timing, overriding the first "
                                         "detailed timings. Is this intended?",
                                         vic));
                }
                // A preferred first SVD goes ahead of the timings already listed, which is why the
                // old front is compared before the insert. Otherwise the first SVD is appended and
                // ranks after them.
                preferred_list.insert(preferred_list.begin(), {t, name, flags});
            } else if (first) {
                preferred_list.push_back({t, name, flags});
            }
            if (first) {
                cta.first_svd = false;
                cta.first_svd_might_be_preferred = false;
            }
            if (native)
                add_native_repeatable({t, name, "native"});
            if (vic == 1 && !for_ycbcr420)
                cta.has_vic_1 = true;
        }

        // Regular and 4:2:0 uses are counted apart, and unknown VICs count too. Testing for
        // exactly 2 means a third copy adds no further message.
        if (++cta.vics[vic][for_ycbcr420 ? 1 : 0] == 2)
            fail(fmt::format("Duplicate {}VIC {}", for_ycbcr420 ? "YCbCr 4:2:0 " : "", vic));
        if (for_ycbcr420 && cta.preparsed_has_vic[0][vic])
            fail(fmt::format("YCbCr 4:2:0-only VIC {} is also a regular VIC.", vic));
    }
}

// Prints the SVD at a zero-based position in the regular list. A position past the end or an
// unknown VIC prints nothing, so callers check the range themselves.
void edid_state::print_vic_index(const char* prefix, unsigned idx, const char* suffix,
                                 bool ycbcr420) {
    if (idx >= cta.preparsed_svds[0].size())
        return;
    const unsigned char vic = cta.preparsed_svds[0][idx];
    const timings* known = find_vic_id(vic);
    if (!known)
        return;
    // Works on a copy because find_vic_id returns a pointer to a const timing, and the 4:2:0 mark
    // belongs to this printout alone.
    timings t = *known;
    t.ycbcr420_only = ycbcr420;
    print_timings(prefix, &t, vicName(vic).c_str(), suffix ? suffix : "");
}

void edid_state::cta_vfdb(const unsigned char* x, unsigned n) {
    // From here on n counts the descriptor bytes without the header byte.
    if (n-- == 0) {
        fail("Length is 0.");
        return;
    }
    // The low two bits hold the descriptor size less one. A header of 2 means 3 bytes each, so a
    // block of 7 bytes carries two descriptors.
    const unsigned lvfd = (x[0] & 3) + 1;
    if (n % lvfd) {
        fail("Length - 1 is not a multiple of Lvfd.");
        return;
    }
    x++;
    for (unsigned i = 0; i < n; i += lvfd) {
        const unsigned char* vfd = x + i;
        static const std::string reservedF3x = "Bits F31-F37 must be 0.";
        static const std::string reservedF4x = "Bits F40-F47 must be 0.";
        // Bit 0 of the third byte is the 48 Hz flag read by cta_parse_vfd; a value of 2 or more
        // means a higher, reserved bit is set.
        if (lvfd >= 3 && vfd[2] >= 2)
            fail(reservedF3x);
        if (lvfd == 4 && vfd[3])
            fail(reservedF4x);
        const unsigned rid = vfd[0] & 0x3f;
        unsigned w, h, hr, vr;
        if (!find_rid(rid, w, h, hr, vr)) {
            static const ByteMessages unknownRid("Unknown RID ");
            fail(unknownRid[rid]);
            continue;
        }
        const uint32_t packed = cta_parse_vfd(vfd, lvfd);
        for (unsigned idx = 1; idx <= 15; idx++) {
            if (!cta_vfd_has_rate(packed, idx))
                continue;
            print_timings("    ", rid_ovt_timing(rid, idx), ridName(rid, idx).c_str(), "");
            // Indices up to 8 reach 120 Hz. In that range a RID and rate that already have a VIC
            // are printed and then reported.
            if (idx <= 8) {
                static const ByteMessages mapsToVic("Not allowed since it maps to VIC ");
                if (const unsigned vic = rid_to_vic(rid, idx))
                    fail(mapsToVic[vic]);
            }
        }
    }
}

// Each set bit marks a regular SVD as also supporting 4:2:0, counted from the lowest bit of the
// first byte: bit 2 of the second byte is index 10.
void edid_state::cta_y420cmdb(const unsigned char* x, unsigned length) {
    if (!length)
        return;
    if (memchk(x, length)) {
        fail("Empty Capability Map.");
        return;
    }
    const auto& svds = cta.preparsed_svds[0];
    unsigned max_idx = 0;
    for (unsigned k = 0; k < length; k++) {
        for (unsigned b = 0; b < 8; b++) {
            if (!(x[k] & (1 << b)))
                continue;
            const unsigned idx = 8 * k + b;
            max_idx = idx;
            // Keeps svds[idx] below within the list. The index is still remembered in max_idx, so
            // the overrun is reported once after the loop rather than per bit.
            if (idx >= svds.size())
                continue;
            print_vic_index("    ", idx, "", true);
            if (cta.preparsed_has_vic[1][svds[idx]])
                fail(fmt::format("VIC {} is also a YCbCr 4:2:0-only VIC.", svds[idx]));
        }
    }
    if (max_idx >= svds.size())
        fail("Max index too large (#SVDs).");
}

// Resolves one short video reference and appends at most one entry to vec_tim. VICs are stored
// with their full timing, other kinds as references. Codes 0, 128, 176 to 192 and 255 match no
// branch and add nothing.
void edid_state::cta_print_svr(unsigned char svr, std::vector<timings_ext>& vec_tim) {
    // A reference to a timing defined elsewhere: the entry carries the SVR until it is resolved.
    const auto addReference = [&](std::string text) {
        timings_ext entry;
        entry.timing.h_active = svr;
        entry.type_text = std::move(text);
        vec_tim.push_back(std::move(entry));
    };
    if ((svr >= 1 && svr <= 127) || (svr >= 193 && svr <= 253)) {
        const timings* t = find_vic_id(svr);
        if (!t) {
            fail(unknownVicMessage(svr));
            return;
        }
        const std::string& name = vicName(svr);
        print_timings("    ", t, name.c_str(), "");
        vec_tim.push_back({*t, name, ""});
    } else if (svr >= 129 && svr <= 144) {
        // Numbering starts at 1: 129 is DTD 1 and 144 is DTD 16. The VTDB branch counts the same
        // way from 145.
        const unsigned k = svr - 128;
        if (int(k) <= dtd_count)
            addReference(fmt::format("DTD {:3}", k));
        else
            fail(fmt::format("Invalid DTD {}", k));
    } else if (svr >= 145 && svr <= 160) {
        const unsigned k = svr - 144;
        if (k <= cta.preparsed_total_vtdbs)
            addReference(fmt::format("VTDB {:3}", k));
        else
            fail(fmt::format("Invalid VTDB {}", k));
    } else if (svr >= 161 && svr <= 175) {
        // The low byte of the packed descriptor is its RID, and 0 means there is no usable one.
        // SVR 166 gives rate index 6, that is 60 Hz of the first descriptor.
        const unsigned rid = cta.preparsed_first_vfd & 0xff;
        const unsigned idx = svr - 160;
        const std::string& text = ridName(rid, idx);
        if (rid && cta_vfd_has_rate(cta.preparsed_first_vfd, idx))
            addReference(text);
        else
            fail("Invalid " + text);
    } else if (svr == 254) {
        if (cta.preparsed_has_t8vtdb)
            addReference("T8VTDB");
        else
            fail("Invalid T8VTDB.");
    }
}

void edid_state::cta_vfpdb(const unsigned char* x, unsigned length) {
    if (!length) {
        fail("Empty Data Block with length 0");
        return;
    }
    // The block replaces the preferred timings gathered so far, in its own order. An empty block
    // has returned above and leaves them alone.
    preferred_list.clear();
    for (unsigned i = 0; i < length; i++)
        cta_print_svr(x[i], preferred_list);
}

void edid_state::cta_nvrdb(const unsigned char* x, unsigned length) {
    if (!length) {
        fail("Empty Data Block with length 0");
        return;
    }
    const unsigned char flags = length >= 2 ? x[1] : 0;
    // This leaves the places in native_copies stale, which add_native_repeatable detects by
    // checking them against the list.
    native_list.clear();
    cta_print_svr(x[0], native_list);
    // The image size occupies x[2] to x[5], so 6 bytes are needed. Returning here also protects
    // the reads in the last check.
    if ((flags & 1) && length <= 5) {
        fail("Data Block too short for Image Size");
        return;
    }
    if (flags & 0x7e)
        fail("Bits F41-F46 must be 0.");
    // Width and height are little-endian: bytes 0x80 0x02 give 640. Either one being zero fails.
    if ((flags & 1) && (!(x[2] | (x[3] << 8)) || !(x[4] | (x[5] << 8))))
        fail("Image Size has a zero width and/or height.");
}

void edid_state::cta_displayid_type_7(const unsigned char* x, unsigned length) {
    check_displayid_datablock_revision(x[0], 0x00, 2);
    // One header byte plus a 20-byte timing, plus the extra bytes counted in bits 4-6 of the
    // header: a count of 1 requires 22.
    if (length < 21u + ((x[0] >> 4) & 7)) {
        fail(fmt::format("Empty Data Block with length {}", length));
        return;
    }
    parse_displayid_type_1_7_timing(x + 1, true, 2, true);
}

void edid_state::cta_displayid_type_8(const unsigned char* x, unsigned length) {
    check_displayid_datablock_revision(x[0], 0xe8, 1);
    const bool two_byte = x[0] & 0x08;
    if (length < (two_byte ? 3u : 2u)) {
        fail(fmt::format("Empty Data Block with length {}", length));
        return;
    }
    if (x[0] >> 6) {
        fail("Only code type 0 is supported.");
        return;
    }
    if (two_byte) {
        // Codes are little-endian pairs, and the bound drops an unpaired last byte: length 6 reads
        // bytes 1-2 and 3-4 and ignores byte 5.
        for (unsigned i = 1; i + 1 < length; i += 2)
            parse_displayid_type_4_8_timing(0, x[i] | (x[i + 1] << 8), true);
    } else {
        for (unsigned i = 1; i < length; i++)
            parse_displayid_type_4_8_timing(0, x[i], true);
    }
}

void edid_state::cta_displayid_type_10(const unsigned char* x, unsigned length) {
    check_displayid_datablock_revision(x[0], 0x70, 0);
    // A descriptor is 6 bytes plus 0 to 7 extra ones given by the header. With size 6, a length of
    // 13 holds two, at offsets 1 and 7; a partial one at the end is not parsed.
    const unsigned size = 6 + ((x[0] >> 4) & 7);
    if (length < size + 1) {
        fail(fmt::format("Empty Data Block with length {}", length));
        return;
    }
    for (unsigned i = 1; i + size <= length; i += size)
        parse_displayid_type_10_timing(x + i, size, true);
}

void edid_state::cta_list_vics() {
    // The range has gaps, such as 128 to 192, where the lookup may return null; those numbers are
    // skipped.
    for (unsigned vic = 1; vic <= 219; vic++)
        if (const timings* t = find_vic_id(vic))
            print_timings("", t, vicName(vic).c_str(), "");
}

void edid_state::cta_list_hdmi_vics() {
    for (unsigned h = 1; h <= 4; h++)
        print_timings("", find_hdmi_vic_id(h), fmt::format("HDMI VIC {}", h).c_str(), "");
}

// Passing 0 lists all RIDs from 1 to 28; any other value lists that RID alone.
void edid_state::cta_list_rid_timings(unsigned list_rid) {
    for (unsigned rid = 1; rid <= 28; rid++) {
        if (list_rid && rid != list_rid)
            continue;
        for (unsigned idx = 1; idx <= 15; idx++) {
            // Leaves out the combinations that cta_vfdb reports as not allowed because a VIC
            // already covers them.
            if (idx <= 8 && rid_to_vic(rid, idx))
                continue;
            print_timings("", rid_ovt_timing(rid, idx), fmt::format("RID {}", rid).c_str(), "");
        }
    }
}
