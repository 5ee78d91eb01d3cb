// The display modes that the modeline dialog lists for an EDID, against edid-decode's reading
// of the project's EDIDs (recorded in edid_oracle.txt by record_edid_oracle.sh), and how the
// output's supported modes dim or hide them.
#include "modeline_test_support.h"

#include "common/outputs/modelineitemdelegate.h"
#include "common/outputs/modelinelist.h"
#include "common/widgets/zvdropdownmenu.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QStandardItemModel>

#include <cmath>
#include <map>
#include <set>

namespace tessarine::test {
namespace {

// The common form into which both the oracle's lines and the dialog's labels are parsed, so that
// they can be compared.
struct Timing {
    int width = 0;
    int height = 0;
    bool interlaced = false;
    double rate = 0;
};

// edid-decode's timings per file, and the files it finds damaged.
struct Oracle {
    // The two members are filled independently, so a damaged file may have timings too; readers
    // have to check damaged first.
    std::map<std::string, std::vector<Timing>> timings;
    std::set<std::string> damaged;
};

// Each useful line holds a file name and, after a tab, either "damaged" or one timing; a file with
// several timings has several lines. If the file cannot be opened the result is empty, and the
// minimum counts asserted by the caller stop the test.
Oracle readOracle() {
    Oracle oracle;
    QFile file(QStringLiteral(GLIM_TEST_SOURCE_DIR "/edid_oracle.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // For example, "1920x1080i@50" gives 1920, 1080, interlaced and 50. Without the "i" the timing
    // is progressive.
    static const QRegularExpression timing(QStringLiteral("^(\\d+)x(\\d+)(i?)@([0-9.]+)$"));
    while (!file.atEnd()) {
        const QStringList fields =
            QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char('\t'));
        // Lines without exactly two fields, blank ones among them, carry no record.
        if (fields.size() != 2)
            continue;
        const std::string name = fields[0].toStdString();
        if (fields[1] == QLatin1String("damaged")) {
            oracle.damaged.insert(name);
            continue;
        }
        const QRegularExpressionMatch m = timing.match(fields[1]);
        EXPECT_TRUE(m.hasMatch()) << fields[1].toStdString();
        oracle.timings[name].push_back({m.captured(1).toInt(), m.captured(2).toInt(),
                                        !m.captured(3).isEmpty(), m.captured(4).toDouble()});
    }
    return oracle;
}

// "1920 x 1080p @ 59.94 Hz", with " #2" after repeats.
Timing timingOfLabel(const QString& label) {
    // The repeat number is matched but dropped: "1280 x 720p @ 60 Hz #2" yields the same timing as
    // the label without it.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d+) x (\\d+)([pi]) @ ([0-9.]+) Hz( #\\d+)?$"));
    const QRegularExpressionMatch m = pattern.match(label);
    EXPECT_TRUE(m.hasMatch()) << label.toStdString();
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3) == QLatin1String("i"),
            m.captured(4).toDouble()};
}

// Rates rounded to two decimals are off by at most 0.005, so 59.94 matches 60000/1001 but stays
// distinct from 60.
bool sameTiming(const Timing& a, const Timing& b) {
    return a.width == b.width && a.height == b.height && a.interlaced == b.interlaced &&
           std::abs(a.rate - b.rate) < 0.006;
}

std::string text(const Timing& t) {
    return std::to_string(t.width) + "x" + std::to_string(t.height) + (t.interlaced ? "i" : "p") +
           "@" + std::to_string(t.rate);
}

TEST(ModelineList, ListsTheProgressiveTimingsThatEdidDecodeReads) {
    const Oracle oracle = readOracle();
    // Without these minimum counts an empty or shortened oracle would let the loop pass with
    // nothing compared.
    ASSERT_GE(oracle.timings.size(), 7u);
    ASSERT_EQ(oracle.damaged.size(), 2u);
    int interlacedSeen = 0;
    for (const auto& [name, timings] : oracle.timings) {
        if (oracle.damaged.count(name))
            continue;
        SCOPED_TRACE(name);
        const ModelineEntries entries = parseModelines(hexOf(testdataEdid(name)));
        ASSERT_FALSE(entries.edidFormats.isEmpty());
        EXPECT_TRUE(entries.edidFormats.first().preferred);
        // Both lists are pooled, because the oracle does not say under which heading a timing
        // belongs.
        std::vector<Timing> listed;
        for (const auto* list : {&entries.edidFormats, &entries.standardFormats})
            for (const ModelineEntry& entry : *list) {
                listed.push_back(timingOfLabel(entry.label));
                EXPECT_FALSE(listed.back().interlaced) << entry.label.toStdString();
            }
        // First every progressive timing of the oracle is looked for in the list, then every
        // listed one in the oracle. Together they show equal sets; repeats and order are not
        // compared.
        for (const Timing& timing : timings) {
            if (timing.interlaced) {
                ++interlacedSeen;
                continue;
            }
            EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                                    [&](const Timing& t) { return sameTiming(t, timing); }))
                << "not listed: " << text(timing);
        }
        for (const Timing& timing : listed)
            EXPECT_TRUE(std::any_of(timings.begin(), timings.end(),
                                    [&](const Timing& t) { return sameTiming(t, timing); }))
                << "not in the EDID: " << text(timing);
    }
    EXPECT_GT(interlacedSeen, 0) << "the files should hold interlaced modes to leave out";
}

TEST(ModelineList, NothingForAnEdidTheDecoderCannotRead) {
    // An empty text, the eight header bytes alone, and a real EDID cut short within its first
    // 128-byte block.
    for (const QString& edid : {QString(), QStringLiteral("00FFFFFFFFFFFF00"),
                                hexOf(testdataEdid(kHdmiMonitor)).left(200)}) {
        const ModelineEntries entries = parseModelines(edid);
        EXPECT_TRUE(entries.edidFormats.isEmpty());
        EXPECT_TRUE(entries.standardFormats.isEmpty());
        ZvDropdownMenu box;
        // The old item shows that filling from empty lists still clears the box, and adds no
        // headings.
        box.addItem(QStringLiteral("left over"));
        EXPECT_EQ(fillFormatBox(&box, entries, {}), QString());
        EXPECT_EQ(box.count(), 0);
    }
}

// One row of the box: its text, identifier, tags, dimmed flag and whether it can be chosen.
struct BoxRow {
    QString text;
    QString id;
    QStringList tags;
    bool dimmed = false;
    bool selectable = true;
};

// The box's model has to be a QStandardItemModel, since the flags are read from its items. A row
// counts as selectable only if it is enabled too.
std::vector<BoxRow> rowsOf(const ZvDropdownMenu& box) {
    auto* model = qobject_cast<QStandardItemModel*>(box.model());
    std::vector<BoxRow> rows;
    for (int i = 0; i < box.count(); ++i)
        rows.push_back({box.itemText(i), box.itemData(i).toString(),
                        box.itemData(i, ModelineItemDelegate::kTagsRole).toStringList(),
                        box.itemData(i, ModelineItemDelegate::kDimmedRole).toBool(),
                        model->item(i)->isSelectable() && model->item(i)->isEnabled()});
    return rows;
}

// Returns the first match, or null if the identifier is not listed. The pointer refers into the
// given vector and is valid only while that is unchanged.
const BoxRow* find(const std::vector<BoxRow>& rows, const QString& id) {
    for (const BoxRow& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// The output views ask for an EDID's list on every refresh of their output: the decoder's
// complaints about an EDID (few displays' EDIDs conform) are logged once, not at each refresh.
TEST(ModelineList, AnEdidIsDecodedOnceHoweverOftenItsListIsAskedFor) {
    // Made unlike any other test's EDID (they share the process), by one byte of the serial
    // number; the AOC's EDID does not conform.
    QByteArray first = testdataEdid("Digital_AOC_AOC2200_21C1A349CD43.bin");
    ASSERT_GE(first.size(), 256);
    first[12] = char(0x5A);
    // The changed byte alters the block's sum; without a new checksum the EDID would be damaged as
    // well as nonconforming.
    fixChecksum(first, 0);
    QByteArray second = first;
    second[13] = char(0x5B);
    fixChecksum(second, 0);

    // The capture has to exist before the first parse, the only one of this EDID expected to log.
    LogCapture log(LogLevel::WARNING);
    // Counts afresh at each call over everything captured so far, so the totals below add up: 1
    // after the first EDID, 2 after the second.
    const auto complaints = [&] {
        size_t count = 0;
        for (const LogEntry& entry : log.entries())
            count += entry.message == "EDID conformity failed";
        return count;
    };
    const ModelineEntries entries = parseModelines(hexOf(first));
    ASSERT_FALSE(entries.edidFormats.isEmpty());
    EXPECT_EQ(complaints(), 1u);
    // The total number of lines is kept, not just the complaints, so any other message from a
    // repeated decoding would show as well.
    const size_t lines = log.entries().size();
    for (int refresh = 0; refresh < 3; ++refresh) {
        const ModelineEntries again = parseModelines(hexOf(first));
        ASSERT_EQ(again.edidFormats.size(), entries.edidFormats.size());
        ASSERT_EQ(again.standardFormats.size(), entries.standardFormats.size());
        for (qsizetype i = 0; i < entries.edidFormats.size(); ++i)
            EXPECT_EQ(again.edidFormats[i].id, entries.edidFormats[i].id);
    }
    EXPECT_EQ(log.entries().size(), lines) << "decoded again";
    // Another EDID is another cause.
    parseModelines(hexOf(second));
    EXPECT_EQ(complaints(), 2u);
}

TEST(ModelineList, SupportedModesDimOrHideTheOthers) {
    // The HDMI monitor lists 1920x1080p@60 twice (both preferred), 1280x720p@60 as an EDID
    // format and again, as "#2", among the standard ones.
    const ModelineEntries entries = parseModelines(hexOf(testdataEdid(kHdmiMonitor)));
    // Supported modes are matched against entry identifiers, where a repeat carries its number:
    // "1920x1080p@60" does not cover "1920x1080p@60#2".
    ModelineListing listing;
    listing.supportedModes = {QStringLiteral("1920x1080p@60"), QStringLiteral("1280x720p@50")};
    listing.preferredModelineId = QStringLiteral("1920x1080p@60");
    ZvDropdownMenu box;
    const QString preferredLabel = fillFormatBox(&box, entries, listing);
    EXPECT_EQ(preferredLabel, QStringLiteral("1920 x 1080p @ 60 Hz"));

    const std::vector<BoxRow> rows = rowsOf(box);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0].text, QStringLiteral("EDID formats"));
    EXPECT_FALSE(rows[0].selectable);
    const auto heading = std::find_if(rows.begin(), rows.end(), [](const BoxRow& row) {
        return row.text == QLatin1String("Standard formats");
    });
    ASSERT_NE(heading, rows.end());
    EXPECT_FALSE(heading->selectable);

    struct Case {
        QString id;
        bool shown;
        bool dimmed;
        bool preferred;
    };
    // An unsupported mode is dimmed if it is the first of its kind or preferred, and left out if
    // it is a repeat that is not preferred. For rows that are not shown, the last two values are
    // unused.
    const Case cases[] = {
        {QStringLiteral("1920x1080p@60"), true, false, true},
        {QStringLiteral("1920x1080p@60#2"), true, true, true}, // a preferred duplicate stays
        {QStringLiteral("1280x720p@60"), true, true, false},
        {QStringLiteral("1280x720p@50"), true, false, false},
        {QStringLiteral("1280x720p@60#2"), false, false, false}, // unsupported duplicate
        {QStringLiteral("720x576p@50#2"), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const BoxRow* row = find(rows, c.id);
        ASSERT_EQ(row != nullptr, c.shown);
        // An expected absence ends the case here, as there is no row to look at.
        if (!row)
            continue;
        EXPECT_EQ(row->dimmed, c.dimmed);
        EXPECT_EQ(row->tags,
                  c.preferred ? QStringList{QStringLiteral("Preferred")} : QStringList());
        EXPECT_TRUE(row->selectable);
    }

    // An imported EDID: everything offered, nothing dimmed, duplicates shown.
    listing.imported = true;
    // The supported modes are still set in the listing, so this also shows that imported overrides
    // them. The same box is filled again, and the count below would reveal rows left from the
    // first time.
    fillFormatBox(&box, entries, listing);
    const std::vector<BoxRow> imported = rowsOf(box);
    ASSERT_NE(find(imported, QStringLiteral("1280x720p@60#2")), nullptr);
    for (const BoxRow& row : imported)
        EXPECT_FALSE(row.dimmed) << row.text.toStdString();
    // The 2 stands for the two headings.
    EXPECT_EQ(imported.size(),
              size_t(entries.edidFormats.size() + entries.standardFormats.size() + 2));
}

} // namespace
} // namespace tessarine::test
