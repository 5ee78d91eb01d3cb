/*
 * Checks the conversion between lists of (major, minor) addresses and their range text in both
 * directions, first with fixed tables and then with a seeded round trip. The adjacency and
 * increment tests pin down the step rules that decide which neighbours can share a range.
 */
#include "util/entryaddressutils.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>

using namespace tessarine;

namespace {

QList<EntryAddress> addresses(std::initializer_list<std::pair<int, int>> list) {
    QList<EntryAddress> result;
    for (const auto& [major, minor] : list)
        result.append(EntryAddress(major, minor));
    return result;
}

std::string text(const QList<EntryAddress>& entries) {
    std::string out;
    for (const EntryAddress& entry : entries)
        out += "(" + std::to_string(entry.major) + "," + std::to_string(entry.minor) + ")";
    return out;
}

TEST(EntryAddressUtils, EntriesToRanges) {
    // A range keeps to one kind of step. (1,0),(2,0) moves the major, so (2,1), a minor step,
    // opens a new item: "1-2,2.1". Descending and repeated addresses are not joined.
    struct Row {
        QList<EntryAddress> entries;
        const char* ranges;
    } rows[] = {
        {addresses({{1, 0}, {2, 0}, {3, 0}, {5, 0}}), "1-3,5"},
        {addresses({{1, 1}, {1, 2}, {1, 3}}), "1.1-1.3"},
        {addresses({{1, 0}, {1, 1}}), "1-1.1"},
        {addresses({{1, 0}, {2, 0}, {2, 1}}), "1-2,2.1"},
        {addresses({{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}}), "1-3,3.1-3.2"},
        {addresses({{3, 0}, {2, 0}, {1, 0}}), "3,2,1"},
        {addresses({{4, 0}, {4, 0}}), "4,4"},
        {addresses({{7, 0}}), "7"},
        {{}, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(EntryAddressUtils::entriesToRanges(row.entries).toStdString(), row.ranges);
}

TEST(EntryAddressUtils, RangesToEntries) {
    // Text that is no address stands as (-1,-1). As the start of a range it counts from major -1,
    // so "a-3" gives five entries. An end below the start gives none, and in "1-2-3" the third
    // part is ignored.
    struct Row {
        const char* ranges;
        QList<EntryAddress> entries;
    } rows[] = {
        {"1-3,5", addresses({{1, 0}, {2, 0}, {3, 0}, {5, 0}})},
        {"1.2-1.4", addresses({{1, 2}, {1, 3}, {1, 4}})},
        {"1.2-3", addresses({{1, 0}, {2, 0}, {3, 0}})},
        {"3-1", {}},
        {"1-2-3", addresses({{1, 0}, {2, 0}})},
        {"1, 2", addresses({{1, 0}, {2, 0}})},
        {",5", addresses({{-1, -1}, {5, 0}})},
        {"5,", addresses({{5, 0}, {-1, -1}})},
        {"", addresses({{-1, -1}})},
        {"a-3", addresses({{-1, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}})},
        {"1-b", {}},
        {"5-", {}},
        {"-5", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(text(EntryAddressUtils::rangesToEntries(QString::fromUtf8(row.ranges))), text(row.entries))
            << row.ranges;
}

TEST(EntryAddressUtils, AdjacencyAndIncrement) {
    EXPECT_TRUE(EntryAddressUtils::areEntriesAdjacent(EntryAddress(1, 0), EntryAddress(1, 1)));
    EXPECT_TRUE(EntryAddressUtils::areEntriesAdjacent(EntryAddress(1, 0), EntryAddress(2, 0)));
    // The next major follows only from minor 0; from 1.1 the successor would be 1.2.
    EXPECT_FALSE(EntryAddressUtils::areEntriesAdjacent(EntryAddress(1, 1), EntryAddress(2, 0)));
    EXPECT_FALSE(EntryAddressUtils::areEntriesAdjacent(EntryAddress(1, 3), EntryAddress(2, 0)));
    EXPECT_EQ(EntryAddressUtils::getIncrement(EntryAddress(1, 0), EntryAddress(1, 1)), 2);
    EXPECT_EQ(EntryAddressUtils::getIncrement(EntryAddress(1, 0), EntryAddress(2, 0)), 1);
}

TEST(EntryAddressUtils, RangeTextOfValidAddressesReadsBack) {
    // The fixed seed makes a failing round repeatable.
    QRandomGenerator random(7);
    for (int round = 0; round < 500; ++round) {
        QList<EntryAddress> entries;
        const int count = int(random.bounded(12));
        for (int i = 0; i < count; ++i)
            entries.append(EntryAddress(int(random.bounded(5)), int(random.bounded(3))));
        // Sorted rounds produce long runs, the others mostly jumps and descents; the small value
        // bounds make neighbours and duplicates frequent.
        if (round % 2 == 0)
            std::sort(entries.begin(), entries.end());
        const QString ranges = EntryAddressUtils::entriesToRanges(entries);
        // An empty list gives empty text, which reads back as one (-1,-1), so it cannot make the
        // round trip.
        if (entries.isEmpty())
            continue;
        ASSERT_EQ(text(EntryAddressUtils::rangesToEntries(ranges)), text(entries)) << ranges.toStdString();
    }
}

} // namespace
