// Pictures drawn by the CPU back end through the standard passes, against the same pictures
// composed by ImageMagick from the same inputs with its own operations (blend, resize with
// a triangle filter, rotate, flop, flip, extent by gravity).
#include "cpu_rendering.h"
#include "support/command_output.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace tessarine {
namespace {

using testing::largestDifference;
using testing::randomPicture;

// The real ImageMagick: a stand-in of the same name may come first on the PATH.
std::optional<std::string> findImageMagick() {
    // The names are tried in order and the first whose version text identifies it as ImageMagick
    // wins; the shell's complaint about a missing command is thrown away.
    for (const char* candidate : {"convert-im6.q16", "convert-im6", "/usr/bin/convert", "convert"}) {
        const auto version = ::tessarine::testing::commandOutput(
            std::string(candidate) + " -version 2>/dev/null");
        if (version && version->find("Version: ImageMagick") != std::string::npos)
            return std::string(candidate);
    }
    return std::nullopt;
}

class ImageMagickPictures : public ::testing::Test {
protected:
    void SetUp() override {
        // The search starts processes, so the static keeps its result for the later tests. A
        // missing program skips the test instead of failing it, and the test body does not run.
        static const std::optional<std::string> found = findImageMagick();
        if (!found)
            GTEST_SKIP() << "ImageMagick is not installed";
        convert = *found;
    }

    // Writes the picture as raw RGBA into the test's folder; the argument that reads it.
    std::string input(const std::string& name, const CpuImage& picture) {
        const std::string path = dir.file(name + ".rgba");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // convert reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(picture.pixels.data()),
                   std::streamsize(picture.pixels.size()));
        // Raw RGBA has no header, so the size and depth must come before the file name.
        return fmt::format("-size {}x{} -depth 8 rgba:'{}'", picture.width, picture.height, path);
    }

    // Runs convert with the arguments and reads its width x height RGBA result.
    CpuImage compose(const std::string& arguments, int width, int height) {
        const std::string out = dir.file("out.rgba");
        // Standard error joins the output so that a failed check can show it. Calls within one
        // test write the same out.rgba, so the exit status matters: a failed run could leave an
        // earlier result of the right size behind.
        const auto result = ::tessarine::testing::runCommand(
            fmt::format("{} {} -depth 8 rgba:'{}' 2>&1", convert, arguments, out));
        EXPECT_EQ(result.status, 0) << result.output;
        const std::string bytes = ::tessarine::testing::readFile(out);
        // The CpuImage constructor gets only a pointer and the dimensions, so the byte count is
        // checked first; a wrong count is reported and yields an empty image.
        if (bytes.size() != size_t(width) * size_t(height) * 4) {
            ADD_FAILURE() << "ImageMagick made " << bytes.size() << " bytes for " << arguments;
            return {};
        }
        return CpuImage(width, height, reinterpret_cast<const uint8_t*>(bytes.data()));
    }

    std::string convert;
    ::tessarine::testing::TempDir dir;
};

TEST_F(ImageMagickPictures, CrossfadeAndDip) {
    const CpuImage a = randomPicture(64, 36, 11);
    const CpuImage b = randomPicture(64, 36, 12);
    const std::string first = input("a", a);
    const std::string second = input("b", b);
    // This must stay the same colour as the rgb(51,102,153) given to convert: 0.2 x 255 = 51, 0.4
    // x 255 = 102 and 0.6 x 255 = 153.
    const Color background{0.2f, 0.4f, 0.6f, 1.0f};
    const std::string colour = "-size 64x36 xc:'rgb(51,102,153)'";
    // The percentage is the weight of the top picture and the bottom one gets the rest: 30 means
    // 0.3 of the top and 0.7 of the bottom.
    auto blend = [](const std::string& bottom, const std::string& top, int percent) {
        return fmt::format("{} {} -compose blend -define compose:args={} -composite", bottom,
                           top, percent);
    };
    // A dip blends at double speed in each half: progress 0.25 is half way into the colour, 0.5 is
    // the pure colour and 0.75 is half way out of it.
    const struct {
        TransitionType type;
        float progress;
        std::string composition;
    } rows[] = {
        {TransitionType::crossfade, 0.0f, blend(first, second, 0)},
        {TransitionType::crossfade, 0.5f, blend(first, second, 50)},
        {TransitionType::crossfade, 1.0f, blend(first, second, 100)},
        {TransitionType::crossfade, 0.3f, blend(first, second, 30)},
        {TransitionType::directCut, 1.0f, blend(first, second, 100)},
        // Into the colour over the first half, out of it over the second.
        {TransitionType::dipToColor, 0.0f, blend(first, colour, 0)},
        {TransitionType::dipToColor, 0.25f, blend(first, colour, 50)},
        {TransitionType::dipToColor, 0.5f, blend(first, colour, 100)},
        {TransitionType::dipToColor, 0.75f, blend(colour, second, 50)},
        {TransitionType::dipToColor, 1.0f, blend(colour, second, 100)},
    };
    for (const auto& row : rows) {
        const CpuImage drawn = testing::renderTransition(a, b, row.progress, row.type, background);
        const CpuImage expected = compose(row.composition, 64, 36);
        // A difference of one is allowed, as the two renderers may round differently.
        EXPECT_LE(largestDifference(drawn, expected), 1)
            << toStr(row.type) << " at " << row.progress;
    }
}

TEST_F(ImageMagickPictures, FramesFittedAlignedTurnedAndFlipped) {
    const CpuImage picture = randomPicture(16, 8, 21);
    const std::string frame = input("frame", picture);
    const Color background{0.2f, 0.4f, 0.6f, 1.0f};
    const std::string bg = "-background 'rgb(51,102,153)'";
    // The sizes that follow carry an exclamation mark, which makes the resize exact instead of
    // keeping the aspect ratio, so each resized row states its fitted size itself.
    const std::string resize = "-filter Triangle -resize";

    struct Row {
        const char* what;
        int width, height;
        std::function<void(RenderOptions&)> options;
        std::string composition;
    };
    // The -extent step both pads with the background and crops: 16x8 fitted into 64x48 is 64x32
    // with 16 free rows, while cover in 24x24 is 48x24 with 12 columns cut at each side. Positive
    // -rotate angles turn clockwise, so a stream rotation of 90 pairs with -90 but a geometry
    // rotation of 90 pairs with 90. Only the stream rotation is followed by a new fit: the turned
    // 8x16 becomes 16x32 in 32x32.
    const Row rows[] = {
        {"fit, centred, 4x", 64, 48, [](RenderOptions&) {},
         fmt::format("{} {} 64x32! {} -gravity center -extent 64x48", frame, resize, bg)},
        {"fit, top left, 2.5x", 40, 40,
         [](RenderOptions& o) { o.geometryAdjustments.alignment = Alignment::topLeft; },
         fmt::format("{} {} 40x20! {} -gravity NorthWest -extent 40x40", frame, resize, bg)},
        {"fit, bottom right, 2.5x", 40, 40,
         [](RenderOptions& o) { o.geometryAdjustments.alignment = Alignment::bottomRight; },
         fmt::format("{} {} 40x20! {} -gravity SouthEast -extent 40x40", frame, resize, bg)},
        {"cover, centred, 3x", 24, 24,
         [](RenderOptions& o) { o.geometryAdjustments.fitMode = FitMode::cover; },
         fmt::format("{} {} 48x24! {} -gravity center -extent 24x24", frame, resize, bg)},
        {"fill", 32, 32, [](RenderOptions& o) { o.geometryAdjustments.fitMode = FitMode::fill; },
         fmt::format("{} {} 32x32!", frame, resize)},
        {"native, centre right", 24, 12,
         [](RenderOptions& o) {
             o.geometryAdjustments.fitMode = FitMode::native;
             o.geometryAdjustments.alignment = Alignment::centerRight;
         },
         fmt::format("{} {} -gravity East -extent 24x12", frame, bg)},
        {"stream turned a quarter", 32, 32, [](RenderOptions& o) { o.rotation = 90; },
         fmt::format("{} -rotate -90 {} 16x32! {} -gravity center -extent 32x32", frame, resize,
                     bg)},
        {"stream turned back a quarter", 32, 32, [](RenderOptions& o) { o.rotation = 270; },
         fmt::format("{} -rotate 90 {} 16x32! {} -gravity center -extent 32x32", frame, resize,
                     bg)},
        {"stream upside down", 16, 8, [](RenderOptions& o) { o.rotation = 180; },
         fmt::format("{} -rotate 180", frame)},
        {"rotated clockwise", 16, 8,
         [](RenderOptions& o) { o.geometryAdjustments.rotate = 90; },
         fmt::format("{} -rotate 90 {} -gravity center -extent 16x8", frame, bg)},
        {"rotated anticlockwise", 16, 8,
         [](RenderOptions& o) { o.geometryAdjustments.rotate = -90; },
         fmt::format("{} -rotate -90 {} -gravity center -extent 16x8", frame, bg)},
        {"flipped both ways", 32, 16,
         [](RenderOptions& o) {
             o.geometryAdjustments.flipX = true;
             o.geometryAdjustments.flipY = true;
         },
         fmt::format("{} -flop -flip {} 32x16!", frame, resize)},
        {"stream turned, then mirrored", 32, 32,
         [](RenderOptions& o) {
             // The mirror acts on the picture after the stream turn, hence -rotate before -flop;
             // with a quarter turn the other order would give a different picture.
             o.rotation = 90;
             o.geometryAdjustments.flipX = true;
         },
         fmt::format("{} -rotate -90 -flop {} 16x32! {} -gravity center -extent 32x32", frame,
                     resize, bg)},
        {"half size at the top right", 32, 16,
         [](RenderOptions& o) {
             o.geometryAdjustments.alignment = Alignment::topRight;
             // Fitting doubles 16x8 to 32x16 and this scale halves it again, so the composition
             // needs no resize at all.
             o.geometryAdjustments.scaleX = 0.5;
             o.geometryAdjustments.scaleY = 0.5;
         },
         fmt::format("{} {} -gravity NorthEast -extent 32x16", frame, bg)},
        {"moved", 32, 16,
         [](RenderOptions& o) {
             // Positive x moves right and negative y moves up, matching -geometry +6-4. The colour
             // shows in the 6 columns at the left and the 4 rows at the bottom.
             o.geometryAdjustments.translateX = 6;
             o.geometryAdjustments.translateY = -4;
         },
         fmt::format("-size 32x16 xc:'rgb(51,102,153)' \\( {} {} 32x16! \\) -geometry +6-4 "
                     "-composite",
                     frame, resize)},
    };
    for (const Row& row : rows) {
        // Fresh options for each row keep one row's settings out of the next.
        RenderOptions options;
        row.options(options);
        const CpuImage drawn =
            testing::renderFrame(picture, row.width, row.height, options, background);
        const CpuImage expected = compose(row.composition, row.width, row.height);
        EXPECT_LE(largestDifference(drawn, expected), 1) << row.what;
    }
}

} // namespace
} // namespace tessarine
