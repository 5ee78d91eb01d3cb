#pragma once
// Colours and state icons shared by the media grid, the media table and the playlist table:
// row shades composed over the application background, the media state colours, and icons
// tinted in the shape of their SVG.
#include "common/vey_export.h"
#include "util/mediastate.h"

#include <QtGui/QColor>
#include <QtGui/QPixmap>

namespace tessarine::mediaview {

inline const QColor kBackground{0x08, 0x14, 0x1B};
inline const QColor kProgramColor{0xD3, 0x19, 0x1D};
inline const QColor kPreviewColor{0x00, 0xFF, 0x7F};
inline const QColor kUnknownColor{0xFF, 0x81, 0x58};
inline const QColor kSelectionColor{0x29, 0x9B, 0xF0};
// Behind a thumbnail, whatever its aspect ratio.
inline const QColor kThumbnailBackdrop{0, 0, 0, 76};

// Translucent white (or black) laid over the background step by step; computed once.
struct TableShades {
    QColor baseOne;
    QColor cellLine;
    QColor evenRow;
    QColor oddRow;
    QColor headerBackground;
};
VEY_EXPORT const TableShades& tableShades();

// The SVG at its own size, filled with the colour where it is opaque; kept once made.
VEY_EXPORT QPixmap tintedIcon(const QString& path, const QColor& tint);

// The icon of a media state in the state's colour: play, pause and stop in the feed's colour,
// a check for playable media, a cross for media that cannot play, a question mark for an
// unknown state; null for any other value.
VEY_EXPORT QPixmap mediaStateIcon(MediaState state);

// The state held by a model value; UnknownState + 1 (no icon) for a value that holds none.
VEY_EXPORT MediaState mediaStateFromVariant(const QVariant& value);

} // namespace tessarine::mediaview
