// Enumeration name tables: a property's {name, value} rows and the per-enumeration tables
// behind toStr and fromStr.
#include "reflect_sample.h"
#include "support/log_capture.h"

#include "glimvane/core/enum.h"
#include "glimvane/core/variant.h"

#include <gtest/gtest.h>

namespace tessarine::test {
namespace {

// The row with the empty name ends the table, so "after" lies beyond it on purpose: a lookup that
// runs on would find it. The terminator carries 5, a value no other row has, so matching it by
// mistake shows as well.
const Enum kSwitch[] = {{"off", 0}, {"on", 1}, {"", 5}, {"after", 2}};

TEST(EnumRows, MapToString) {
    std::string out = "kept";
    EXPECT_TRUE(Enum::mapToString(kSwitch, 1, out));
    EXPECT_EQ(out, "on");
    out = "kept";
    EXPECT_FALSE(Enum::mapToString(kSwitch, 2, out)); // beyond the terminator
    EXPECT_FALSE(Enum::mapToString(kSwitch, 5, out)); // the terminator itself
    // Both misses leave the output as it was, which lets a caller preset a default.
    EXPECT_EQ(out, "kept");
}

TEST(EnumRows, MapToCString) {
    const char* fallback = "fallback";
    EXPECT_STREQ(Enum::mapToCString(kSwitch, 0, fallback), "off");
    // EXPECT_EQ compares the pointers, so the fallback itself has to come back, not merely an
    // equal text.
    EXPECT_EQ(Enum::mapToCString(kSwitch, 2, fallback), fallback);
}

TEST(EnumRows, MapFromStringIsExact) {
    int out = -1;
    EXPECT_TRUE(Enum::mapFromString(kSwitch, "on", out));
    EXPECT_EQ(out, 1);
    // Wrong case, the terminator's own name, a row past the terminator, and a mere prefix of "on"
    // and "off".
    for (const char* miss : {"On", "", "after", "o"}) {
        out = -1;
        EXPECT_FALSE(Enum::mapFromString(kSwitch, miss, out)) << miss;
        EXPECT_EQ(out, -1);
    }
}

TEST(EnumNameTables, UnknownValueGivesTheFirstName) {
    LogCapture capture(LogLevel::WARNING);
    EXPECT_STREQ(toStr(Shape::square), "square");
    EXPECT_TRUE(capture.entries().empty());
    // No row has the value 9, so the first row's name is returned with a single warning; the known
    // value above logged nothing.
    EXPECT_STREQ(toStr(Shape(9)), "circle");
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>{"Missing enum mapping. Defaulting to 'circle'"});
    EXPECT_EQ(capture.entries().at(0).level, LogLevel::WARNING);
}

TEST(EnumNameTables, FromStrFallsBackWithTheCallersMessage) {
    LogCapture capture(LogLevel::WARNING);
    EXPECT_EQ(fromStr("triangle", Shape::square, "Invalid shape"), Shape::triangle);
    EXPECT_EQ(fromStr("Triangle", Shape::square, "Invalid shape"), Shape::square);
    EXPECT_EQ(fromStr("hexagon", Shape::triangle, ""), Shape::triangle);
    // Only "Triangle" is logged: "hexagon" came with an empty message, which turns the warning
    // off.
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Invalid shape: Triangle"});

    Shape out = Shape::square;
    EXPECT_FALSE(fromStr("", out));
    EXPECT_EQ(out, Shape::square);
}

TEST(EnumNameTables, PropertyRowsFromAnEnumeration) {
    // Three shapes plus the empty terminator give four rows, so rows.data() can go straight to
    // mapToString, which takes no length.
    const std::vector<Enum> rows = enumTable<Shape>();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].name, "triangle");
    EXPECT_EQ(rows[2].value, 2);
    EXPECT_TRUE(rows[3].name.empty());
    std::string name;
    EXPECT_TRUE(Enum::mapToString(rows.data(), 1, name));
    EXPECT_EQ(name, "square");
}

} // namespace
} // namespace tessarine::test
