// CTA-861 extension blocks: the pre-scan of all of them, the decoding of one block with its
// data block collection and DTDs, the dispatch of data blocks, and what happens once the whole
// EDID is decoded (video references resolved, native resolution rules checked).
#include <algorithm>
#include <cstring>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "edid/edid_state.h"

namespace {

// SVD byte to VIC: codes 1-64 and 129-192 carry a native bit above the VIC.
unsigned char svdToVic(unsigned char code) {
    // Code 144 becomes VIC 16 and 129 becomes VIC 1, while 200 is outside both ranges and stays
    // 200.
    if ((code >= 1 && code <= 64) || (code >= 129 && code <= 192))
        return code & 0x7f;
    return code;
}

// An unresolved short video reference: the code sits in the active width, the height is 0.
timings_ext unresolved(unsigned char code, std::string type) {
    timings_ext entry;
    // cta_resolve_svrs() finds such entries by their zero height, and cta_resolve_svr() reads the
    // code back from the width.
    entry.timing.h_active = code;
    entry.type_text = std::move(type);
    return entry;
}

// Codes are the plain tag for tags 1 to 6 and 0x700 plus the extended tag for tag 7. A null result
// makes cta_block() build a name and warn about an unknown block.
const char* blockName(unsigned code) {
    switch (code) {
    case 0x001: return "Audio Data Block";
    case 0x002: return "Video Data Block";
    case 0x003: return "Vendor-Specific Data Block";
    case 0x004: return "Speaker Allocation Data Block";
    case 0x005: return "VESA Display Transfer Characteristics Data Block";
    case 0x006: return "Video Format Data Block";
    case 0x007: return "Unknown CTA-861 Data Block (extended tag truncated)";
    case 0x700: return "Video Capability Data Block";
    case 0x701: return "Vendor-Specific Video Data Block";
    case 0x702: return "VESA Video Display Device Data Block";
    case 0x703: return "VESA Video Timing Block Extension";
    case 0x704: return "Reserved for HDMI Video Data Block";
    case 0x705: return "Colorimetry Data Block";
    case 0x706: return "HDR Static Metadata Data Block";
    case 0x707: return "HDR Dynamic Metadata Data Block";
    case 0x708: return "Native Video Resolution Data Block";
    case 0x70d: return "Video Format Preference Data Block";
    case 0x70e: return "YCbCr 4:2:0 Video Data Block";
    case 0x70f: return "YCbCr 4:2:0 Capability Map Data Block";
    case 0x710: return "Reserved for CTA-861 Miscellaneous Audio Fields";
    case 0x711: return "Vendor-Specific Audio Data Block";
    case 0x712: return "HDMI Audio Data Block";
    case 0x713: return "Room Configuration Data Block";
    case 0x714: return "Speaker Location Data Block";
    case 0x720: return "InfoFrame Data Block";
    case 0x722: return "DisplayID Type VII Video Timing Data Block";
    case 0x723: return "DisplayID Type VIII Video Timing Data Block";
    case 0x72a: return "DisplayID Type X Video Timing Data Block";
    case 0x778: return "HDMI Forum EDID Extension Override Data Block";
    case 0x779: return "HDMI Forum Sink Capability Data Block";
    default: return nullptr;
    }
}

// Lists the blocks that may occur once. cta_block() looks up and stores these codes alone, so a
// code added here is checked there with no further change.
bool isUnique(unsigned code) {
    switch (code) {
    case 0x004: case 0x005: case 0x700: case 0x702: case 0x705: case 0x706: case 0x708:
    case 0x70d: case 0x70f: case 0x712: case 0x713: case 0x778: case 0x779:
        return true;
    default:
        return false;
    }
}

bool isAudio(unsigned code) {
    // The mask drops the vendor bits that cta_block() puts above the block code.
    switch (code & 0xfff) {
    case 0x001: case 0x004: case 0x711: case 0x712: case 0x713: case 0x714:
        return true;
    default:
        return false;
    }
}

} // namespace

// Gathers, before any decoding, the facts other blocks are checked against: DTD count, listed
// VICs, the HDMI vendor block, speaker data and timing block totals. It reports nothing;
// parse_cta_block() does that on the second pass.
void edid_state::preparse_cta_block(const unsigned char* x) {
    const unsigned version = x[1];
    const unsigned offset = x[2];

    // An offset below 4 lies inside the header, so there are neither data blocks nor DTDs to scan.
    if (offset < 4)
        return;
    // 109 is the last start at which 18 bytes fit before the checksum at byte 127. An all-zero
    // slot ends the list, and slots with a zero pixel clock are display descriptors, which don't
    // count.
    if (offset <= 109) {
        for (unsigned i = offset; i <= 109 && !memchk(x + i, 18); i += 18)
            if (x[i] || x[i + 1])
                dtd_count++;
    }
    if (version < 3 || offset < 5)
        return;

    // The walk never leaves the block, whatever the offset and lengths claim.
    const unsigned end = std::min(offset, EDID_PAGE_SIZE);
    // The header byte holds the tag in its top three bits and the length in the low five: 0x47 is
    // tag 2 with 7 bytes, so the next header is 8 bytes on.
    for (unsigned i = 4; i < end; i += (x[i] & 0x1f) + 1) {
        const unsigned tag = x[i] >> 5;
        // The length is cut to the bytes left: a header at 120 can have at most 7 bytes after it.
        const unsigned len = std::min(unsigned(x[i] & 0x1f), EDID_PAGE_SIZE - 1 - i);
        const unsigned char* p = x + i + 1;
        switch (tag) {
        case 2:
            for (unsigned j = 0; j < len; j++) {
                const unsigned char vic = svdToVic(p[j]);
                // Index 0 holds the regular video list and index 1 the YCbCr 4:2:0 list. The
                // vectors keep the order and duplicates; the has_vic tables answer whether a VIC
                // is listed.
                cta.preparsed_svds[0].push_back(vic);
                cta.preparsed_has_vic[0][vic] = true;
            }
            break;
        case 3:
            // The HDMI identifier 00-0C-03 is stored with its lowest byte first. The physical
            // address follows it and is read only if both bytes are there.
            if (len >= 3 && p[0] == 0x03 && p[1] == 0x0c && p[2] == 0x00) {
                cta.preparsed_has_hdmi_vsdb = true;
                if (len >= 5)
                    cta.preparsed_phys_addr = uint16_t((p[3] << 8) | p[4]);
            }
            break;
        case 6:
            // Keeps the first descriptor alone: a low byte of zero means none was found yet.
            // Descriptors are 1 to 4 bytes long, and the length test keeps the parser from reading
            // past the block.
            if (len && !(cta.preparsed_first_vfd & 0xff)) {
                const unsigned lvfd = (p[0] & 3) + 1;
                if (len - 1 >= lvfd)
                    cta.preparsed_first_vfd = cta_parse_vfd(p + 1, lvfd);
            }
            break;
        case 7: {
            if (!len)
                break;
            const unsigned char* q = p + 1;
            const unsigned qlen = len - 1;
            switch (p[0]) {
            case 0x0d:
                cta.preparsed_has_vfpdb = true;
                break;
            case 0x0e:
                for (unsigned j = 0; j < qlen; j++) {
                    const unsigned char vic = svdToVic(q[j]);
                    cta.preparsed_svds[1].push_back(vic);
                    cta.preparsed_has_vic[1][vic] = true;
                }
                break;
            case 0x13:
                if (qlen && (q[0] & 0x40)) {
                    // The count is stored less one, so a field of 5 means 6 speakers.
                    cta.preparsed_speaker_count = (q[0] & 0x1f) + 1;
                    cta.preparsed_sld = q[0] & 0x20;
                }
                break;
            case 0x14:
                cta_preparse_sldb(q, qlen);
                break;
            case 0x22:
                // A Type VII block holds one timing, so counting blocks counts timings.
                cta.preparsed_total_vtdbs++;
                break;
            case 0x23:
                cta.preparsed_has_t8vtdb = true;
                break;
            case 0x2a:
                if (qlen >= 1)
                    cta.preparsed_total_vtdbs += (qlen - 1) / (6 + ((q[0] >> 4) & 7));
                break;
            }
            break;
        }
        }
    }
    cta.has_vic_39 = cta.preparsed_has_vic[0][39];
}

// Decodes one CTA block: header checks, then the data block collection from byte 4 up to the
// offset, then DTDs, then padding. It relies on preparse_cta_block() having run over all CTA
// blocks and on the base block being decoded.
void edid_state::parse_cta_block(const unsigned char* x) {
    const unsigned version = x[1];
    const unsigned offset = x[2];

    if (version == 0)
        fail("Invalid CTA-861 Extension revision 0.");
    if (version == 2)
        fail("Deprecated CTA-861 Extension revision 2.");
    if (cta.preparsed_has_hdmi_vsdb && version != 3)
        fail("The HDMI Specification requires CTA Extension revision 3.");
    if (version > 3)
        warn(fmt::format("Unknown CTA-861 Extension revision {}", version));

    if (version && version == 1 && x[3])
        fail("Non-zero byte 3.");

    if (version && offset >= 4) {
        if (version <= 2 && offset >= 12)
            fail("8-byte descriptors were never used.");

        if (version >= 2) {
            if (!(x[3] & 0x80))
                warn("IT Video Formats are overscanned by default, but normally this should be "
                     "underscanned.");
            // cta_block() raises block_number for each data block, so zero means none has been
            // decoded yet. The header values taken at that point are what later CTA blocks are
            // compared with.
            if (cta.block_number) {
                if (x[3] != cta.byte3)
                    fail("Byte 3 must be the same for all CTA-861 Extension Blocks.");
            } else {
                cta.byte3 = x[3];
                // Native timings from the base block are dropped here, and the list starts again
                // from the native DTD count of this header.
                native_list.clear();
                const unsigned native_dtds = x[3] & 0x0f;
                if (native_dtds || cta.preparsed_has_vfpdb) {
                    if (native_dtds > unsigned(dtd_count))
                        fail("There are more Native DTDs than DTDs.");
                } else {
                    // With no native DTDs and no Video Format Preference block, nothing else
                    // claims the preference.
                    cta.first_svd_might_be_preferred = true;
                }
                // Limited to the DTDs counted, so a header that claims too many adds no references
                // to timings that don't exist. The inner max keeps a negative count from turning
                // into a huge unsigned one.
                const unsigned n = std::min(native_dtds, unsigned(std::max(dtd_count, 0)));
                for (unsigned i = 0; i < n; i++)
                    native_list.push_back(
                        unresolved(129 + i, fmt::format("DTD {:3}", i + 1)));
                // Block 1 is decoded before block 2, so the block map flag is already settled
                // here.
                const int expected_block = block_map_in_block_1 ? 2 : 1;
                if (cta.preparsed_has_hdmi_vsdb && block_nr != expected_block)
                    fail("The HDMI Specification requires that the first Extension Block (that "
                         "is not a Block Map) is an CTA-861 Extension Block.");
            }
        }

        if (version >= 3 && offset >= 5) {
            const unsigned end = std::min(offset, EDID_PAGE_SIZE);
            unsigned i = 4;
            while (i < end) {
                cta_block(x + i, cta.found_tags, EDID_PAGE_SIZE - i);
                // Steps by the claimed length, not the clipped one. With offset 20, a block at 18
                // that claims 5 bytes leaves i at 24, and the comparison with offset reports it.
                i += (x[i] & 0x1f) + 1;
            }
            section_name.clear();
            if (i != offset)
                fail("Invalid offset");
        }

        section_name = "Detailed Timing Descriptors";
        seen_display_descriptor = false;
        // Padding starts after the last DTD, or at the offset if no DTD fits, and runs to byte
        // 126, since 127 is the checksum.
        unsigned padding = offset;
        if (offset <= 109) {
            unsigned i = offset;
            for (; i <= 109 && !memchk(x + i, 18); i += 18)
                detailed_block(x + i);
            padding = i;
        }
        if (padding < EDID_PAGE_SIZE - 1 && !memchk(x + padding, EDID_PAGE_SIZE - 1 - padding)) {
            section_name = "Padding";
            fail("CTA-861 padding contains non-zero bytes.");
        }
    }

    section_name.clear();
    if (has_serial_number && has_serial_text)
        warn("Display Product Serial Number is set, so the Serial Number in the Base EDID should "
             "be 0.");
    if (!cta.has_vic_1 && !est_640x480p60)
        fail("Required 640x480p60 timings are missing in the established timings and the SVD "
             "list (VIC 1).");
    // Each HDMI VIC bit needs its partner: vics 0110 against supported 0010 leaves 0010, which
    // differs, so it fails.
    if ((cta.hdmi_vics & cta.supported_hdmi_vic_vsb_codes) != cta.hdmi_vics)
        fail("HDMI VIC Codes must have their CTA-861 VIC equivalents in the VSB.");
    if (!cta.has_vcdb)
        fail("Missing VCDB, needed for Set Selectable RGB Quantization to avoid interop issues.");
}

// Names one data block, works out its code, applies the rules common to all blocks and passes the
// payload to its decoder. found_tags carries the codes already seen from call to call, and
// available counts the bytes from the header to the end of the container.
void edid_state::cta_block(const unsigned char* x, std::vector<unsigned>& found_tags,
                           unsigned available) {
    // A block that claims more bytes than its container holds is read only up to its end.
    const unsigned length = std::min(unsigned(x[0] & 0x1f), available ? available - 1 : 0);
    const unsigned tag = x[0] >> 5;
    // Tag 7 with no payload has no extended tag to read. It keeps code 7, which has its own name
    // and its own failure below.
    const bool extended = tag == 7 && length;
    const unsigned char* p = x + 1 + (extended ? 1 : 0);
    unsigned len = extended ? length - 1 : length;
    // Extended tag 5 becomes 0x705, so plain and extended tags can't collide.
    unsigned code = extended ? 0x700 + x[1] : tag;

    section_name.clear();
    if (const char* name = blockName(code)) {
        section_name = name;
    } else {
        const char* kind = "Unknown CTA-861 Data Block";
        if (extended) {
            const unsigned ext = x[1];
            if (ext <= 0x0c)
                kind = "Unknown CTA-861 Video-Related Data Block";
            else if (ext <= 0x1f)
                kind = "Unknown CTA-861 Audio-Related Data Block";
            else if (ext >= 0x78 && ext <= 0x7f)
                kind = "Unknown CTA-861 HDMI-Related Data Block";
        }
        // Compiled format: hostile data can hold thousands of unknown blocks.
        section_name = fmt::format(FMT_COMPILE("{} ({}tag 0x{:02x}, length {})"), kind,
                                   extended ? "extended " : "", extended ? x[1] : tag, len);
        warn(section_name);
    }

    // These three vendor-specific kinds begin with a three-byte vendor identifier. It is skipped,
    // or as much of it as there is, and its value is merged into the code, so that an HDMI block
    // can be told from others as 0x2003 and an HDMI Forum one as 0x3003.
    if (code == 0x003 || code == 0x701 || code == 0x711) {
        unsigned ouinum = 0;
        data_block_oui(section_name, p, len, &ouinum);
        const unsigned skip = std::min(len, 3u);
        p += skip;
        len -= skip;
        code |= ouinum;
    }

    // Only the codes of blocks allowed once are looked up, so only their first instances are
    // kept: the list stays short however many blocks the data holds.
    const bool unique = isUnique(code);
    // A repeated block is reported but still decoded.
    const bool repeated =
        unique && std::find(found_tags.begin(), found_tags.end(), code) != found_tags.end();
    if (repeated)
        fail("Only one instance of this Data Block is allowed.");

    if (isAudio(code) && !(cta.byte3 & 0x40))
        fail("Audio information is present, but bit 6 of Byte 3 of the CTA-861 Extension header "
             "indicates no Basic Audio support.");

    switch (code) {
    case 0x002: cta_svd(p, len, false); break;
    case 0x006: cta_vfdb(p, len); break;
    case 0x007: fail("Extended tag cannot have zero length."); break;
    case 0x700: cta_vcdb(p, len); break;
    case 0x708: cta_nvrdb(p, len); break;
    case 0x70d: cta_vfpdb(p, len); break;
    case 0x70e: cta_svd(p, len, true); break;
    case 0x70f: cta_y420cmdb(p, len); break;
    case 0x713: cta_rcdb(p, len); break;
    case 0x714: cta_sldb(p, len); break;
    case 0x722: cta_displayid_type_7(p, len); break;
    case 0x723: cta_displayid_type_8(p, len); break;
    case 0x72a: cta_displayid_type_10(p, len); break;
    case 0x778:
        // block_number still excludes the current block here, so anything but zero means this is
        // not the first data block.
        if (cta.block_number)
            fail("Block starts at a wrong offset.");
        break;
    case 0x779:
    case 0x3003:
        // The tag of the block just before is compared with its vendor part, so another vendor's
        // block in between fails.
        if (cta.previous_cta_tag != 0x2003)
            fail(code == 0x779 ? "HDMI Forum SCDB did not immediately follow the HDMI VSDB."
                               : "HDMI Forum VSDB did not immediately follow the HDMI VSDB.");
        if (cta.have_hf_vsdb || cta.have_hf_scdb)
            fail("Duplicate HDMI Forum VSDB/SCDB.");
        if (code == 0x3003) {
            cta.have_hf_vsdb = true;
        } else if (len >= 2) {
            cta.have_hf_scdb = true;
        } else {
            section_name = "HDMI Forum SCDB";
            fail(fmt::format("Invalid length {}", len));
        }
        break;
    case 0x2003:
        cta_hdmi_block(p, len);
        if (edid_minor != 3)
            fail(fmt::format("The HDMI Specification requires EDID 1.3 instead of 1.{}",
                             edid_minor));
        break;
    default:
        // The Microsoft use-case block and the other vendor blocks are interpreted but
        // neither recorded nor checked.
        break;
    }

    // Updated after the switch, because the cases above need the values from before this block.
    cta.block_number++;
    cta.previous_cta_tag = code;
    if (unique && !repeated)
        found_tags.push_back(code);
}

// Replaces a reference by the timing it names: 129 to 144 are DTDs, 145 to 160 entries of
// vtdb_list, 161 to 175 resolution ids, and 254 the Type VIII timing. Code 146, for example, takes
// vtdb_list[1]. A reference with no matching entry stays as it is, with its height at zero.
void edid_state::cta_resolve_svr(timings_ext& t_ext) {
    // Copied first, since the branches overwrite the timing that holds the code.
    const unsigned code = t_ext.timing.h_active;
    if (code == 254) {
        t_ext.timing = cta.t8vtdb.timing;
        t_ext.flags_text = cta.t8vtdb.flags_text;
    } else if (code >= 161 && code <= 175) {
        // The low byte of the first video format descriptor is combined with the position: code
        // 163 asks for entry 3.
        const timings* t = rid_ovt_timing(cta.preparsed_first_vfd & 0xff, code - 160);
        if (!t)
            return;
        t_ext.flags_text.clear();
        t_ext.timing = *t;
    } else if (code >= 145 && code <= 160) {
        const unsigned idx = code - 145;
        if (idx < cta.vtdb_list.size()) {
            t_ext.timing = cta.vtdb_list[idx].timing;
            t_ext.flags_text = cta.vtdb_list[idx].flags_text;
        }
    } else if (code >= 129 && code <= 144) {
        const unsigned idx = code - 129;
        if (idx < dtd_list.size()) {
            t_ext.timing = dtd_list[idx].timing;
            t_ext.flags_text = dtd_list[idx].flags_text;
        }
    }
}

// Touches just the entries with a width and no height; complete timings are left alone.
void edid_state::cta_resolve_svrs() {
    for (auto& entry : preferred_list)
        if (entry.timing.h_active && !entry.timing.v_active)
            cta_resolve_svr(entry);
    for (auto& entry : native_list)
        if (entry.timing.h_active && !entry.timing.v_active)
            cta_resolve_svr(entry);
}

// Compares native with preferred resolutions, progressive and interlaced apart. cta_resolve_svrs()
// has to run first, or the widths compared would be reference codes.
void edid_state::check_cta_blocks() {
    section_name = "CTA-861";

    // Largest preferred resolution of each kind, index 0 progressive, 1 interlaced.
    unsigned max_pref_w[2] = {0, 0}, max_pref_h[2] = {0, 0};
    for (const auto& entry : preferred_list) {
        const timings& t = entry.timing;
        const unsigned k = t.is_interlaced ? 1 : 0;
        // Height decides first, and width breaks a tie, so 1920x1200 ranks above 2560x1080.
        if (t.v_active > max_pref_h[k] || (t.v_active == max_pref_h[k] && t.h_active >= max_pref_w[k])) {
            max_pref_w[k] = t.h_active;
            max_pref_h[k] = t.v_active;
        }
    }

    if (native_list.empty())
        return;

    unsigned native_w[2] = {0, 0}, native_h[2] = {0, 0}, count[2] = {0, 0};
    bool mixed[2] = {false, false};
    for (const auto& entry : native_list) {
        const timings& t = entry.timing;
        const unsigned k = t.is_interlaced ? 1 : 0;
        // The first entry of each kind sets the resolution the others are measured against.
        if (!count[k]) {
            native_w[k] = t.h_active;
            native_h[k] = t.v_active;
        } else if (t.h_active != native_w[k] || t.v_active != native_h[k]) {
            mixed[k] = true;
        }
        count[k]++;
    }

    if (mixed[0])
        fail("Native progressive timings are a mix of several resolutions.");
    if (mixed[1])
        fail("Native interlaced timings are a mix of several resolutions.");
    if (count[1] && !count[0])
        fail("A native interlaced timing is present, but not a native progressive timing.");
    else if (count[0] > 1 && !mixed[0])
        warn("Multiple native progressive timings are defined.");
    if (count[1] > 1 && !mixed[1])
        warn("Multiple native interlaced timings are defined.");

    // A mixed list has no single native size to compare, and a zero height means there is no
    // native timing or its reference stayed unresolved; both cases are skipped.
    if (!mixed[0] && native_h[0] &&
        (native_h[0] < max_pref_h[0] ||
         (native_h[0] == max_pref_h[0] && native_w[0] < max_pref_w[0])))
        warn("Native progressive resolution is smaller than the max preferred progressive "
             "resolution");
    if (!mixed[1] && native_h[1] &&
        (native_h[1] < max_pref_h[1] ||
         (native_h[1] == max_pref_h[1] && native_w[1] < max_pref_w[1])))
        warn("Native interlaced resolution is smaller than the max preferred interlaced "
             "resolution.");

    // A native_width of zero means there is no DisplayID native resolution to compare with.
    if (native_width && count[0] && !mixed[0] &&
        (native_w[0] != native_width || native_h[0] != native_height))
        fail("Mismatch between CTA-861 and DisplayID native progressive resolution.");
}
