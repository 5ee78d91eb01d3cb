// Lines of a directory listing read as entries: Unix lines with and without owner and group,
// blank runs of any length, and lines that are no entry.
#include "common/ftp/qftpdtp.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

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

} // namespace
} // namespace tessarine::test
