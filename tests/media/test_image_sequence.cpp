/*
 * Checks how runs of numbered image files are recognised, described as a format with a first and
 * last frame, and expanded back into file names. The analyzer reaches files only through what it
 * is handed: a listing function, an existence probe or a list of paths that it shortens. That lets
 * some cases use real folders and others paths held only in memory. A run counts when it starts at
 * frame 0 or 1 and has at least 49 frames without a gap. The format and info types are also
 * checked alone, for parsing, name building and JSON.
 */
#include "glimvane/core/json.h"
#include "glimvane/media/image_sequence.h"
#include "hostile_texts.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tessarine {
namespace {

namespace fs = std::filesystem;
using Paths = ImgSeqAnalyzer::Paths;

// A 1x1 RGB picture, so every frame is a real PNG file.
const unsigned char onePixelPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
    0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0x60, 0x68, 0xf8, 0x0f, 0x00, 0x02, 0x03, 0x01, 0x80, 0x24, 0x61, 0xf5,
    0x97, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// A folder of numbered frames written at test time.
class FrameFolder {
public:
    // The folder must exist before write or writeFile is called, since opening an output stream
    // does not create missing directories.
    explicit FrameFolder(const std::string& name) : m_folder(m_temp.file(name)) {
        fs::create_directories(m_folder);
    }

    // name_<frame padded to digits>.extension for each frame in [first, last], except skipped.
    void write(const std::string& name, int digits, int first, int last, const std::string& extension,
               std::optional<int> skipped = std::nullopt) {
        for (int frame = first; frame <= last; ++frame) {
            // An empty optional never compares equal to an int, so without a skipped frame this
            // test is false for each frame and the whole range is written.
            if (frame == skipped)
                continue;
            std::string number = std::to_string(frame);
            // Padding is a minimum width, so frame 7 with four digits becomes "0007" while frame
            // 120 with two digits stays "120". The test also guards the subtraction below, which
            // is unsigned and would wrap to a huge count when the number is longer than digits.
            if (int(number.size()) < digits)
                number.insert(0, size_t(digits) - number.size(), '0');
            writeFile(name + number + "." + extension);
        }
    }

    // The bytes are the same PNG whatever the extension, so "frame_0001.tga" and "notes.txt" hold
    // a PNG too. The outcomes below therefore rest on file names, not contents.
    void writeFile(const std::string& name) {
        // Binary mode keeps the 0x0a bytes of the picture from being expanded into two bytes on
        // platforms that translate line ends.
        std::ofstream out(m_folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(onePixelPng), sizeof onePixelPng);
    }

    const fs::path& path() const { return m_folder; }
    // The folder as a path naming a folder (ending in a separator).
    fs::path asFolderPath() const { return m_folder / ""; }
    fs::path file(const std::string& name) const { return m_folder / name; }

private:
    // Must stay declared before m_folder: members are initialised in declaration order, and the
    // initialiser of m_folder calls m_temp.file.
    testing::TempDir m_temp;
    fs::path m_folder;
};

// Lists a real folder: its entries joined with the folder, in name order.
Paths listFolder(const fs::path& folder) {
    Paths entries;
    // With an error code, a folder that cannot be opened gives an empty listing instead of an
    // exception from the iterator's constructor.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        entries.push_back(folder / entry.path().filename());
    // Directory iteration has no specified order, so sorting makes the input to the analyzer the
    // same on each run and platform.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<ImageSequenceInfo> findInFolder(const FrameFolder& folder) {
    // The trailing separator marks the path as a folder to be searched; the same call also accepts
    // paths of single files.
    return ImgSeqAnalyzer().findSequences({folder.asFolderPath()}, listFolder);
}

TEST(ImageSequenceFolders, FiftyFramesAreOneSequence) {
    FrameFolder folder("shots");
    folder.write("frame_", 4, 1, 50, "png");
    const auto found = findInFolder(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].start, 1u);
    EXPECT_EQ(found[0].end, 50u);
    EXPECT_EQ(found[0].format.toString(), (folder.path() / "frame_%04d.png").string());
    // Both ends are included, so frames 1 to 50 give 50 names. Checking each on disk shows that
    // the format rebuilds the names that were found, padding included.
    const auto names = found[0].getFrameFilenames();
    ASSERT_EQ(names.size(), 50u);
    EXPECT_EQ(names.front(), folder.file("frame_0001.png").string());
    EXPECT_EQ(names.back(), folder.file("frame_0050.png").string());
    for (const std::string& name : names)
        EXPECT_TRUE(fs::exists(name)) << name;
}

// The gap rows show that each side of a gap is judged separately. Without frame 31, the run 1 to
// 30 is too short and 32 to 60 starts too late, so nothing is found. Without frame 51, the run 1
// to 50 qualifies and 52 to 80 is dropped for its start.
TEST(ImageSequenceFolders, RunsAreJudgedByLengthStartAndGaps) {
    const struct {
        const char* what;
        int digits, first, last;
        std::optional<int> skipped;
        // The first and last frame expected, or none when the folder must yield no sequence at
        // all.
        std::optional<std::pair<uint32_t, uint32_t>> sequence;
    } cases[] = {
        {"48 frames are too few", 4, 1, 48, std::nullopt, std::nullopt},
        {"49 frames from 0 are enough", 4, 0, 48, std::nullopt, std::pair{0u, 48u}},
        {"49 frames from 1", 4, 1, 49, std::nullopt, std::pair{1u, 49u}},
        {"a start past frame 1", 4, 2, 80, std::nullopt, std::nullopt},
        {"a gap after 30 frames", 4, 1, 60, 31, std::nullopt},
        {"a gap after 50 frames", 4, 1, 80, 51, std::pair{1u, 50u}},
        {"frames beyond the padding", 2, 1, 120, std::nullopt, std::pair{1u, 120u}},
        {"unpadded numbers", 1, 1, 60, std::nullopt, std::pair{1u, 60u}},
    };
    for (const auto& c : cases) {
        FrameFolder folder("frames");
        folder.write("take_", c.digits, c.first, c.last, "png", c.skipped);
        const auto found = findInFolder(folder);
        // A fatal assertion, because found[0] below would index an empty vector if the sequence
        // were missing.
        ASSERT_EQ(found.size(), c.sequence ? 1u : 0u) << c.what;
        if (c.sequence) {
            EXPECT_EQ(found[0].start, c.sequence->first) << c.what;
            EXPECT_EQ(found[0].end, c.sequence->second) << c.what;
            // The digit count comes from the padding and not from the longest number: take_01 to
            // take_120 remain one run of two digits.
            EXPECT_EQ(found[0].format.digits, c.digits) << c.what;
        }
    }
}

// Frames of one clip written with two widths make two runs, each judged on its own.
TEST(ImageSequenceFolders, MixedDigitCounts) {
    // The numbers 1 to 90 have no gap, but the widths split them. The four-digit part has only 30
    // frames and the two-digit part starts at 31, so neither qualifies.
    FrameFolder mixed("mixed");
    mixed.write("clip_", 4, 1, 30, "png");
    mixed.write("clip_", 2, 31, 90, "png");
    EXPECT_TRUE(findInFolder(mixed).empty());

    FrameFolder twoClips("two");
    // The two clips share the name "a_" and many frame numbers, yet a_0001.png and a_001.png are
    // different files, so both runs must be reported in full.
    twoClips.write("a_", 4, 1, 50, "png");
    twoClips.write("a_", 3, 0, 60, "png");
    auto found = findInFolder(twoClips);
    ASSERT_EQ(found.size(), 2u);
    // Sorting by width frees the checks below from the order in which the analyzer reports its
    // sequences.
    std::sort(found.begin(), found.end(),
              [](const auto& x, const auto& y) { return x.format.digits < y.format.digits; });
    EXPECT_EQ(found[0].format.toString(), (twoClips.path() / "a_%03d.png").string());
    EXPECT_EQ(found[0].start, 0u);
    EXPECT_EQ(found[0].end, 60u);
    EXPECT_EQ(found[1].format.toString(), (twoClips.path() / "a_%04d.png").string());
    EXPECT_EQ(found[1].start, 1u);
    EXPECT_EQ(found[1].end, 50u);
}

TEST(ImageSequenceFolders, OnlySupportedLowerCaseExtensionsAreFrames) {
    // Sixty frames from 1 would be long enough, so only the extension can be the reason that
    // nothing is found. Matching is case sensitive: "png" is accepted, "PNG" and "Png" are not.
    for (const char* extension : {"PNG", "exr", "jp2", "Png"}) {
        FrameFolder folder("odd");
        folder.write("frame_", 4, 1, 60, extension);
        EXPECT_TRUE(findInFolder(folder).empty()) << extension;
    }
    for (const char* extension : {"tga", "dpx", "jpg", "jpeg", "gif", "tif", "bmp", "photo", "tiff", "png"}) {
        FrameFolder folder("fine");
        folder.write("frame_", 4, 1, 60, extension);
        EXPECT_EQ(findInFolder(folder).size(), 1u) << extension;
    }
    // The loop above accepts ten distinct extensions, so a count of ten means the list is
    // complete. Adding a supported extension requires changing both.
    EXPECT_EQ(ImageSequenceFormat::getSupportedImageExtensions().size(), 10u);
}

TEST(ImageSequenceFolders, FilesAndFoldersGivenTogether) {
    FrameFolder folder("clip");
    folder.write("frame_", 4, 1, 60, "png");
    folder.writeFile("notes.txt");
    const ImgSeqAnalyzer analyzer;

    // Every file of the sequence given separately: found once.
    Paths every = listFolder(folder.path());
    auto found = analyzer.findSequences(every, listFolder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].start, 1u);
    EXPECT_EQ(found[0].end, 60u);

    // A file given before its folder: once from the file, once from the folder.
    found = analyzer.findSequences({folder.file("frame_0007.png"), folder.asFolderPath()}, listFolder);
    ASSERT_EQ(found.size(), 2u);
    // The single file stands for its whole run: frame 7 alone still leads to frames 1 to 60, the
    // same result as the folder gives.
    EXPECT_EQ(found[0], found[1]);

    // The folder twice: its sequences twice.
    EXPECT_EQ(analyzer.findSequences({folder.asFolderPath(), folder.asFolderPath()}, listFolder).size(), 2u);

    // Each folder is listed once for files, whatever the number of files given.
    int listings = 0;
    // Wraps listFolder to count its calls while returning the real entries, so the analyzer
    // behaves as before. The result of the call is ignored because only the count matters: 61
    // files in one folder, one listing.
    const auto countingList = [&](const fs::path& path) {
        ++listings;
        return listFolder(path);
    };
    analyzer.findSequences(every, countingList);
    EXPECT_EQ(listings, 1);
}

TEST(ImageSequenceFolders, FindSequenceProbesTheFileSystem) {
    FrameFolder folder("probe");
    folder.write("frame_", 5, 0, 55, "dpx");
    const auto format = ImageSequenceFormat::fromFormatString((folder.path() / "frame_%05d.dpx").string());
    ASSERT_TRUE(format);
    std::vector<std::string> asked;
    const auto found = ImgSeqAnalyzer().findSequence(*format, [&](const fs::path& path) {
        asked.push_back(path.filename().string());
        return fs::exists(path);
    });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->start, 0u);
    EXPECT_EQ(found->end, 55u);
    // Frames 0 to 55 are 56 hits, and one further probe, for frame 56, finds nothing and ends the
    // run. The probes go upwards one by one, so none is repeated or made past the first miss.
    ASSERT_EQ(asked.size(), 57u);
    EXPECT_EQ(asked.front(), "frame_00000.dpx");
    EXPECT_EQ(asked.back(), "frame_00056.dpx");
}

TEST(ImageSequenceAnalyzer, ExtractSequenceRemovesEveryFrameFound) {
    const auto format = ImageSequenceFormat::fromFormatString("/m/s_%02d.png");
    ASSERT_TRUE(format);
    // Frame 3 is missing, so the run is frames 1 and 2, too short to be returned. Both are removed
    // from the list all the same, and frame 4 beyond the gap stays. A caller must not take an
    // empty result to mean an untouched list.
    Paths files = {"/m/other.png", "/m/s_01.png", "/m/s_02.png", "/m/x.txt", "/m/s_04.png"};
    EXPECT_FALSE(ImgSeqAnalyzer().extractSequence(*format, files));
    EXPECT_EQ(files, (Paths{"/m/other.png", "/m/x.txt", "/m/s_04.png"}));
}

TEST(ImageSequenceAnalyzer, ExtractSequencesLeavesWhatWasNotProbed) {
    Paths files = {"/m/a.txt", "/m/short_01.png"};
    // Adding 1000 and dropping the first character pads the number to three digits: frame 7
    // becomes 1007 and then "007".
    for (int frame = 1; frame <= 50; ++frame)
        files.push_back(fs::path("/m") / ("s_" + std::to_string(1000 + frame).substr(1) + ".png"));
    files.push_back("/m/short_02.png");
    files.push_back("/m/other.png");
    const auto found = ImgSeqAnalyzer().extractSequences(files);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].format.toString(), "/m/s_%03d.png");
    EXPECT_EQ(found[0].start, 1u);
    EXPECT_EQ(found[0].end, 50u);
    // short_01 started a run too short to count; short_02 was probed before it was reached.
    EXPECT_EQ(files, (Paths{"/m/a.txt", "/m/short_01.png", "/m/other.png"}));
}

TEST(ImageSequenceAnalyzer, ExtractSequenceTakesOneCopyOfEachFrameAndKeepsTheOrder) {
    const auto format = ImageSequenceFormat::fromFormatString("/m/s_%02d.png");
    ASSERT_TRUE(format);
    // Frame 1 is listed here and again by the loop below, which makes 61 entries for 60 frames.
    // The duplicate must neither lengthen the run nor break it.
    Paths files = {"/m/z.png", "/m/s_01.png"};
    for (int frame = 1; frame <= 60; ++frame)
        files.push_back(fs::path("/m") / ("s_" + std::to_string(100 + frame).substr(1) + ".png"));
    files.push_back("/m/a.png");
    const auto found = ImgSeqAnalyzer().extractSequence(*format, files);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->start, 1u);
    EXPECT_EQ(found->end, 60u);
    // The frame listed twice leaves its second copy behind.
    EXPECT_EQ(files, (Paths{"/m/z.png", "/m/s_01.png", "/m/a.png"}));
}

// Folders of many frames, listed in memory: the analysis goes once over the entries, so a
// hundred thousand frames are one sequence whether the folder or one of its frames is given.
TEST(ImageSequenceAnalyzer, HundredThousandFramesAreOneSequence) {
    constexpr int kFrames = 100'000;
    Paths entries;
    // The same padding trick with six digits: frame 42 gives 1000042 and then "000042", and the
    // last frame fills the whole width as "100000".
    for (int frame = 1; frame <= kFrames; ++frame)
        entries.push_back(fs::path("/big") /
                          ("f_" + std::to_string(1'000'000 + frame).substr(1) + ".tga"));
    entries.push_back("/big/notes.txt");
    int listings = 0;
    const auto list = [&](const fs::path& folder) {
        ++listings;
        // Path comparison is exact, so "/big/" does not equal "/big". The first case below drops
        // "/big/", and it passes only if the analyzer asks for the folder without its trailing
        // separator.
        return folder == fs::path("/big") ? entries : Paths{};
    };
    struct Case {
        Paths dropped;
        // How many times the folder may be listed for these dropped paths. Three files from one
        // folder must share a single listing, and the two that are frames of the same run must
        // give one sequence.
        int listings;
    };
    const Case cases[] = {
        {{"/big/"}, 1},
        {{"/big/f_050000.tga"}, 1},
        {{"/big/f_000001.tga", "/big/f_099999.tga", "/big/notes.txt"}, 1},
    };
    for (const Case& c : cases) {
        // The counter is shared by the cases through the lambda's reference, so it has to start
        // from zero for each.
        listings = 0;
        const auto found = ImgSeqAnalyzer().findSequences(c.dropped, list);
        ASSERT_EQ(found.size(), 1u) << c.dropped.front();
        EXPECT_EQ(found[0].format.toString(), "/big/f_%06d.tga");
        EXPECT_EQ(found[0].start, 1u);
        EXPECT_EQ(found[0].end, uint32_t(kFrames));
        EXPECT_EQ(listings, c.listings) << c.dropped.front();
    }
    // Works on a copy because extractSequences takes the frames it finds out of the list it is
    // given. Only the text file may remain.
    Paths files = entries;
    ASSERT_EQ(ImgSeqAnalyzer().extractSequences(files).size(), 1u);
    EXPECT_EQ(files, (Paths{"/big/notes.txt"}));
}

// A digit count of 0 would give every frame the same name, so a run would not end before a
// billion probes.
TEST(ImageSequenceAnalyzer, FormatsWithoutDigitsAreRefused) {
    EXPECT_FALSE(ImageSequenceFormat::fromFormatString("shot_%00d.png"));
    // Built directly from its members, since the parser refuses a digit count of 0 and could not
    // produce this format.
    const ImageSequenceFormat noDigits{"/m/shot_", "png", 0};
    int probes = 0;
    // The probe claims that each file exists, so an analyzer that began probing would not meet a
    // missing frame to stop at. The count of 0 checked below proves that the refusal comes first.
    EXPECT_FALSE(ImgSeqAnalyzer().findSequence(noDigits, [&](const fs::path&) {
        ++probes;
        return true;
    }));
    EXPECT_EQ(probes, 0);
    Paths files = {"/m/shot_.png"};
    EXPECT_FALSE(ImgSeqAnalyzer().extractSequence(noDigits, files));
    EXPECT_EQ(files.size(), 1u);
}

// A percent sign in the leading text is stored doubled and written back single, so "50%_" is held
// as "50%%_". Only the last placeholder counts: in "a%0d_%02d.png" the earlier "%0d" is plain
// text. The width must be one digit from 1 to 9 after a zero. The extension may be upper case
// here, as in "TGA", which fromFileName does not accept.
TEST(ImageSequenceFormat, FromFormatString) {
    const struct {
        std::string text;
        std::optional<ImageSequenceFormat> format;
        std::string written; // toString
    } cases[] = {
        {"shot_%04d.png", ImageSequenceFormat{"shot_", "png", 4}, "shot_%04d.png"},
        {"/media/a b/shot_%09d.tiff", ImageSequenceFormat{"/media/a b/shot_", "tiff", 9},
         "/media/a b/shot_%09d.tiff"},
        {"%01d.TGA", ImageSequenceFormat{"", "TGA", 1}, "%01d.TGA"},
        {"50%_%03d.jpg", ImageSequenceFormat{"50%%_", "jpg", 3}, "50%_%03d.jpg"},
        {"a%0d_%02d.png", ImageSequenceFormat{"a%%0d_", "png", 2}, "a%0d_%02d.png"},
        {"shot_%4d.png", std::nullopt, ""},
        {"shot_%010d.png", std::nullopt, ""},
        {"shot_%00d.png", std::nullopt, ""},
        {"shot_%04d.", std::nullopt, ""},
        {"shot_%04d.p-g", std::nullopt, ""},
        {"shot_%04dpng", std::nullopt, ""},
        {"shot_%04d.png.bak", std::nullopt, ""},
        {"shot_%04x.png", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto format = ImageSequenceFormat::fromFormatString(c.text);
        EXPECT_EQ(format, c.format) << c.text;
        if (format)
            EXPECT_EQ(format->toString(), c.written) << c.text;
    }
}

// The frame number is the last run of digits before the extension, so "a1b0002.jpg" splits into
// "a1b" and frame 2 with four digits. Its limit is the value and not the width: twenty digits
// holding 1 are accepted, while 4294967296, one more than a uint32_t can hold, is refused.
TEST(ImageSequenceFormat, FromFileName) {
    const struct {
        std::string text;
        std::optional<std::pair<ImageSequenceFormat, uint32_t>> named;
    } cases[] = {
        {"/m/a.b.0010.png", std::pair{ImageSequenceFormat{"/m/a.b.", "png", 4}, 10u}},
        {"clip12.png", std::pair{ImageSequenceFormat{"clip", "png", 2}, 12u}},
        {"12.png", std::pair{ImageSequenceFormat{"", "png", 2}, 12u}},
        {"a1b0002.jpg", std::pair{ImageSequenceFormat{"a1b", "jpg", 4}, 2u}},
        {"4294967295.png", std::pair{ImageSequenceFormat{"", "png", 10}, 4294967295u}},
        {"00000000000000000001.png", std::pair{ImageSequenceFormat{"", "png", 20}, 1u}},
        {"5%_001.png", std::pair{ImageSequenceFormat{"5%%_", "png", 3}, 1u}},
        {"4294967296.png", std::nullopt},
        {"FRAME_0001.PNG", std::nullopt},
        {"frame_0001.exr", std::nullopt},
        {"frame_0001.png.bak", std::nullopt},
        {"frame_.png", std::nullopt},
        {"frame_0001", std::nullopt},
        {"frame_0001.", std::nullopt},
        {".png", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageSequenceFormat::fromFileName(c.text), c.named) << c.text;
}

TEST(ImageSequenceFormat, FileNames) {
    const ImageSequenceFormat format{"shot_", "png", 4};
    EXPECT_EQ(format.toFileName(7), "shot_0007.png");
    // A frame wider than the padding is written in full. Cutting it to four digits would make
    // different frames share one name.
    EXPECT_EQ(format.toFileName(123456), "shot_123456.png");
    EXPECT_EQ(format.toFileName(0), "shot_0000.png");
    // A first frame after the last gives an empty list, not a range that wraps around.
    EXPECT_EQ((ImageSequenceInfo{format, 5, 3}).getFrameFilenames(), std::vector<std::string>{});
    EXPECT_EQ((ImageSequenceInfo{format, 4, 4}).getFrameFilenames(),
              std::vector<std::string>{"shot_0004.png"});
    // The last frame is the largest uint32_t. A loop that counts such a variable while it is at
    // most the end would wrap to 0 and never finish, so the expansion has to stop before that
    // increment.
    EXPECT_EQ((ImageSequenceInfo{format, 4294967294u, 4294967295u}).getFrameFilenames(),
              (std::vector<std::string>{"shot_4294967294.png", "shot_4294967295.png"}));
}

TEST(ImageSequenceInfo, Json) {
    const ImageSequenceInfo written{{"shot_", "png", 4}, 1, 250};
    // Only the two frame numbers are written. The format is not part of the JSON, which is why the
    // object read back below keeps its default format.
    EXPECT_EQ(written.toJson().toString(), R"({"end":250,"start":1})");
    ImageSequenceInfo read;
    ASSERT_TRUE(read.parseJson(written.toJson()));
    EXPECT_EQ(read.start, 1u);
    EXPECT_EQ(read.end, 250u);
    EXPECT_EQ(read.format, ImageSequenceFormat{});

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Starts with nonzero frames so that a 0 read later comes from parsing and is not simply left
    // over.
    ImageSequenceInfo odd{{}, 3, 4};
    ASSERT_TRUE(odd.parseJson(Json(JsonObject{{"start", -1}, {"end", "x"}})));
    // A negative number wraps, so -1 becomes 4294967295, and a value that is not a number reads as
    // 0. Below, NaN also gives 0, 1e30 is held at the largest value, and 9.9 loses its fraction.
    EXPECT_EQ(odd.start, 4294967295u);
    EXPECT_EQ(odd.end, 0u);
    ASSERT_TRUE(odd.parseJson(Json(JsonObject{{"start", nan}, {"end", 1e30}})));
    EXPECT_EQ(odd.start, 0u);
    EXPECT_EQ(odd.end, 4294967295u);
    ASSERT_TRUE(odd.parseJson(Json(JsonObject{{"end", 9.9}})));
    EXPECT_EQ(odd.start, 0u);
    EXPECT_EQ(odd.end, 9u);

    // Created just before the failing call, so the comparison below expects exactly one warning,
    // the one for an array given in place of an object.
    test::LogCapture capture;
    EXPECT_FALSE(odd.parseJson(Json(JsonArray{})));
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              std::vector<std::string>{"Failed to parse json. Expected an object."});
}

TEST(ImageSequenceFormat, HostileTextsAreAnsweredWithoutThrowing) {
    for (const std::string& text : test::hostileTexts()) {
        EXPECT_NO_THROW({
            ImageSequenceFormat::fromFormatString(text);
            ImageSequenceFormat::fromFileName(text);
            Paths files = {fs::path(text)};
            ImgSeqAnalyzer().extractSequences(files);
        }) << text.substr(0, 40);
    }
    // Here the number is also 1, but its 100001 digits are refused, unlike the twenty digits
    // accepted in the FromFileName table. The width is therefore bounded somewhere, even when
    // leading zeros keep the value small.
    EXPECT_EQ(ImageSequenceFormat::fromFileName(std::string(100000, '0') + "1.png"), std::nullopt);
}

} // namespace
} // namespace tessarine
