#pragma once
// Pixel metrics of the playlist table and its header, one entry per text size.
#include "common/widgets/fontsize.h"

#include <QtCore/QSize>

namespace tessarine::playlistsizes {

struct Metrics {
    int thumbnailWidth;
    int stateWidth;
    int rowHeight;
    int placeholderPointSize;
    int headerHeight;
    int headerPadding;
    QSize checkIcon;
    QSize imageIcon;
};

// Null for a value outside small to huge.
inline const Metrics* metrics(FontSize size) {
    static const Metrics table[] = {
        {40, 20, 23, 8, 20, 14, {9, 9}, {12, 9}},
        {50, 24, 28, 11, 24, 18, {11, 11}, {14, 11}},
        {56, 28, 32, 16, 28, 24, {13, 13}, {16, 13}},
        {69, 35, 39, 21, 35, 32, {15, 15}, {18, 15}},
    };
    const int i = static_cast<int>(size);
    return i >= 0 && i < 4 ? &table[i] : nullptr;
}

} // namespace tessarine::playlistsizes
