#pragma once
// Whether a table's columns have the widths the header's resize-to-contents mode would give
// them now: Qt's own measure of each column's cells and of its header, within the header's
// bounds. A stretched last section is only checked to reach the table's right edge, never
// narrower than its contents.
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace tessarine::test {

// "" when every given column fits; else what the first one that does not is.
inline std::string unfittedColumns(QTableView* view, std::initializer_list<int> columns,
                                   int stretchedLast = -1) {
    QHeaderView* header = view->horizontalHeader();
    for (int column : columns) {
        const int contents =
            std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column),
                     header->sectionSizeHint(column));
        const int wanted =
            std::clamp(contents, header->minimumSectionSize(), header->maximumSectionSize());
        const int size = header->sectionSize(column);
        const bool fits = column == stretchedLast
                              ? size >= wanted && header->sectionViewportPosition(column) + size ==
                                                      header->viewport()->width()
                              : size == wanted;
        if (!fits)
            return "column " + std::to_string(column) + ": " + std::to_string(size) +
                   " wide, contents " + std::to_string(wanted);
    }
    return std::string();
}

} // namespace tessarine::test
