// Lines of a directory listing read as entries: Unix lines with and without owner and group,
// blank runs of any length, and lines that are no entry; each read in steps linear in its
// length.
#include "common/ftp/qftpdtp.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <functional>

namespace tessarine::test {
namespace {

struct ListingLine {
    const char* name;
    QByteArray line;
    bool entry;
    QString owner, group;
    qint64 size;
    QString entryName;
};

TEST(ListingLines, OwnerAndGroupMayEachBeMissingWhereTheBlanksHoldTheirPlace) {
    const QByteArray blanks(4000, ' ');
    const ListingLine cases[] = {
        {"owner and group", "-rw-r--r--    1 ftp      users     1234 Jan 01  2020 clip one.mov\r\n",
         true, "ftp", "users", 1234, "clip one.mov"},
        {"no group", "-rw-r--r-- 1 ftp  1234 Jan 01  2020 clip\r\n", true, "ftp", "", 1234, "clip"},
        {"no owner", "-rw-r--r-- 1  users 1234 Jan 01  2020 clip\r\n", true, "", "users", 1234,
         "clip"},
        {"neither", "-rw-r--r-- 1   1234 Jan 01  2020 clip\r\n", true, "", "", 1234, "clip"},
        {"long blank runs between the fields",
         "-rw-r--r-- 1" + blanks + "ftp" + blanks + "users" + blanks + "7 Jan 01  2020 clip\r\n",
         true, "ftp", "users", 7, "clip"},
        {"neither, after a long blank run", "-rw-r--r-- 1" + blanks + "7 Jan 01  2020 clip\r\n",
         true, "", "", 7, "clip"},
        {"leading blanks of the name kept", "-rw-r--r-- 1 a b 7 Jan 01  2020   clip\r\n", true, "a",
         "b", 7, "  clip"},
        // A long blank run and no fields after it: each way of splitting the run between the
        // fields fails, and there are quadratically many of them to a backtracking reader.
        {"a long blank run and nothing after it", "-rwxrwxrwx 1" + blanks + "x\r\n", false, "", "",
         0, ""},
        {"a size that is no number", "-rw-r--r-- 1 a b c Jan 01  2020 clip\r\n", false, "", "", 0,
         ""},
        {"no date", "-rw-r--r-- 1 a b 7 clip\r\n", false, "", "", 0, ""},
    };
    for (const ListingLine& c : cases) {
        QUrlInfo info;
        ASSERT_EQ(QFtpDTP::parseDir(c.line, QString(), &info), c.entry) << c.name;
        if (!c.entry)
            continue;
        EXPECT_EQ(info.owner(), c.owner) << c.name;
        EXPECT_EQ(info.group(), c.group) << c.name;
        EXPECT_EQ(info.size(), c.size) << c.name;
        EXPECT_EQ(info.name(), c.entryName) << c.name;
        EXPECT_TRUE(info.isFile()) << c.name;
    }
}

// A line is read in a few steps a character, whatever its runs: a reader that goes back over
// them (a backtracking pattern, say) takes steps that grow with the square of the line's
// length. The steps are the characters the reading examined, which it counts; every character
// of a line read as an entry is examined, so a reader that left the count behind fails too.
TEST(ListingLines, AreReadInStepsLinearInTheirLength) {
    struct Shape {
        const char* name;
        std::function<QByteArray(qsizetype)> line;
        bool entry;
    };
    const auto blanks = [](qsizetype n) {
        return QByteArray(n, ' ');
    };
    const Shape shapes[] = {
        {"long blank runs between the fields",
         [&](qsizetype n) {
             return "-rw-r--r-- 1" + blanks(n) + "ftp" + blanks(n) + "users" + blanks(n) +
                    "7 Jan 01  2020 clip\r\n";
         },
         true},
        {"neither owner nor group, after a long blank run",
         [&](qsizetype n) { return "-rw-r--r-- 1" + blanks(n) + "7 Jan 01  2020 clip\r\n"; }, true},
        {"a long blank run and nothing after it",
         [&](qsizetype n) { return "-rwxrwxrwx 1" + blanks(n) + "x\r\n"; }, false},
        {"many one-letter words",
         [](qsizetype n) { return "-rw-r--r-- 1" + QByteArray(" 1").repeated(n / 2) + "\r\n"; },
         true},
        {"a long name",
         [](qsizetype n) { return "-rw-r--r-- 1 a b 7 Jan 01  2020 " + QByteArray(n, 'x'); }, true},
        {"a long date word and no name",
         [](qsizetype n) { return "-rw-r--r-- 1 a b 7 Jan 01 " + QByteArray(n, '2') + "\r\n"; },
         true},
        {"long runs of a DOS line",
         [&](qsizetype n) {
             return "04-15-23  09:05PM" + blanks(n) + "<DIR>" + blanks(n) + "Media\r\n";
         },
         true},
        {"a DOS line without a name",
         [&](qsizetype n) {
             return "04-15-23  09:05PM" + blanks(n) + QByteArray(n, '1') + blanks(n);
         },
         false},
        {"a DOS line with line feeds in its name",
         [](qsizetype n) { return "04-15-23  09:05PM 12 a" + QByteArray("\nb").repeated(n / 2); },
         false},
    };
    for (const Shape& shape : shapes) {
        for (const qsizetype length : {1000, 4000, 16000}) {
            SCOPED_TRACE(::testing::Message() << shape.name << ", " << length);
            const QByteArray line = shape.line(length);
            QUrlInfo info;
            qint64 examined = -1;
            EXPECT_EQ(QFtpDTP::parseDir(line, QString(), &info, &examined), shape.entry);
            EXPECT_LE(examined, 10 * line.size() + 100);
            if (shape.entry)
                EXPECT_GE(examined, line.size() - 1);
        }
    }
}

} // namespace
} // namespace tessarine::test
