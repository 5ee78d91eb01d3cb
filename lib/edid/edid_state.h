#pragma once
// The state of one EDID decode and the operations that every block decoder shares. The
// decoder core reaches the outside world only through the virtual operations, which do
// nothing here; tessarine::my_edid_state gives them their meaning.
#include <cstdint>
#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "edid/timings.h"

constexpr unsigned EDID_PAGE_SIZE = 128;
constexpr unsigned EDID_MAX_BLOCKS = 256;

// Facts of the CTA-861 extension blocks: what the pre-scan gathers from all of them before
// anything is decoded, and what decoding carries from one data block to the next.
struct cta_state {
    bool has_vic_39 = false; // 1920x1080i at 50 Hz with 1250 total lines is listed

    // Pre-scan. Index 0: Video Data Blocks, index 1: YCbCr 4:2:0 Video Data Blocks.
    std::vector<unsigned char> preparsed_svds[2];
    bool preparsed_has_vic[2][256] = {};
    bool preparsed_has_hdmi_vsdb = false;
    uint16_t preparsed_phys_addr = 0xffff;
    bool preparsed_has_vfpdb = false;
    uint32_t preparsed_first_vfd = 0; // packed as cta_parse_vfd returns it
    unsigned preparsed_total_vtdbs = 0;
    bool preparsed_has_t8vtdb = false;
    unsigned preparsed_speaker_count = 0;
    bool preparsed_sld = false;
    bool preparsed_has_sldb = false;
    bool preparsed_sld_has_coord = false;

    // Decoding.
    unsigned char byte3 = 0; // header byte 3 of the first CTA-861 block
    bool first_svd = true;
    bool first_svd_might_be_preferred = false;
    bool has_vic_1 = false;
    bool has_vcdb = false;
    unsigned block_number = 0; // data blocks decoded so far
    unsigned previous_cta_tag = 0xfff;
    std::vector<unsigned> found_tags;
    // Codes of the CTA data blocks allowed only once that were found inside DisplayID blocks.
    std::vector<unsigned> found_displayid_tags;
    unsigned hdmi_vics = 0;                     // bit n-1: HDMI VIC n listed by the HDMI VSDB
    unsigned supported_hdmi_vic_vsb_codes = 0;  // bit n-1: the VIC of HDMI VIC n is an SVD
    bool have_hf_vsdb = false;
    bool have_hf_scdb = false;
    uint16_t vics[256][2] = {}; // occurrences per VIC
    // DisplayID type VII and X timings found in CTA data blocks, in order.
    std::vector<timings_ext> vtdb_list;
    // The first timing of a DisplayID type VIII block in CTA data; empty type text = none.
    timings_ext t8vtdb;
};

// Facts of the DisplayID extension blocks that other blocks consult.
struct displayid_state {
    bool is_base_block = true; // the next DisplayID block decoded is the first
    unsigned version = 0;      // section version of the first block
    unsigned preparsed_blocks = 0;
    uint16_t preparsed_color_ids = 0;
    uint16_t preparsed_xfer_ids = 0;
    bool has_product_identification = false;
    bool has_display_parameters = false;
    bool has_type_1_7 = false;
    bool has_display_interface_features = false;
    bool requires_display_blocks = false;
    unsigned block_count = 0;
    unsigned image_width = 0; // 0.1 mm, 0 = unknown
    unsigned image_height = 0;
};

class edid_state {
public:
    edid_state() = default;
    edid_state(const edid_state&) = delete;
    edid_state& operator=(const edid_state&) = delete;
    virtual ~edid_state() = default;

    virtual void add_timing(const char* name, const timings& t) {}
    virtual void set_product_name(std::string&& name) {}
    virtual void set_serial_no(std::string&& serial) {}
    virtual void fail(const std::string& message) {}
    virtual void warn(const std::string& message) {}
    virtual void warn_once(const std::string& message) {}

    // Data and position.
    int block_nr = 0;
    std::string section_name;
    bool has_cta = false;
    bool has_displayid = false;
    int warning_total = 0;
    int failure_total = 0;
    // The data followed by a scratch area for extracted strings.
    unsigned char edid_data[EDID_PAGE_SIZE * EDID_MAX_BLOCKS + EDID_PAGE_SIZE];
    unsigned edid_size = 0;
    unsigned num_blocks = 0;

    // Running extremes over all recorded timings.
    uint32_t min_hor_freq_hz = 0xffffff;
    uint32_t max_hor_freq_hz = 0;
    double min_vert_freq_hz = 0xffffffff;
    double max_vert_freq_hz = 0;
    uint32_t max_pixel_clock_khz = 0;
    uint32_t max_image_width_mm = 0;
    uint32_t max_image_height_mm = 0;
    uint32_t pn_hor_freq_khz = 0;

    // Display size.
    uint32_t display_width_tenth_mm = 0;
    uint32_t display_height_tenth_mm = 0;
    uint32_t display_width_mm = 0;
    uint32_t display_height_mm = 0;

    // Base block facts.
    uint32_t edid_minor = 0;
    bool has_name_descriptor = false;
    bool has_range_descriptor = false;
    bool has_serial_number = false;
    bool has_serial_text = false;
    bool continuous_frequency = false;
    bool has_secondary_gtf = false;
    uint32_t secondary_gtf_start_khz = 0;
    bool supports_cvt = false;
    bool spwg_layout = false;
    int descriptor_index = 0;
    int dtd_index = 0;
    bool seen_display_descriptor = false;
    bool est_640x480p60 = false;
    bool preferred_is_native = false;
    timings preferred_timing{};
    uint32_t min_hor_limit_hz = 0;
    uint32_t max_hor_limit_hz = 0;
    uint32_t min_vert_limit_hz = 0;
    uint32_t max_vert_limit_hz = 0;
    uint32_t max_clock_limit_khz = 0;
    int dtd_count = 0;

    // Timing lists and native resolution.
    std::vector<timings_ext> dtd_list;
    std::vector<timings_ext> preferred_list;
    std::vector<timings_ext> native_list;
    // Where two equal entries of native_list were seen (for add_native_repeatable).
    std::unordered_map<timings_ext, std::array<size_t, 2>, timings_ext_hash> native_copies;
    std::vector<timings_ext> displayid_preferred_list;
    // The entries of displayid_preferred_list: only membership matters to its readers, so a
    // repeat is not appended again (hostile data can repeat one timing thousands of times).
    std::unordered_set<timings_ext, timings_ext_hash> displayid_preferred_set;
    uint32_t native_width = 0;
    uint32_t native_height = 0;
    bool block_map_in_block_1 = false;
    bool block_map_in_block_128 = false;

    cta_state cta;
    displayid_state dispid;

    // Shared operations.
    void add_displayid_preferred(const timings& t, const char* type);
    void add_native_repeatable(timings_ext entry);
    bool print_timings(const char* prefix, const timings* t, const char* type,
                       const char* flags = "", bool detailed = false);
    std::string dtd_type(unsigned dtd) const;
    std::string dtd_type() const { return dtd_type(dtd_index); }
    void do_checksum(const char* prefix, const unsigned char* x, unsigned len);
    // Vendor code of a vendor-specific data block; see the vendor table in the source.
    void data_block_oui(std::string block_name, const unsigned char* x, unsigned length,
                        unsigned* ouinum, bool ignorezero = false, bool do_ascii = false,
                        bool big_endian = false);

    // Block sequence.
    bool parse_edid();
    void parse_extension(const unsigned char* x);

    // Base block.
    void parse_base_block(const unsigned char* x);
    void print_standard_timing(const char* prefix, unsigned char b1, unsigned char b2,
                               bool gtf_only = false, bool show_both = false);
    void check_base_block();

    // Descriptors and detailed timings.
    void detailed_block(const unsigned char* x);
    void detailed_timings(const char* prefix, const unsigned char* x, bool base_or_cta = true);
    void detailed_display_range_limits(const unsigned char* x);
    void detailed_cvt_descriptor(const char* prefix, const unsigned char* x, bool first);
    void detailed_epi(const unsigned char* x);
    // The text at x up to the first byte that is neither printable nor a space.
    const char* extract_string(const unsigned char* x, unsigned len);

    // Smaller extension blocks.
    void parse_block_map(const unsigned char* x);
    void parse_ls_ext_block(const unsigned char* x);
    void parse_string_table(const unsigned char* x);
    void parse_di_ext_block(const unsigned char* x);
    void parse_digital_interface(const unsigned char* x);
    void parse_display_device(const unsigned char* x);
    void parse_display_caps(const unsigned char* x);
    void parse_display_xfer(const unsigned char* x);
    void parse_vtb_ext_block(const unsigned char* x);

    // CTA-861 extension blocks (their decoder lives in its own files).
    void preparse_cta_block(const unsigned char* x);
    void parse_cta_block(const unsigned char* x);
    void cta_resolve_svrs();
    void cta_resolve_svr(timings_ext& t_ext);
    void check_cta_blocks();
    // One CTA-861 data block from its header byte; `found_tags` collects the codes of the blocks
    // allowed only once.
    // `available`: the bytes from the header to the end of the container.
    void cta_block(const unsigned char* x, std::vector<unsigned>& found_tags,
                   unsigned available = 32);
    void cta_svd(const unsigned char* x, unsigned n, bool for_ycbcr420);
    void cta_vfdb(const unsigned char* x, unsigned n);
    void cta_y420cmdb(const unsigned char* x, unsigned length);
    void cta_vfpdb(const unsigned char* x, unsigned length);
    void cta_nvrdb(const unsigned char* x, unsigned length);
    void cta_print_svr(unsigned char svr, std::vector<timings_ext>& vec_tim);
    void cta_displayid_type_7(const unsigned char* x, unsigned length);
    void cta_displayid_type_8(const unsigned char* x, unsigned length);
    void cta_displayid_type_10(const unsigned char* x, unsigned length);
    void cta_hdmi_block(const unsigned char* x, unsigned length);
    void hdmi_latency(unsigned char vid_lat, unsigned char aud_lat, bool is_ilaced);
    void cta_rcdb(const unsigned char* x, unsigned length);
    void cta_sldb(const unsigned char* x, unsigned length);
    void cta_preparse_sldb(const unsigned char* x, unsigned length);
    void cta_vcdb(const unsigned char* x, unsigned length);
    void print_vic_index(const char* prefix, unsigned idx, const char* suffix,
                         bool ycbcr420 = false);
    void cta_list_vics();
    void cta_list_hdmi_vics();
    void cta_list_rids() {}
    void cta_list_rid_timings(unsigned list_rid = 0);

    // DisplayID extension blocks (their decoder lives in its own files).
    void preparse_displayid_block(const unsigned char* x);
    void parse_displayid_block(const unsigned char* x);
    void check_displayid_blocks();
    unsigned displayid_block(unsigned version, const unsigned char* x, unsigned length);
    std::string product_type(unsigned char x, bool heading);
    void parse_displayid_product_id(const unsigned char* x);

    // DisplayID data blocks that CTA-861 blocks carry as well.
    void check_displayid_datablock_revision(unsigned char hdr, unsigned char valid_flags = 0,
                                            unsigned char rev = 0);
    void parse_displayid_type_1_7_timing(const unsigned char* x, bool type7,
                                         unsigned block_rev, bool is_cta = false);
    void parse_displayid_type_2_timing(const unsigned char* x);
    void parse_displayid_type_3_timing(const unsigned char* x);
    void parse_displayid_type_4_8_timing(unsigned char type, unsigned short id,
                                         bool is_cta = false);
    void parse_displayid_type_5_timing(const unsigned char* x);
    void parse_displayid_type_6_timing(const unsigned char* x);
    void parse_displayid_type_9_timing(const unsigned char* x);
    void parse_displayid_type_10_timing(const unsigned char* x, unsigned sz,
                                        bool is_cta = false);

    // DisplayID descriptive, interface and vendor data blocks; each gets the whole data block.
    void parse_displayid_parameters(const unsigned char* x);
    void parse_displayid_parameters_v2(const unsigned char* x);
    void set_displayid_native_res(unsigned width, unsigned height);
    void parse_displayid_color_characteristics(const unsigned char* x);
    void parse_displayid_transfer_characteristics(const unsigned char* x);
    void parse_displayid_video_timing_range_limits(const unsigned char* x);
    void parse_displayid_string(const unsigned char* x);
    void parse_displayid_display_device(const unsigned char* x);
    void parse_displayid_intf_power_sequencing(const unsigned char* x);
    void parse_displayid_display_intf(const unsigned char* x);
    void parse_displayid_interface_features(const unsigned char* x);
    void parse_displayid_stereo_display_intf(const unsigned char* x);
    void parse_displayid_tiled_display_topology(const unsigned char* x, bool is_v2);
    void parse_displayid_dynamic_video_timings_range_limits(const unsigned char* x);
    void parse_displayid_ContainerID(const unsigned char* x);
    void parse_displayid_adaptive_sync(const unsigned char* x);
    void parse_displayid_vesa(const unsigned char* x);
    void parse_displayid_apple(const unsigned char* x);
    void parse_displayid_cta_data_block(const unsigned char* x);
};

// Standard timing lookups; null when there is none. `dmt`/`vic` receive 0 without a match.
const timings* find_dmt_id(unsigned char dmt_id);
const timings* find_std_id(unsigned short std_id, unsigned char& dmt_id);
const timings* close_match_to_dmt(const timings& t, unsigned& dmt);
const timings* find_vic_id(unsigned char vic);
const timings* find_hdmi_vic_id(unsigned char hdmi_vic);
const timings* cta_close_match_to_vic(const timings& t, unsigned& vic);
// Active size and aspect ratio of a CTA-861 resolution identifier; false when unknown.
bool find_rid(unsigned char rid, unsigned& width, unsigned& height, unsigned& hratio,
              unsigned& vratio);
// The VIC of a CTA-861 resolution identifier at frame rate index 1-8 (24 to 120 Hz); 0 = none.
unsigned char rid_to_vic(unsigned char rid, unsigned rate_index);
// The OVT timing of a RID at frame rate index 1-15; null when either is unknown.
const timings* rid_ovt_timing(unsigned char rid, unsigned rate_index);
// A video format descriptor packed: RID in bits 7:0, frame-rate factor bits in 15:8 and the
// flags BFR50, FR24, BFR60, FR144, FR48 in bits 16-20; 0 for an unknown RID.
uint32_t cta_parse_vfd(const unsigned char* x, unsigned lvfd);
// Whether a packed video format descriptor allows frame rate index 1-15.
bool cta_vfd_has_rate(uint32_t vfd, unsigned rate_index);
// Frame rates of the rate indexes 1-15 in Hz (index 0 is 0).
extern const unsigned cta_vf_rates[16];

std::string utohex(unsigned char x);
std::string ouitohex(unsigned oui);
std::string containerid2s(const unsigned char* x);
bool memchk(const unsigned char* x, unsigned len, unsigned char v = 0);
inline void hex_block(const char*, const unsigned char*, unsigned, bool = true, unsigned = 16) {}
