// Reading JSON text and files, and writing files: JSONTestSuite conformance, the edge cases
// of the parser options, file failures and their log entries.
#include "glimvane/core/json.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "glimvane/util/log.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;

using testing::readFile;

// Opens in binary mode so that line ends and raw bytes reach the file unchanged, and truncates so
// that a test can reuse one file name in a loop. The stream closes when the function returns, so
// the text is flushed before a parser opens the file.
void writeWhole(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

// Builds depth opening brackets followed by as many closing ones: nested(2) gives "[[]]". The
// tests use 32, the deepest nesting accepted, and 33, the first refused.
std::string nested(int depth) {
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

// GLIM_TESTDATA_DIR has to be defined as a path string when the tests are compiled.
fs::path suiteFolder() {
    return fs::path(GLIM_TESTDATA_DIR) / "json-parsing";
}

// The first letter of a file name carries the expectation: 'y' must be accepted, 'n' must be
// refused. Files starting with 'i' are skipped here and checked against a table in
// ImplementationDefinedCases.
TEST(JsonConformance, AcceptedAndRejectedCases) {
    int accepted = 0, rejected = 0;
    for (const auto& entry : fs::directory_iterator(suiteFolder())) {
        std::string name = entry.path().filename().string();
        if (name[0] != 'y' && name[0] != 'n')
            continue;
        std::string text = readFile(entry.path());
        // A recognisable starting value: a refused text must leave it in place, which the 'n'
        // branch checks.
        Json value("untouched");
        bool parsed = Json::parseString(text, value);
        // The streaming file parser takes the same decisions.
        Json fromFile;
        EXPECT_EQ(Json::parseFile(entry.path().string(), fromFile), parsed) << name;
        if (parsed)
            EXPECT_EQ(fromFile, value) << name;
        if (name[0] == 'y') {
            ++accepted;
            EXPECT_TRUE(parsed) << name;
            // What was read prints and reads back as the same document.
            for (bool pretty : {false, true}) {
                Json again;
                EXPECT_TRUE(Json::parseString(value.toString(pretty), again)) << name;
                EXPECT_EQ(again, value) << name;
            }
        } else {
            ++rejected;
            EXPECT_FALSE(parsed) << name;
            EXPECT_EQ(value, Json("untouched")) << name;
        }
    }
    // Lower bounds on the counts make an empty or incomplete data folder fail. Without them the
    // loop would check nothing and still pass.
    EXPECT_GT(accepted, 90);
    EXPECT_GT(rejected, 180);
}

// What this system does with the cases where JSON leaves the choice to the parser. Numbers out
// of the double range become infinities (printed as null) or zero; depth is capped at 32;
// every malformed, surrogate-broken or non-UTF-8 text is refused.
TEST(JsonConformance, ImplementationDefinedCases) {
    // Maps a file name to the compact text its value must print as; nullptr means the text must be
    // refused. Large integers are stored as doubles and printed in full without an exponent, so
    // the digits can differ from those in the file, as in the row ending in 116907360681984.
    const std::map<std::string, const char*> expected = {
        {"i_number_double_huge_neg_exp.json", "[0]"},
        {"i_number_huge_exp.json", nullptr},
        {"i_number_neg_int_huge_exp.json", "[null]"},
        {"i_number_pos_double_huge_exp.json", "[null]"},
        {"i_number_real_neg_overflow.json", "[null]"},
        {"i_number_real_pos_overflow.json", "[null]"},
        {"i_number_real_underflow.json", "[0]"},
        {"i_number_too_big_neg_int.json", "[-123123123123123116907360681984]"},
        {"i_number_too_big_pos_int.json", "[100000000000000000000]"},
        {"i_number_very_big_negative_int.json",
         "[-237462374673276906600033300895597675592483340288]"},
        {"i_object_key_lone_2nd_surrogate.json", nullptr},
        {"i_string_1st_surrogate_but_2nd_missing.json", nullptr},
        {"i_string_1st_valid_surrogate_2nd_invalid.json", nullptr},
        {"i_string_UTF-16LE_with_BOM.json", nullptr},
        {"i_string_UTF-8_invalid_sequence.json", nullptr},
        {"i_string_UTF8_surrogate_U+D800.json", nullptr},
        {"i_string_incomplete_surrogate_and_escape_valid.json", nullptr},
        {"i_string_incomplete_surrogate_pair.json", nullptr},
        {"i_string_incomplete_surrogates_escape_valid.json", nullptr},
        {"i_string_invalid_lonely_surrogate.json", nullptr},
        {"i_string_invalid_surrogate.json", nullptr},
        {"i_string_invalid_utf-8.json", nullptr},
        {"i_string_inverted_surrogates_U+1D11E.json", nullptr},
        {"i_string_iso_latin_1.json", nullptr},
        {"i_string_lone_second_surrogate.json", nullptr},
        {"i_string_lone_utf8_continuation_byte.json", nullptr},
        {"i_string_not_in_unicode_range.json", nullptr},
        {"i_string_overlong_sequence_2_bytes.json", nullptr},
        {"i_string_overlong_sequence_6_bytes.json", nullptr},
        {"i_string_overlong_sequence_6_bytes_null.json", nullptr},
        {"i_string_truncated-utf-8.json", nullptr},
        {"i_string_utf16BE_no_BOM.json", nullptr},
        {"i_string_utf16LE_no_BOM.json", nullptr},
        {"i_structure_500_nested_arrays.json", nullptr},
        {"i_structure_UTF-8_BOM_empty_object.json", nullptr},
    };
    // Together with the lookup below this ties folder and table one to one: a file without a row
    // stops the test at the lookup, and a row without a file leaves seen smaller than the table.
    size_t seen = 0;
    for (const auto& entry : fs::directory_iterator(suiteFolder())) {
        std::string name = entry.path().filename().string();
        if (name[0] != 'i')
            continue;
        ++seen;
        auto row = expected.find(name);
        // This has to be an ASSERT, because row is dereferenced below and end() must not be.
        ASSERT_NE(row, expected.end()) << "no expectation for " << name;
        Json value;
        bool parsed = Json::parseString(readFile(entry.path()), value);
        Json fromFile;
        EXPECT_EQ(Json::parseFile(entry.path().string(), fromFile), parsed) << name;
        if (row->second == nullptr) {
            EXPECT_FALSE(parsed) << name << " read as " << value.toString();
        } else {
            EXPECT_TRUE(parsed) << name;
            EXPECT_EQ(value.toString(), row->second) << name;
        }
    }
    EXPECT_EQ(seen, expected.size());
}

// Expected texts are in printed form, so keys come out sorted and the last of several equal keys
// wins, even when its type differs: {"b":[],...,"b":3} keeps 3 and prints "a" first. Integers go
// through double too: 18446744073709551615 is 2^64 - 1, which rounds to 2^64 and prints with a
// final 6.
TEST(JsonParse, EdgeCases) {
    struct Case {
        std::string text;
        const char* compact; // null: refused
    } const cases[] = {
        {"[1, 2,]", nullptr},
        {"{\"a\":1,}", nullptr},
        {"[1] // comment", nullptr},
        {"/* comment */ [1]", nullptr},
        {nested(33), nullptr},
        {nested(32), "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"},
        {"{\"a\":1,\"a\":2}", "{\"a\":2}"},
        {"{\"b\":[],\"a\":{\"x\":1,\"x\":{}},\"b\":3}", "{\"a\":{\"x\":{}},\"b\":3}"},
        {"123", "123"},
        {"18446744073709551615", "18446744073709551616"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"  \n\t{ \"k\" : [ true , false , null ] }\r\n ", "{\"k\":[true,false,null]}"},
        {"\"\\u00e9\\ud83c\\udfac\\/\"", "\"\xC3\xA9\xF0\x9F\x8E\xAC/\""},
        {"-0", "-0"}, // negative zero, as the printer writes it
        {"-0.0", "-0"},
        {"1E2", "100"},
        {"", nullptr},
        {"   ", nullptr},
        {"{} x", nullptr},
        {"{}{}", nullptr},
        {"[1", nullptr},
        {"NaN", nullptr},
        {"[Infinity]", nullptr},
        {"'single'", nullptr},
        {"\"\xC3\x28\"", nullptr}, // invalid UTF-8
        {"[01]", nullptr},
        {"{\"a\" 1}", nullptr},
    };
    for (const auto& c : cases) {
        // Starts as a non-empty array so that both outcomes show: success must replace the old
        // content rather than add to it, and failure must leave ["previous"] intact.
        Json value(JsonArray{Json("previous")});
        bool parsed = Json::parseString(c.text, value);
        if (c.compact) {
            EXPECT_TRUE(parsed) << c.text;
            EXPECT_EQ(value.toString(), c.compact) << c.text;
        } else {
            EXPECT_FALSE(parsed) << c.text;
            EXPECT_EQ(value.toString(), "[\"previous\"]") << c.text << ": out must stay unchanged";
        }
    }
}

// The expected values are the compiler's reading of the literals, compared without tolerance.
// 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one,
// 9007199254740992. Out-of-range numbers still parse successfully: 1e400 gives infinity and 1e-400
// gives zero.
TEST(JsonParse, NumbersAreExactDoubles) {
    struct Case {
        const char* text;
        double value;
    } const cases[] = {
        {"0.30000000000000004", 0.30000000000000004},
        {"1.3927926388013963e-143", 1.3927926388013963e-143},
        {"8.0863067236109623e+24", 8.0863067236109623e+24},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"9007199254740993", 9007199254740992.0},
        {"1e400", std::numeric_limits<double>::infinity()},
        {"-1e400", -std::numeric_limits<double>::infinity()},
        {"1e-400", 0.0},
    };
    for (const auto& c : cases) {
        Json value;
        ASSERT_TRUE(Json::parseString(c.text, value)) << c.text;
        EXPECT_EQ(value.asNumber(), c.value) << c.text;
    }
}

// Decimal texts read to the double that from_chars gives, bit for bit: the short texts a reader
// can compute itself (15 digits and a power of ten up to 22) and their neighbours just past
// those limits, with every sign, point and exponent form.
TEST(JsonParse, DecimalTextsReadAsFromCharsReadsThem) {
    std::vector<std::string> texts;
    std::istringstream listed(
        "0.5 -0.0 0.000 -0.25 12.5 0.1 0.3 1.7976931348623157 123456789012345.0 1234567890123456.0 "
        "0.123456789012345 0.1234567890123456 0.0001 1e22 1e23 1e-22 1e-23 1.5e22 9.99e-22 "
        "123456789012345e7 123456789012345e8 4.35E+2 7E-3 -8.125e+0 3.14159265358979 "
        "2.718281828459045 100000000000000000000000.0 0.0000000000000000000001 "
        "0.00000000000000000000001 1e308 5e-324 1.0e-0");
    // Splits the list at white space. Adjacent literals are joined without a separator, so a line
    // added to the list needs a space before the next literal or two numbers merge into one.
    for (std::string text; listed >> text;)
        texts.push_back(text);
    // A fixed seed gives the same texts on every run, so a failure can be reproduced.
    std::mt19937_64 random(5);
    for (int i = 0; i < 20000; ++i) {
        // 1 to 17 digits, which covers both sides of the 15-digit limit.
        const int digits = 1 + int(random() % 17);
        std::string text = random() % 2 ? "-" : "";
        std::string mantissa;
        for (int d = 0; d < digits; ++d)
            mantissa += char('0' + random() % 10);
        // Index of the last digit before the decimal point, so at least one digit precedes it.
        // With mantissa "0123" and point 2 the leading zero becomes 1 and the text is "112.3";
        // with point 0 the zero may stay, giving "0.123". If no digit is left after the point, a
        // "0" is added, as in "7.0".
        const size_t point = random() % mantissa.size();
        if (point > 0 && mantissa[0] == '0')
            mantissa[0] = '1'; // JSON has no leading zeros
        text += mantissa.substr(0, point + 1) + "." + mantissa.substr(point + 1) +
                (point + 1 == mantissa.size() ? "0" : "");
        // About a third of the texts get an exponent from -30 to 30, which passes the power-of-ten
        // limit of 22 in both directions.
        if (random() % 3 == 0)
            text += "e" + std::to_string(int(random() % 61) - 30);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        // from_chars takes the leading minus sign and ignores the locale, so the reference does
        // not depend on the environment.
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        Json value;
        ASSERT_TRUE(Json::parseString("[" + text + "]", value)) << text;
        const double read = value[0].asNumber();
        // Comparing bits tells -0.0 from 0.0, which == treats as equal; the list contains "-0.0"
        // for this.
        EXPECT_EQ(std::bit_cast<uint64_t>(read), std::bit_cast<uint64_t>(expected)) << text;
    }
}

// One thread first computes the expected outcome of every text, then four threads repeat the work
// on the same read-only texts, each with its own Json values. Any parser or printer state shared
// between calls could show up as a differing result.
TEST(JsonParse, ThreadsParseAndPrintIndependently) {
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i)
        texts.push_back("[{\"op\":\"replace\",\"path\":\"/players/" + std::to_string(i) +
                        "/opacity\",\"value\":" + std::to_string(i) + ".25}]");
    // The last accepted depth and the first refused one, so that successes and refusals mix across
    // threads and a depth count left over from another parse would change an outcome.
    texts.push_back(nested(32));
    texts.push_back(nested(33));
    std::vector<std::string> expected;
    for (const auto& text : texts) {
        Json value;
        expected.push_back(Json::parseString(text, value) ? value.toString(true) : "refused");
    }
    // One counter per thread, sized before the threads start: they write to different elements and
    // the vector does not reallocate, so no lock is needed. The comparison with gtest waits until
    // all have finished.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while threads are running; the shared
        // vectors are captured by reference and outlive the threads.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (size_t i = 0; i < texts.size(); ++i) {
                    Json value;
                    std::string got = Json::parseString(texts[i], value) ? value.toString(true) : "refused";
                    mismatches[size_t(t)] += got != expected[i];
                }
            }
        });
    }
    // Joining must come before mismatches is read, and before the vectors the threads refer to go
    // out of scope.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// Gives each file test an empty folder of its own to write in and a log capture to inspect. gtest
// builds a new fixture object for every test, so neither member carries over.
class JsonFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep folders apart when several test processes run at
        // once.
        folder_ = fs::temp_directory_path() /
                  ("glim_json_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    test::LogCapture log_;
};

TEST_F(JsonFiles, ParseFileReadsDocumentsAcrossPieceBoundaries) {
    // Strings, keys and numbers that straddle the 4096-byte pieces the file is read in.
    for (size_t shift = 0; shift < 24; ++shift) {
        // The opening {"pad":" takes 8 bytes, so the first number starts at offset 4100 - shift.
        // Shift 1 cuts the key "n" at offset 4096, shift 5 cuts the number after its first digit,
        // and shift 22 leaves only its last digit for the second piece.
        std::string text = "{\"pad\":\"" + std::string(4096 - 10 - shift, 'p') +
                           "\",\"n\":0.30000000000000004,\"k\xC3\xA9y\":\"v\\u00e9\\n\"," +
                           "\"big\":1.3927926388013963e-143}";
        writeWhole(folder_ / "doc.json", text);
        Json expected, value("old");
        ASSERT_TRUE(Json::parseString(text, expected));
        ASSERT_TRUE(Json::parseFile((folder_ / "doc.json").string(), value)) << shift;
        EXPECT_EQ(value, expected) << shift;
        // Checked against literals as well, since both parsers could agree on the same wrong
        // number.
        EXPECT_EQ(value["n"].asNumber(), 0.30000000000000004);
        EXPECT_EQ(value["big"].asNumber(), 1.3927926388013963e-143);
    }
    // A successful parse must not log a warning, in any of the rounds.
    EXPECT_TRUE(log_.entriesAt(LogLevel::WARNING).empty());
}

// The printer writes negative zero as "-0", which the parser sees as an integer: the sign
// must survive, also when the file is read in pieces that cut the number.
TEST_F(JsonFiles, NegativeZeroReadsBackWithItsSign) {
    // A negative zero directly in the array, one inside an object, and a positive zero to show
    // that the sign is not set on every zero.
    Json document(JsonArray{Json(-0.0), Json(JsonObject{{"z", Json(-0.0)}}), Json(0.0)});
    std::string text = document.toString();
    ASSERT_EQ(text, R"([-0,{"z":-0},0])");
    // Uses signbit because -0.0 == 0.0 holds, so comparing values would miss a lost sign.
    auto signs = [](const Json& value) {
        return std::vector<bool>{std::signbit(value[0u].asNumber()),
                                 std::signbit(value[1u]["z"].asNumber()),
                                 std::signbit(value[2u].asNumber())};
    };
    Json back;
    ASSERT_TRUE(Json::parseString(text, back));
    EXPECT_EQ(signs(back), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(back.toString(), text);
    // cut is the offset of the first "-". At 4094 the first piece ends after "-0", at 4095 it ends
    // between "-" and "0", and at 4096 the "-" opens the second piece.
    for (size_t cut = 4093; cut <= 4096; ++cut) {
        std::string padded = std::string(cut - 1, ' ') + text; // "-" lands around the cut
        writeWhole(folder_ / "zero.json", padded);
        Json read;
        ASSERT_TRUE(Json::parseFile((folder_ / "zero.json").string(), read)) << cut;
        EXPECT_EQ(signs(read), (std::vector<bool>{true, true, false})) << cut;
    }
}

// Every failure must return false, keep the old value and log exactly one warning that names the
// path and the reason. A missing file and an empty one give the same reason, "incomplete JSON".
TEST_F(JsonFiles, ParseFileFailuresAreLogged) {
    struct Case {
        const char* name;
        std::string content; // "-": no file at all
        const char* error;
    } const cases[] = {
        {"missing.json", "-", "incomplete JSON"},
        {"empty.json", "", "incomplete JSON"},
        {"truncated.json", "{\"a\":[1,2", "incomplete JSON"},
        {"syntax.json", "{\"a\" 1}", "syntax error"},
        {"extra.json", "{} {}", "extra data"},
        {"deep.json", nested(33), "too deep"},
        {"comment.json", "[1] // no", "extra data"},
    };
    for (const auto& c : cases) {
        fs::path path = folder_ / c.name;
        if (c.content != "-")
            writeWhole(path, c.content);
        Json value("old");
        Log::clear();
        // Counted just before the call, so the check below is about new entries and does not
        // depend on the capture being empty.
        size_t before = log_.entriesAt(LogLevel::WARNING).size();
        EXPECT_FALSE(Json::parseFile(path.string(), value)) << c.name;
        EXPECT_EQ(value, Json("old")) << c.name;
        auto logged = log_.entriesAt(LogLevel::WARNING);
        // An ASSERT, because back() below needs at least one entry.
        ASSERT_EQ(logged.size(), before + 1) << c.name;
        const LogEntry& entry = logged.back();
        EXPECT_EQ(entry.message, "Error parsing file '" + path.string() + "': " + c.error);
        // Compares the characters, not the pointers, of the C strings in the log location.
        EXPECT_STREQ(entry.location.file, "json");
        EXPECT_STREQ(entry.location.function, "parseFile");
    }
}

TEST_F(JsonFiles, WriteFileCreatesTruncatesAndReportsFailure) {
    Json value;
    value["name"] = "clip";
    value["rate"] = 29.97;
    fs::path path = folder_ / "out.json";
    // Longer than either printed form, so a write that did not truncate would leave x's behind the
    // document and fail the comparison.
    writeWhole(path, std::string(10000, 'x'));
    for (bool pretty : {false, true}) {
        ASSERT_TRUE(value.writeFile(path.string(), pretty));
        EXPECT_EQ(readFile(path), value.toString(pretty));
        Json back;
        ASSERT_TRUE(Json::parseFile(path.string(), back));
        EXPECT_EQ(back, value);
    }
    // A file that cannot be created or written is a failure, not a silent success.
    EXPECT_FALSE(value.writeFile((folder_ / "no" / "such" / "dir.json").string()));
    // The path names an existing directory, which cannot be opened as a file for writing.
    EXPECT_FALSE(value.writeFile(folder_.string()));
    // On Linux /dev/full opens normally but refuses writes as if the disk were full. A text this
    // short may sit in a buffer until it is flushed, so the failure has to be noticed there too.
    // Systems without the device skip the check.
    if (fs::exists("/dev/full"))
        EXPECT_FALSE(value.writeFile("/dev/full"));
}

} // namespace
} // namespace tessarine
