/*
 * Feeds small XML documents to the log settings reader and checks the categories, the validity
 * flag and the logged messages. Content is written to a temporary file and parsed by the reader's
 * constructor, so a test can look at the result at once. A file is taken whole or not at all: one
 * bad category leaves the reader invalid and its list empty, whereas unknown elements and nested
 * categories are merely skipped.
 */
#include "common/logging/logxmlsettingsreader.h"

#include "log_test_support.h"
#include "qt_message_capture.h"

#include <gtest/gtest.h>

using namespace tessarine;
using tessarine::test::writeTextFile;

namespace {

const QByteArray kDefaultFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE categories>
<categories>
    <category id="default" print="true" printToStdout="true" writeToFile="true" fileName="vantorix_log"/>
</categories>
)";

QByteArray document(const QByteArray& categories) {
    return "<?xml version=\"1.0\"?>\n<categories>\n" + categories + "\n</categories>\n";
}

class LogXmlSettingsReaderTest : public ::testing::Test {
protected:
    LogXmlSettingsReader read(const QByteArray& content) {
        // Successive reads in one test overwrite the same file; the readers have already parsed
        // theirs by then.
        return LogXmlSettingsReader(writeTextFile(dir.filePath(QStringLiteral("log_settings.xml")), content));
    }
    QTemporaryDir dir;
};

TEST_F(LogXmlSettingsReaderTest, DefaultFileGivesOneCategoryWithEverything) {
    LogXmlSettingsReader reader = read(kDefaultFile);
    ASSERT_TRUE(reader.isValid());
    // A default-constructed category must equal what the default file spells out, so the two sets
    // of defaults have to change together.
    LogCategory expected;
    EXPECT_EQ(reader.getCategories(), QList<LogCategory>{expected});
}

TEST_F(LogXmlSettingsReaderTest, AttributesAreReadAsTheFormSays) {
    // Levels add up from bits: "DEBUG,Critical" is 2 + 8 = 10 and "[debug,warning]" is 2 + 4 = 6.
    // A missing attribute means all levels, 31, but an empty list means none, 0. Booleans accept
    // numbers, with any nonzero one tried here counting as true, and words in either case.
    struct Row {
        QByteArray element;
        int levels;
        bool print;
        QString fileName;
    } rows[] = {
        {R"(<category id="a" print="0"/>)", 31, false, QStringLiteral("vantorix_log")},
        {R"(<category id="a" print="2"/>)", 31, true, QStringLiteral("vantorix_log")},
        {R"(<category id="a" print="TRUE"/>)", 31, true, QStringLiteral("vantorix_log")},
        {R"(<category id="a" print="False"/>)", 31, false, QStringLiteral("vantorix_log")},
        {R"(<category id="a" enabledCategories="[]"/>)", 0, true, QStringLiteral("vantorix_log")},
        {R"(<category id="a" enabledCategories=","/>)", 0, true, QStringLiteral("vantorix_log")},
        {R"(<category id="a" enabledCategories="DEBUG,Critical"/>)", 10, true, QStringLiteral("vantorix_log")},
        {R"(<category id="a" enabledCategories="[debug,warning]"/>)", 6, true, QStringLiteral("vantorix_log")},
        {R"(<category id="a" enabledCategories="Info"/>)", 1, true, QStringLiteral("vantorix_log")},
        {R"(<category id="a" fileName=""/>)", 31, true, QStringLiteral("vantorix_log")},
        {R"(<category id="a" fileName="net.trace"/>)", 31, true, QStringLiteral("net.trace")},
    };
    for (const Row& row : rows) {
        LogXmlSettingsReader reader = read(document(row.element));
        ASSERT_TRUE(reader.isValid()) << row.element.toStdString();
        const QList<LogCategory> categories = reader.getCategories();
        ASSERT_EQ(categories.size(), 1);
        EXPECT_EQ(categories[0].id, QStringLiteral("a"));
        EXPECT_EQ(categories[0].enabledCategories, row.levels) << row.element.toStdString();
        EXPECT_EQ(categories[0].print, row.print) << row.element.toStdString();
        EXPECT_EQ(categories[0].fileName, row.fileName);
    }
}

TEST_F(LogXmlSettingsReaderTest, OneBadCategoryRejectsTheWholeFile) {
    const QByteArray good = R"(<category id="fine"/>)";
    // The bad entry is preceded by a good one, to show that categories already read are dropped as
    // well. "debug, info" is among the bad ones because of its space: level names are not trimmed.
    for (const QByteArray& bad : {
             QByteArray(R"(<category/>)"),
             QByteArray(R"(<category id=""/>)"),
             QByteArray(R"(<category id="a" print="yes"/>)"),
             QByteArray(R"(<category id="a" writeToFile="maybe"/>)"),
             QByteArray(R"(<category id="a" enabledCategories="debug, info"/>)"),
             QByteArray(R"(<category id="a" enabledCategories="verbose"/>)"),
             // A file name is a name inside the run folder, never a path.
             QByteArray(R"(<category id="a" fileName="../../.bashrc"/>)"),
             QByteArray(R"(<category id="a" fileName="/etc/passwd"/>)"),
             QByteArray(R"(<category id="a" fileName="sub\name"/>)"),
             QByteArray(R"(<category id="a" fileName=".."/>)"),
         }) {
        test::QtMessageCapture log;
        LogXmlSettingsReader reader = read(document(good + bad));
        EXPECT_FALSE(reader.isValid()) << bad.toStdString();
        EXPECT_TRUE(reader.getCategories().isEmpty());
        // One failed file gives one warning, not one for each thing wrong in it.
        EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Error parsing XML:")), 1);
        EXPECT_TRUE(log.contains(QStringLiteral("Invalid category entry. Line 3"))) << bad.toStdString();
    }
}

TEST_F(LogXmlSettingsReaderTest, StructureRules) {
    // No categories at all is a valid file, which callers must tell apart from a failed one by
    // isValid and not by the empty list.
    EXPECT_TRUE(read(document("")).isValid());
    EXPECT_TRUE(read(document("")).getCategories().isEmpty());

    // Only direct children of the root count, so "hidden" and "ignored" are passed over. The
    // repeated id "x" is kept twice, in document order.
    LogXmlSettingsReader mixed = read(document(R"(<note>text<category id="hidden"/></note>
        <category id="x" fileName="one"><child id="ignored"/></category>
        <category id="x" fileName="two"/>)"));
    ASSERT_TRUE(mixed.isValid());
    const QList<LogCategory> categories = mixed.getCategories();
    ASSERT_EQ(categories.size(), 2);
    EXPECT_EQ(categories[0].fileName, QStringLiteral("one"));
    EXPECT_EQ(categories[1].fileName, QStringLiteral("two"));

    test::QtMessageCapture log;
    // Well-formed XML with a different root element is rejected, although it contains a proper
    // category.
    EXPECT_FALSE(read("<settings><category id=\"a\"/></settings>").isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("Incorrect XML content")));
    EXPECT_FALSE(read("<categories><category id=\"a\">").isValid());
    EXPECT_FALSE(read("not xml at all").isValid());
}

TEST_F(LogXmlSettingsReaderTest, MissingFileOrInputIsReported) {
    test::QtMessageCapture log;
    LogXmlSettingsReader missing(dir.filePath(QStringLiteral("absent.xml")));
    EXPECT_FALSE(missing.isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to open file:")));
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to read log settings file:")));

    // A null input is reported with its own message and leaves the reader invalid, but still
    // usable later.
    LogXmlSettingsReader noInput(dir.filePath(QStringLiteral("absent.xml")), nullptr);
    EXPECT_FALSE(noInput.isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("since there are no input available")));

    // A new input is used by the next explicit parse only.
    noInput.setInput(QSharedPointer<FileInputReader>::create());
    EXPECT_FALSE(noInput.isValid());
    // The explicit parse replaces the earlier failure, so the same reader becomes valid.
    noInput.parseFile(writeTextFile(dir.filePath(QStringLiteral("late.xml")), kDefaultFile));
    EXPECT_TRUE(noInput.isValid());
}

} // namespace
