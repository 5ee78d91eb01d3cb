// Text conversions against the glibc iconv command.
#include "byte_buffer_bytes.h"

#include "support/command_output.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tessarine {
namespace {

using testing::bytesOf;
using testing::haveProgram;
using testing::hexOf;
using testing::runCommand;
using testing::readFile;
using testing::TempDir;

// The names state the byte order on purpose: for plain "UTF-16" iconv would put a byte order mark
// in front of its output, and the comparison would fail.
const char* iconvName(Encoding encoding) {
    switch (encoding) {
    case Encoding::utf8: return "UTF-8";
    case Encoding::utf16le: return "UTF-16LE";
    case Encoding::ucs2le: return "UCS-2LE";
    case Encoding::ucs4le: return "UCS-4LE";
    }
    return "";
}

// The suffix belongs to the name of the target encoding, which is where iconv looks for it.
const char* suffixOf(EncodingErrorHandling handling) {
    switch (handling) {
    case EncodingErrorHandling::strict: return "";
    case EncodingErrorHandling::transliterate: return "//TRANSLIT";
    case EncodingErrorHandling::ignore: return "//IGNORE";
    }
    return "";
}

// Conversions are queued, run together by runAll and then looked up by the index that queue
// returned. A result exists only after runAll; indexes stay valid over later runs because the list
// of outputs is not cleared.
class IconvOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveProgram("iconv"))
            GTEST_SKIP() << "iconv is not installed";
    }

    // Queues one conversion of the iconv command; runAll runs the queue in one shell and
    // result then gives its output, or nothing when it failed outright.
    size_t queue(const std::string& path, const std::string& from, const std::string& to) {
        const size_t index = outputs.size();
        const std::string out = dir.file("out_" + std::to_string(index));
        // The exit status of each conversion goes to a file of its own beside the output. The
        // script itself then ends with a successful echo, so one failed conversion does not fail
        // runAll.
        script += "iconv -f " + from + " -t " + to + " '" + path + "' > '" + out +
                  "' 2>/dev/null; echo $? > '" + out + ".status'\n";
        // With //IGNORE the command reports skipped characters through its status only.
        outputs.push_back({out, to.find("//IGNORE") != std::string::npos});
        return index;
    }

    void runAll() {
        // The temporary stream is closed at the end of this statement, before the shell reads the
        // script.
        std::ofstream(dir.file("script.sh")) << script;
        // Emptied so that the next runAll does not repeat the conversions already done.
        script.clear();
        ASSERT_EQ(runCommand("sh '" + dir.file("script.sh") + "'").status, 0);
    }

    std::optional<std::string> result(size_t index) const {
        const int status = std::stoi(testing::readFile(outputs[index].path + ".status"));
        // Status 1 counts as success only for a target with //IGNORE, where it can mean skipped
        // characters. Otherwise a nonzero status gives no result, even if part of the output was
        // written.
        if (status == 0 || (status == 1 && outputs[index].ignoring))
            return testing::readFile(outputs[index].path);
        return std::nullopt;
    }

    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    struct Output {
        std::string path;
        bool ignoring;
    };
    TempDir dir;
    std::string script;
    std::vector<Output> outputs;
};

// Works in two rounds, since the outputs of the first are the inputs of the second: the texts are
// brought into each source encoding, then converted to each target with each error handling, and
// ByteBuffer must agree with iconv.
TEST_F(IconvOracle, EveryPairOfEncodingsAndEveryErrorHandling) {
    // The last text is given with its length, 3 + 1 + 6 = 10, because a plain literal would end at
    // the zero byte.
    const std::string texts[] = {
        "",
        "plain ASCII text",
        "caf\xC3\xA9 \xE2\x82\xAC 5",                       // é and €
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",             // 日本語
        "smile \xF0\x9F\x98\x80 and \xF0\x9D\x84\x9E",      // beyond the 16-bit plane
        std::string("nul\0inside", 10),
    };
    const Encoding encodings[] = {Encoding::utf8, Encoding::utf16le, Encoding::ucs2le,
                                  Encoding::ucs4le};
    const EncodingErrorHandling handlings[] = {EncodingErrorHandling::strict,
                                               EncodingErrorHandling::transliterate,
                                               EncodingErrorHandling::ignore};
    // First the texts in every source encoding (UCS-2 cannot hold every text)...
    std::vector<std::vector<size_t>> sourceOf(std::size(texts));
    for (size_t t = 0; t < std::size(texts); ++t) {
        const std::string utf8 = write("utf8_" + std::to_string(t), texts[t]);
        for (Encoding from : encodings)
            sourceOf[t].push_back(queue(utf8, "UTF-8", iconvName(from)));
    }
    runAll();
    // ...then every conversion of them.
    struct Conversion {
        std::string source;
        Encoding from, to;
        EncodingErrorHandling handling;
        size_t output;
    };
    std::vector<Conversion> conversions;
    for (size_t t = 0; t < std::size(texts); ++t) {
        for (size_t f = 0; f < std::size(encodings); ++f) {
            const auto source = result(sourceOf[t][f]);
            // No source where the encoding cannot hold the text, such as the characters beyond 16
            // bits in UCS-2.
            if (!source)
                continue;
            const std::string path = outputs[sourceOf[t][f]].path;
            for (Encoding to : encodings)
                for (EncodingErrorHandling handling : handlings)
                    conversions.push_back(
                        {*source, encodings[f], to, handling,
                         queue(path, iconvName(encodings[f]),
                               std::string(iconvName(to)) + suffixOf(handling))});
        }
    }
    runAll();
    // Makes sure the loop below has real work: 6 texts, 4 sources, 4 targets and 3 handlings give
    // at most 288, and each skipped source takes away 12.
    EXPECT_GT(conversions.size(), 150u);

    for (const Conversion& c : conversions) {
        // Shows the source as hexadecimal text, as its bytes may be unprintable or contain zeros.
        SCOPED_TRACE(hexOf({c.source.begin(), c.source.end()}) + ": " + iconvName(c.from) +
                     " to " + iconvName(c.to) + suffixOf(c.handling));
        const auto expected = result(c.output);
        ByteBuffer buffer;
        buffer.add(static_cast<unsigned char>(0xAA)); // appended behind this
        const size_t appended =
            buffer.addEncodedText(c.source.data(), c.source.size(), c.from, c.to, c.handling);
        const std::vector<uint8_t> bytes = bytesOf(buffer);
        // The returned count leaves out the marker byte added before, and the comparison below
        // likewise skips its two hexadecimal digits.
        ASSERT_EQ(appended, bytes.size() - 1);
        if (expected)
            EXPECT_EQ(hexOf(bytes).substr(2), hexOf({expected->begin(), expected->end()}));
        else
            EXPECT_EQ(appended, 0u) << "a failed conversion appends nothing";
    }
}

TEST_F(IconvOracle, ReadingUcs2TextGivesUtf8) {
    const std::string text = "caf\xC3\xA9 \xE6\x97\xA5";
    const size_t converted = queue(write("t", text), "UTF-8", "UCS-2LE");
    runAll();
    const auto ucs2 = result(converted);
    ASSERT_TRUE(ucs2);
    ByteBuffer buffer(ucs2->data(), ucs2->size());
    // The output of iconv has no terminator, so a 16-bit zero is added by hand. The 'x' behind it
    // shows that reading stops right after the terminator.
    buffer.add(static_cast<unsigned short>(0));
    buffer.add(static_cast<unsigned short>('x'));
    EXPECT_EQ(buffer.readUcs2String(), text);
    EXPECT_EQ(buffer.readUWord(), 'x');
}

// The overloads that take a string object convert its terminator too, in the width of the target:
// "A" becomes 4100 and 0000.
TEST(ByteBufferText, TerminatorsAreConvertedWithTheText) {
    ByteBuffer buffer;
    buffer.addUnicode16(std::string("A"));
    EXPECT_EQ(hexOf(bytesOf(buffer)), "41000000");
    buffer.clear();
    buffer.addUnicode16(std::wstring(L"\u00e9"));
    EXPECT_EQ(hexOf(bytesOf(buffer)), "e9000000");
    buffer.clear();
    // Two letters and the terminator at four bytes each make 12.
    EXPECT_EQ(buffer.addEncodedText(std::string("ab"), Encoding::utf8, Encoding::ucs4le,
                                    EncodingErrorHandling::strict),
              12u);
    EXPECT_EQ(hexOf(bytesOf(buffer)), "610000006200000000000000");
    buffer.clear();
    // Naming the wide text UCS-4 relies on a wchar_t of four bytes. The character becomes a pair
    // of units, 4 bytes, and the terminator adds 2.
    EXPECT_EQ(buffer.addEncodedText(std::wstring(L"\U0001F600"), Encoding::ucs4le,
                                    Encoding::utf16le, EncodingErrorHandling::strict),
              6u);
    EXPECT_EQ(hexOf(bytesOf(buffer)), "3dd800de0000");
}

TEST(ByteBufferText, BadEncodingsAndHandlingsAreRefused) {
    struct Case {
        int from, to, handling;
        const char* message;
    };
    // The numbers are cast to the enumerations to get values outside them. With 9, 9, 9 everything
    // is wrong, and the message shows that the character sets are checked before the handling.
    const Case cases[] = {
        {4, 0, 0, "Bad character set"},
        {0, 4, 0, "Bad character set"},
        {-1, 0, 0, "Bad character set"},
        {9, 9, 9, "Bad character set"},
        {0, 1, 3, "Bad error handling"},
        {0, 1, -1, "Bad error handling"},
    };
    for (const Case& c : cases) {
        ByteBuffer buffer;
        try {
            buffer.addEncodedText("a", 1, Encoding(c.from), Encoding(c.to),
                                  EncodingErrorHandling(c.handling));
            ADD_FAILURE() << "no exception";
        } catch (const ByteBufferException& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // A refused call must leave the buffer as it was.
        EXPECT_EQ(buffer.readSpace(), 0u);
    }
}

TEST(ByteBufferText, DirectConversions) {
    char output[16] = {};
    char input[] = "h\xC3\xA9";
    // The target encoding comes first, then the source. The result is the number of bytes written,
    // here two units of two bytes; an unknown encoding gives 0 and a failed conversion -1.
    EXPECT_EQ(ByteBuffer::doIconv("UCS-2LE", "UTF-8", input, 3, output, sizeof output), 4);
    EXPECT_EQ(ByteBuffer::doIconv("NO-SUCH-CODE", "UTF-8", input, 3, output, sizeof output), 0);
    // The byte FF does not occur in valid UTF-8.
    char invalid[] = "\xFF";
    EXPECT_EQ(ByteBuffer::doIconv("UCS-2LE", "UTF-8", invalid, 1, output, sizeof output), -1);
    EXPECT_EQ(ByteBuffer::doIconv("UCS-2LE", "UTF-8", input, 3, output, 2), -1)
        << "an output area too small fails";

    // One byte for h, two for the accented letter and one for the terminator make 4.
    unsigned short text[] = {'h', 0xE9, 0};
    unsigned char utf8[8] = {};
    EXPECT_EQ(ByteBuffer::deunicoder(text, utf8, sizeof utf8), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(utf8)), "h\xC3\xA9");
}

TEST(ByteBufferText, IgnoredCharactersLeaveTheRestOfTheText) {
    ByteBuffer buffer;
    // The literal is split because the b is a hexadecimal digit and would otherwise be taken into
    // the escape before it.
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80" "b";
    // The character beyond 16 bits has no UCS-2 form and is dropped, leaving three units, 6 bytes.
    // With a pointer and a length no terminator is added.
    EXPECT_EQ(buffer.addEncodedText(text.data(), text.size(), Encoding::utf8, Encoding::ucs2le,
                                    EncodingErrorHandling::ignore),
              6u);
    EXPECT_EQ(hexOf(bytesOf(buffer)), "6100e9006200");
    buffer.clear();
    // Strict handling gives up the whole text: the two characters before the bad one would
    // convert, yet nothing is appended.
    EXPECT_EQ(buffer.addEncodedText(text.data(), text.size(), Encoding::utf8, Encoding::ucs2le,
                                    EncodingErrorHandling::strict),
              0u);
    EXPECT_EQ(buffer.readSpace(), 0u);
}

} // namespace
} // namespace tessarine
