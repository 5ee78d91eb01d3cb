/*
 * Works out the blended shades and tinted icons that the media views draw with. The shades are
 * built once, each on an earlier one; icons are painted once per path and colour and then served
 * from a cache. A model value goes through mediaStateFromVariant to mediaStateIcon, where a value
 * that holds no state ends as a null pixmap.
 */
#include "common/mediaviews/mediaviewpalette.h"

#include "common/widgets/colors.h"

#include <QtCore/QHash>
#include <QtCore/QVariant>
#include <QtGui/QPainter>

namespace tessarine::mediaview {

namespace {
QColor whiteAt(int alpha) { return QColor(255, 255, 255, alpha); }
} // namespace

const TableShades& tableShades() {
    static const TableShades shades = [] {
        TableShades s;
        // The order matters, as each blend lies on an earlier result: cellLine on baseOne, then
        // both row shades and the header on cellLine.
        s.baseOne = colors::blendColors(whiteAt(10), kBackground);
        s.cellLine = colors::blendColors(whiteAt(10), s.baseOne);
        s.evenRow = colors::blendColors(whiteAt(10), s.cellLine);
        s.oddRow = colors::blendColors(whiteAt(20), s.cellLine);
        s.headerBackground = colors::blendColors(QColor(0, 0, 0, 38), s.cellLine);
        return s;
    }();
    return shades;
}

QPixmap tintedIcon(const QString& path, const QColor& tint) {
    // Painting runs on the GUI thread only, so the cache needs no lock.
    static QHash<QString, QPixmap> made;
    // The alpha is part of the key, so tints that differ only in opacity stay apart, as in
    // ":/icons/check.svg|#ff00ff7f".
    const QString key = path + QLatin1Char('|') + tint.name(QColor::HexArgb);
    const auto found = made.constFind(key);
    if (found != made.constEnd())
        return *found;
    QPixmap pixmap(path);
    if (!pixmap.isNull()) {
        QPainter painter(&pixmap);
        // SourceIn scales the fill by the alpha already in the pixmap, which keeps the icon's
        // shape and its soft edges.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), tint);
    }
    // A pixmap that failed to load is kept too, so its path is not tried again.
    made.insert(key, pixmap);
    return pixmap;
}

QPixmap mediaStateIcon(MediaState state) {
    const QString play = QStringLiteral(":/icons/mc_play.svg");
    const QString pause = QStringLiteral(":/icons/mc_pause.svg");
    const QString stop = QStringLiteral(":/icons/mc_stop.svg");
    switch (state) {
    case MediaState::ProgramPlay: return tintedIcon(play, kProgramColor);
    case MediaState::ProgramPause: return tintedIcon(pause, kProgramColor);
    case MediaState::ProgramStop: return tintedIcon(stop, kProgramColor);
    case MediaState::PreviewPlay: return tintedIcon(play, kPreviewColor);
    case MediaState::PreviewPause: return tintedIcon(pause, kPreviewColor);
    case MediaState::PreviewStop: return tintedIcon(stop, kPreviewColor);
    case MediaState::Playable:
    case MediaState::PlayableWithCaveats:
        return tintedIcon(QStringLiteral(":/icons/check.svg"), kPreviewColor);
    case MediaState::NotPlayable:
        return tintedIcon(QStringLiteral(":/icons/close.svg"), kProgramColor);
    case MediaState::UnknownState:
        return tintedIcon(QStringLiteral(":/icons/question.svg"), kUnknownColor);
    default: return {};
    }
}

MediaState mediaStateFromVariant(const QVariant& value) {
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? static_cast<MediaState>(number) : MediaState::MediaStateCount;
}

} // namespace tessarine::mediaview
