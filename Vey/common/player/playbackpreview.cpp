/*
 * Shows the latest frame of one source and stream, or a notice in its place. Frames come from the
 * session's PreviewThread to onFrame, which keeps a matching one and schedules a repaint;
 * paintEvent then draws either the picture or the notice. setSource reports the shown stream to
 * the thread, and the next setSource or the destructor takes that report back. The thread is
 * looked up only at construction, so the session's preview has to exist by then for frames to
 * arrive. Dropped library items leave as a media item through dragAndDropEntry.
 */
#include "common/player/playbackpreview.h"

#include "common/config/configuration.h"
#include "common/dragdrop/mediamimedata.h"
#include "common/media/guimediaitemfactory.h"
#include "common/session/previewthread.h"
#include "common/session/session.h"
#include "common/widgets/textsize.h"

#include "glimvane/network/preview_client.h"
#include "glimvane/playback/playbackenums.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <array>

namespace tessarine {

namespace {

// Main and second text point sizes by text size.
constexpr std::array<std::pair<int, int>, 4> kNoticeSizes{{{16, 14}, {24, 18}, {32, 24}, {44, 32}}};

} // namespace

PlaybackPreview::PlaybackPreview(QWidget* parent) : ZvFrame(parent) {
    Session* session = Session::instance();
    if (session && session->preview()) {
        thread_ = session->preview();
        connect(thread_, &PreviewThread::previewFrame, this, &PlaybackPreview::onFrame);
    }
    setTextSize(configuredFontSize());
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this,
                &PlaybackPreview::onStyleChange);
}

PlaybackPreview::~PlaybackPreview() {
    // Takes back the one showStream still outstanding; the guarded pointer is null if the thread
    // went first.
    if (thread_ && streamShown_)
        thread_->hideStream(sourceName_, streamIndex_);
}

void PlaybackPreview::setSource(std::string_view name, int streamIndex) {
    if (thread_) {
        // Shown before hidden: a source set again keeps its stream passing throughout.
        thread_->showStream(std::string(name), streamIndex);
        // The members still name the previous stream here, so they may be overwritten only after
        // this call. Going from stream 0 to 1 of a source shows 1, then hides 0.
        if (streamShown_)
            thread_->hideStream(sourceName_, streamIndex_);
        streamShown_ = true;
    }
    sourceName_ = name;
    streamIndex_ = streamIndex;
}

void PlaybackPreview::setPlayState(SourcePlayState state) const {
    Session* session = Session::instance();
    // Sent under the stored source and stream, so setSource has to come first.
    if (session && session->preview())
        session->preview()->setPlayState(sourceName_, streamIndex_, state);
}

void PlaybackPreview::setSuspended(bool suspended) {
    suspended_ = suspended;
    if (suspended) {
        picture_ = QPixmap();
        update();
    }
}

void PlaybackPreview::setResourceConstrained(bool constrained) {
    // Frames are still stored while the notice shows, so the current picture is there as soon as
    // the flag clears.
    resourceConstrained_ = constrained;
    update();
}

void PlaybackPreview::setTextSize(const FontSize& size) {
    const int index = static_cast<int>(size);
    // An index outside the table keeps the previous sizes; index 2 gives 32 and 24 points.
    if (index >= 0 && index < static_cast<int>(kNoticeSizes.size())) {
        mainTextSize_ = kNoticeSizes[index].first;
        secondTextSize_ = kNoticeSizes[index].second;
    }
    update();
}

QSize PlaybackPreview::sizeHint() const {
    QSize hint = ZvFrame::sizeHint();
    hint.setHeight(std::max(hint.height(), kMinimumHeight));
    return hint;
}

void PlaybackPreview::onStyleChange(ConfigurationOption opt, QVariant value) {
    if (opt == TEXT_SIZE)
        setTextSize(fontSizeFromVariant(value));
}

void PlaybackPreview::onFrame(PreviewFrame frame, QPixmap pix) {
    // Every preview sees every feed's frames: keep only those of our own source and stream.
    if (suspended_ || frame.channelName != sourceName_ ||
        frame.frame.getStreamIndex() != streamIndex_)
        return;
    picture_ = std::move(pix);
    // Only schedules a paint: when several frames arrive before it, the last one is drawn.
    update();
}

QRectF PlaybackPreview::fittedRect(const QSizeF& picture, const QSizeF& widget) {
    // Keeps the divisions below from meeting a zero size; the caller recognises the empty result
    // and draws nothing.
    if (picture.isEmpty() || widget.isEmpty())
        return {};
    // The larger ratio belongs to the side that limits the size. A 1920x1080 picture in a 400x400
    // widget has ratios 4.8 and 2.7, so it is divided by 4.8 to 400x225 and placed at (0, 87.5).
    const double scale =
        1.0 / std::max(picture.width() / widget.width(), picture.height() / widget.height());
    const double width = picture.width() * scale;
    const double height = picture.height() * scale;
    return {(widget.width() - width) / 2, (widget.height() - height) / 2, width, height};
}

void PlaybackPreview::paintEvent(QPaintEvent*) {
    if (resourceConstrained_)
        paintNotice();
    else
        paintPicture();
}

void PlaybackPreview::paintPicture() {
    // Null before the first frame and after a suspension.
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF target = fittedRect(QSizeF(picture_.size()), QSizeF(size()));
    if (target.isEmpty())
        return;
    painter.drawPixmap(target, picture_, QRectF(picture_.rect()));
}

void PlaybackPreview::paintNotice() {
    QPainter painter(this);
    QFont font = painter.font();
    font.setPointSize(mainTextSize_);
    painter.setFont(font);
    QRect drawn;
    painter.drawText(QRect(0, 0, width(), height()), Qt::AlignCenter, tr("Preview not available"),
                     &drawn);
    font.setPointSize(secondTextSize_);
    painter.setFont(font);
    // Starts at the bottom of the rectangle the first text really took, so the lines follow each
    // other at any font size. The corner points are inclusive, hence the -1: a width of 200 spans
    // 0 to 199.
    painter.drawText(QRect(QPoint(0, drawn.bottom()), QPoint(width() - 1, height() - 1)),
                     Qt::AlignHCenter | Qt::AlignTop, tr("All rendering resources busy"));
}

// Qt delivers a drop only where the drag was accepted; what it carries is examined in dropEvent.
void PlaybackPreview::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void PlaybackPreview::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data)
        return;
    const QList<QJsonObject> objects = jsonFromMimeData(data);
    if (objects.isEmpty())
        return;
    // Only the first object of a drop is used, however many were dragged.
    Q_EMIT dragAndDropEntry(
        GuiMediaItemFactory::createObject(mediaItemFromMimeData(data), objects.first()));
    event->acceptProposedAction();
}

} // namespace tessarine

// The slot takes the preview frame by value: its moc code needs the whole type.
#include "moc_playbackpreview.cpp"
