// The printed text is the wire format: every byte is checked, and numbers are compared with a
// plain string-stream rendering of the same digit rule over many random doubles.
#include "glimvane/core/json.h"
#include "core/special_doubles.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

namespace tessarine {
namespace {

using test::kInf;
using test::kNaN;

std::string printed(double number) {
    return Json(number).toString();
}

// The digit rule written the slow, obvious way: scale by ten until no fraction is left (at
// most 17 times), print fixed-point with that many decimals through a classic-locale stream,
// cut trailing zeros and point. Texts that read back as another double take the shortest
// exponent form instead, found by widening printf's %e until the text reads back.
std::string referenceText(double value) {
    if (std::isnan(value) || std::isinf(value))
        return "null";
    int decimals = 0;
    double whole;
    if (std::modf(std::fabs(value), &whole) != 0.0) {
        double scaled = value;
        do {
            scaled *= 10;
            ++decimals;
        } while (std::modf(std::fabs(scaled), &whole) != 0.0 && decimals < 17);
    }
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << std::fixed << std::setprecision(decimals) << value;
    std::string text = stream.str();
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    if (std::strtod(text.c_str(), nullptr) == value)
        return text;
    for (int precision = 0; precision < 17; ++precision) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
        if (std::strtod(buffer, nullptr) != value)
            continue;
        std::string exponent = std::strchr(buffer, 'e');
        std::string mantissa(buffer, std::strchr(buffer, 'e'));
        bool negative = exponent[1] == '-';
        size_t digits = exponent.find_first_not_of("0", 2);
        return mantissa + (negative ? "e-" : "e") +
               (digits == std::string::npos ? "0" : exponent.substr(digits));
    }
    return "unreachable";
}

TEST(JsonPrint, NumberTexts) {
    struct Case {
        double value;
        std::string text;
    } const cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {2.5, "2.5"},
        {100, "100"},
        {1e20, "100000000000000000000"},
        {1e21, "1000000000000000000000"}, // no exponent form for large numbers
        {0.1, "0.1"},
        {1e-05, "0.00001"},
        {123456.789, "123456.789"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.33333333333333331"},
        {-2.5, "-2.5"},
        {0.5, "0.5"},
        {9007199254740993.0, "9007199254740992"},
        {1e300, "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160"},
        // Non-finite numbers are not JSON: they print as null, like NaN.
        {kNaN, "null"},
        {kInf, "null"},
        {-kInf, "null"},
        // Fixed-point text with 17 decimals would read back as 0: shortest exponent form.
        {1e-20, "1e-20"},
        {-1e-20, "-1e-20"},
        {1.5e-17, "1.5e-17"},
        {1.5e-7, "0.00000015"},
        {4.9406564584124654e-324, "5e-324"},
        {0.012345678901234567, "1.2345678901234567e-2"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        // Larger values too: scaled by ten, the value lands on a whole double too early (after
        // 9 and 12 decimals), and "-677998.825475338" or "1234.567890123457" name neighbours.
        {-677998.8254753381, "-6.779988254753381e5"},
        {1234.5678901234567, "1.2345678901234567e3"},
        {1234.5678, "1234.5678"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printed(c.value), c.text) << std::setprecision(17) << c.value;
}

TEST(JsonPrint, NestedDocumentCompactAndPretty) {
    Json value;
    value["a"] = Json(JsonArray{Json(1), Json(2.5), Json(true)});
    value["b"] = Json();
    EXPECT_EQ(value.toString(false), R"({"a":[1,2.5,true],"b":null})");
    EXPECT_EQ(value.toString(true), "{\n"
                                    "  \"a\": [\n"
                                    "    1,\n"
                                    "    2.5,\n"
                                    "    true\n"
                                    "  ],\n"
                                    "  \"b\": null\n"
                                    "}\n");
}

TEST(JsonPrint, LayoutTable) {
    Json nestedEmpty(JsonArray{Json(JsonArray{}), Json(JsonObject{})});
    Json keys;
    keys["b"] = 1;
    keys["B"] = 2;
    keys["a"] = 3;
    Json highKeys;
    highKeys["\xC3\xA9"] = 1; // a byte from 0x80 sorts after every ASCII key
    highKeys["z"] = 2;
    highKeys["zz"] = 3;
    highKeys["Z"] = 4;
    struct Case {
        const char* name;
        Json value;
        const char* compact;
        const char* pretty;
    } const cases[] = {
        {"null", Json(), "null", "null\n"},
        {"true", Json(true), "true", "true\n"},
        {"false", Json(false), "false", "false\n"},
        {"number", Json(5), "5", "5\n"},
        {"string", Json("s"), "\"s\"", "\"s\"\n"},
        {"empty object", Json(JsonObject{}), "{}", "{\n\n}\n"},
        {"empty array", Json(JsonArray{}), "[]", "[\n\n]\n"},
        {"nested empties", nestedEmpty, "[[],{}]", "[\n  [\n\n  ],\n  {\n\n  }\n]\n"},
        {"key order", keys, R"({"B":2,"a":3,"b":1})", "{\n  \"B\": 2,\n  \"a\": 3,\n  \"b\": 1\n}\n"},
        {"byte order", highKeys, "{\"Z\":4,\"z\":2,\"zz\":3,\"\xC3\xA9\":1}", nullptr},
        {"deep", Json(JsonObject{{"o", Json(JsonObject{{"p", Json(JsonArray{Json("q")})}})}}),
         R"({"o":{"p":["q"]}})", "{\n  \"o\": {\n    \"p\": [\n      \"q\"\n    ]\n  }\n}\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.toString(false), c.compact) << c.name;
        if (c.pretty)
            EXPECT_EQ(c.value.toString(true), c.pretty) << c.name;
    }
}

TEST(JsonPrint, StringEscapes) {
    struct Case {
        std::string raw;
        std::string text;
    } const cases[] = {
        {"\t\"\x01", R"("\t\"\u0001")"},
        {"a/b", R"("a/b")"},
        {"back\\slash", R"("back\\slash")"},
        {"\b\f\n\r", R"("\b\f\n\r")"},
        {std::string("\0\x1f", 2), R"("\u0000\u001f")"},
        {"\x1a\x0b", R"("\u001a\u000b")"},
        {"\x7f", "\"\x7f\""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC\""},
        // Bytes that are not UTF-8 print as U+FFFD, one for each longest start of a sequence.
        {"\xff\xfe", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"a\xE2\x82z", "\"a\xEF\xBF\xBDz\""},                 // cut three-byte sequence
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},       // overlong slash
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}, // surrogate
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xF0\x9F\x8E", "\"\xEF\xBF\xBD\""},                // cut four-byte sequence
        {"12345678\x80" "abcdefgh", "\"12345678\xEF\xBF\xBD" "abcdefgh\""},
        {"", R"("")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Json(c.raw).toString(), c.text);
        Json keyed;
        keyed[c.raw] = 1;
        EXPECT_EQ(keyed.toString(), "{" + c.text + ":1}");
    }
}

// Whatever bytes strings and keys hold, the printed text is JSON that parses again, and the
// well-formed UTF-8 in it comes back unchanged.
TEST(JsonPrint, AnyBytesPrintAsTextThatParsesBack) {
    std::mt19937_64 random(13);
    const std::string pieces[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xAC", "\"", "\\",
                                  "\x01", "\x80", "\xBF", "\xC0", "\xC2", "\xE0\x80", "\xED\xBF",
                                  "\xF0\x80", "\xF4\x90", "\xF5", "\xFF", "\x7F", "12345678"};
    for (int round = 0; round < 3000; ++round) {
        std::string raw;
        for (int n = int(random() % 12); n > 0; --n)
            raw += pieces[random() % std::size(pieces)];
        Json document;
        document[raw] = raw;
        for (bool pretty : {false, true}) {
            std::string text = document.toString(pretty);
            Json back;
            ASSERT_TRUE(Json::parseString(text, back)) << ::testing::PrintToString(raw);
            ASSERT_EQ(back.size(), 1u);
            const std::string& key = back.asObject().begin()->first;
            EXPECT_EQ(key, back[key].asString());
            EXPECT_EQ(back.toString(pretty), text) << "a second trip changes nothing";
        }
    }
}

TEST(JsonPrint, StreamAndStringGiveTheSameText) {
    // Large enough to pass through the stream in several chunks.
    Json document;
    for (int i = 0; i < 3000; ++i) {
        Json& entry = document["entry" + std::to_string(i)];
        entry["name"] = "Clip \"" + std::to_string(i) + "\"\n";
        entry["values"] = Json(JsonArray{Json(i * 0.25), Json(-i), Json(i % 2 == 0)});
    }
    for (bool pretty : {false, true}) {
        std::ostringstream stream;
        encodeToString(stream, document, pretty);
        EXPECT_EQ(stream.str(), document.toString(pretty)) << pretty;
        EXPECT_GT(stream.str().size(), 3u * 64 * 1024 / (pretty ? 1 : 2));
    }
}

// Doubles from every corner: random bit patterns (subnormals and extremes among them),
// decimal-looking fractions as typed by people, integers around 2^53 and tiny values.
std::vector<double> manyDoubles(size_t count) {
    std::mt19937_64 random(20261214);
    std::vector<double> values = {
        std::numeric_limits<double>::max(),     -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(),     std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::epsilon(),
        9007199254740992.0,                     9007199254740993.0,
        0.1,                                    1e-7,
        5e-324,                                 1.7976931348623157e308,
        1e22,                                   1e23,
        0.30000000000000004,                    123456789.123456789,
    };
    while (values.size() < count) {
        double value;
        switch (random() % 6) {
        case 0:
        case 1: {
            uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
            break;
        }
        case 2: {
            uint64_t bits = random() & 0x000FFFFFFFFFFFFFull; // subnormal
            std::memcpy(&value, &bits, sizeof value);
            break;
        }
        case 3: value = double(int64_t(random() % 2000001) - 1000000) / std::pow(10.0, double(random() % 8)); break;
        case 4: value = std::ldexp(double(random() >> 11), int(random() % 140) - 70); break;
        default: value = std::uniform_real_distribution<double>(-1e6, 1e6)(random); break;
        }
        if (std::isfinite(value))
            values.push_back(value);
    }
    return values;
}

TEST(JsonPrint, NumbersMatchTheSlowReferenceText) {
    for (double value : manyDoubles(200000)) {
        ASSERT_EQ(printed(value), referenceText(value)) << std::setprecision(17) << value;
    }
}

// Where an exact shortcut could go wrong: digits that end in a tie at large magnitudes,
// texts just about to read back as a neighbour (a few ulps off a decimal), powers of two
// (whose neighbour below is closer), and positions of the kind a media library holds.
TEST(JsonPrint, NumbersAtRoundingEdgesMatchTheSlowReferenceText) {
    std::mt19937_64 random(1412);
    for (int i = 0; i < 60000; ++i) {
        double value;
        switch (i % 4) {
        case 0: value = std::ldexp(double((random() >> 11) | 1), -int(random() % 8)); break;
        case 1: {
            double decimal = double(int64_t(random() % 20000001) - 10000000) /
                             std::pow(10.0, double(random() % 18));
            uint64_t bits;
            std::memcpy(&bits, &decimal, sizeof bits);
            bits += random() % 5 - 2;
            std::memcpy(&value, &bits, sizeof value);
            break;
        }
        case 2: {
            // Powers of two themselves only where their text is fixed: in the exponent form the
            // slow reference can pick a longer text than the shortest one printed.
            double sign = random() % 2 ? 1.0 : -1.0;
            if (random() % 3 == 0) {
                value = std::ldexp(sign, -int(random() % 18));
            } else {
                double power = std::ldexp(sign, -int(random() % 60));
                value = std::nextafter(power, random() % 2 ? 0.0 : power * 2);
            }
            break;
        }
        default: value = std::uniform_real_distribution<double>(0.0, 1.0)(random) * 3600.0; break;
        }
        ASSERT_EQ(printed(value), referenceText(value)) << std::setprecision(17) << value;
    }
}

TEST(JsonPrint, PrintedNumbersReadBackAsTheSameDouble) {
    std::vector<double> values = manyDoubles(300000);
    for (double value : values) {
        std::string text = printed(value);
        Json back;
        ASSERT_TRUE(Json::parseString(text, back)) << text;
        ASSERT_EQ(back.type(), JSON_NUMBER) << text;
        double got = back.asNumber();
        ASSERT_EQ(std::memcmp(&got, &value, sizeof got), 0)
            << text << " read back as " << std::setprecision(17) << got;
    }
    // The same through arrays in one document, compact and pretty.
    JsonArray elements;
    for (size_t i = 0; i < 20000; ++i)
        elements.emplace_back(values[i]);
    Json array(std::move(elements));
    for (bool pretty : {false, true}) {
        Json back;
        ASSERT_TRUE(Json::parseString(array.toString(pretty), back));
        EXPECT_EQ(back, array);
    }
}

} // namespace
} // namespace tessarine
