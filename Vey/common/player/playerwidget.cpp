#include "common/player/playerwidget.h"

#include "common/config/configuration.h"
#include "common/player/feedwidget.h"
#include "common/player/takecontrols.h"
#include "common/playlists/playlistwidget.h"
#include "common/session/session.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvscrollbar.h"
#include "common/widgets/zvsplitter.h"

#include "glimvane/core/object.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpacerItem>

#include <algorithm>
#include <deque>
#include <utility>

namespace tessarine {

namespace {

constexpr int kPlayerMargin = 6;
const QList<int> kColumnSizes{500, 200};
const QString kSplitterGroup = QStringLiteral("Playback_default");

// The column's splitter, already in its place, gets its feed panel over its playlist panel.
void fillColumn(ZvSplitter* splitter, FeedWidget* feed, PlaylistWidget* playlist,
                ConfigurationOption option) {
    splitter->setDefaultSizes(kColumnSizes);
    Session* session = Session::instance();
    splitter->setConfiguration(session ? session->configuration() : nullptr, option,
                               kSplitterGroup);
    splitter->addWidget(feed);
    splitter->addWidget(playlist);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
}

} // namespace

PlayerWidget::PlayerWidget() : PlayerWidget(nullptr) {}

PlayerWidget::PlayerWidget(QWidget* parent) : ZvFrame(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Where the pane is narrower or lower than its columns need, it scrolls: squeezed, the
    // columns would cut their times and lie over the take controls.
    auto* scroll = scroll_ = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("playerScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBar(new ZvScrollBar(scroll));
    scroll->setVerticalScrollBar(new ZvScrollBar(scroll));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // The frame is built from the outside in, and each part is made in its place: a built
    // part moved to another parent is styled again, all it holds, once it was measured (which
    // a splitter does to every pane it is given).
    auto* content = content_ = new QWidget;
    content->setObjectName(QStringLiteral("playerContent"));
    scroll->setWidget(content);
    // A feed that folds its rows on a narrow pane grows higher: the scroll area learns it only
    // when asked to lay out again.
    content->installEventFilter(this);
    contentLayout_ = new QHBoxLayout(content);
    contentLayout_->setContentsMargins(kPlayerMargin, kPlayerMargin, kPlayerMargin, kPlayerMargin);
    contentLayout_->setSpacing(0);
}

// Panes waiting for their columns. The parts are made one per turn of the event loop across
// all panes, so that panes shown together never make theirs in one turn, and the window answers
// between the parts.
class ColumnQueue : public QObject {
public:
    static ColumnQueue& instance() {
        // Goes with the application; a later one gets a queue of its own.
        static QPointer<ColumnQueue> queue;
        if (!queue)
            queue = new ColumnQueue(QCoreApplication::instance());
        return *queue;
    }

    void add(PlayerWidget* pane, bool first) {
        pane->columnsQueued_ = true;
        if (first)
            panes_.emplace_front(pane);
        else
            panes_.emplace_back(pane);
        if (!posted_) {
            posted_ = true;
            QMetaObject::invokeMethod(this, &ColumnQueue::makeNext, Qt::QueuedConnection);
        }
    }

private:
    explicit ColumnQueue(QObject* parent) : QObject(parent) {}

    void makeNext() {
        posted_ = false;
        bool whole = false;
        while (!panes_.empty()) {
            PlayerWidget* pane = panes_.front();
            // Folded meanwhile: made when it opens.
            if (!pane || pane->hasColumns() || !pane->isVisible()) {
                if (pane)
                    pane->columnsQueued_ = false;
                panes_.pop_front();
                continue;
            }
            whole = pane->makeNextPart();
            if (whole) {
                pane->columnsQueued_ = false;
                panes_.pop_front();
            }
            break;
        }
        if (panes_.empty() || posted_)
            return;
        posted_ = true;
        // A pane made whole is laid out, painted and fitted into the page in the next turn:
        // the next panel comes a turn later.
        if (whole)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QMetaObject::invokeMethod(this, &ColumnQueue::makeNext, Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(this, &ColumnQueue::makeNext, Qt::QueuedConnection);
    }

    std::deque<QPointer<PlayerWidget>> panes_;
    bool posted_ = false;
};

bool PlayerWidget::makeNextPart() {
    if (hasColumns())
        return true;
    // Made hidden and shown whole, as when the pane is made before it is shown: parts that
    // come one by one into a shown pane are laid out as each shows, and the columns' splitters
    // then share their room alike instead of by their default sizes.
    if (content_->isVisible()) {
        content_->hide();
        contentHeld_ = true;
    }
    // Each part is styled in its own turn, not all of them when the pane shows.
    switch (partsMade_) {
    case 0:
        previewSplitter_ = new ZvSplitter(Qt::Vertical, content_);
        programSplitter_ = new ZvSplitter(Qt::Vertical, content_);
        contentLayout_->addWidget(previewSplitter_, 1);
        contentLayout_->addWidget(programSplitter_, 1);
        previewFeed_ = new FeedWidget(PlaybackViewMode::Preview, previewSplitter_);
        previewSplitter_->ensurePolished();
        programSplitter_->ensurePolished();
        break;
    case 1:
        programFeed_ = new FeedWidget(PlaybackViewMode::Program, programSplitter_);
        programFeed_->ensurePolished();
        break;
    case 2:
        takeControls_ = new TakeControls(content_);
        previewPlaylist_ = new PlaylistWidget(PlaybackViewMode::Preview, previewSplitter_);
        takeControls_->ensurePolished();
        previewPlaylist_->ensurePolished();
        break;
    default: {
        programPlaylist_ = new PlaylistWidget(PlaybackViewMode::Program, programSplitter_);
        programPlaylist_->ensurePolished();
        fillColumn(previewSplitter_, previewFeed_, previewPlaylist_, PREVIEW_SPLITTER);
        fillColumn(programSplitter_, programFeed_, programPlaylist_, PROGRAM_SPLITTER);
        auto* middle = new QVBoxLayout();
        contentLayout_->insertLayout(1, middle, 0);
        middle->addWidget(takeControls_);
        middle->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
        previewSplitter_->restoreConfiguration();
        programSplitter_->restoreConfiguration();
        partsMade_ = kColumnParts;
        if (bound_)
            bindColumns();
        fitColumns();
        if (std::exchange(contentHeld_, false))
            content_->show();
        Q_EMIT columnsMade();
        return true;
    }
    }
    ++partsMade_;
    return false;
}

void PlayerWidget::makeColumns() {
    while (!makeNextPart()) {
    }
}

void PlayerWidget::makeColumnsFirst() {
    if (!hasColumns())
        ColumnQueue::instance().add(this, true);
}

const PlayerWidget& PlayerWidget::columns() const {
    // Made on first use: the accessors hand out parts of the pane, which exist from then on.
    const_cast<PlayerWidget*>(this)->makeColumns();
    return *this;
}

void PlayerWidget::showEvent(QShowEvent* event) {
    ZvFrame::showEvent(event);
    if (hasColumns() || columnsQueued_)
        return;
    // Queued after what the page decides in this turn of the event loop: it folds a pane that
    // does not fit as it comes, and a folded pane is passed over.
    columnsQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        if (!hasColumns())
            ColumnQueue::instance().add(this, false);
        else
            columnsQueued_ = false;
    });
}

PlayerWidget::~PlayerWidget() {
    delete programFeed_;
    delete previewFeed_;
    delete programSplitter_;
    delete previewSplitter_;
}

int PlayerWidget::leastColumnWidth(bool narrowFeeds) const {
    // Both columns as wide as the wider feed needs: the program column's playlist table,
    // below a narrower feed, would otherwise cut its media column at its edge.
    return narrowFeeds ? std::max(previewFeed_->minimumSizeHint().width(),
                                  programFeed_->minimumSizeHint().width())
                       : std::max(previewFeed_->wholeRowsWidth(), programFeed_->wholeRowsWidth());
}

void PlayerWidget::fitColumns() {
    const int least = leastColumnWidth(narrowFeeds_);
    for (ZvSplitter* column : {previewSplitter_, programSplitter_})
        if (column->minimumWidth() != least)
            column->setMinimumWidth(least);
}

bool PlayerWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::LayoutRequest && hasColumns()) {
        fitColumns();
        QCoreApplication::postEvent(scroll_, new QEvent(QEvent::LayoutRequest));
    }
    return ZvFrame::eventFilter(watched, event);
}

void PlayerWidget::setNarrowFeeds(bool narrow) {
    if (narrow == narrowFeeds_)
        return;
    narrowFeeds_ = narrow;
    if (hasColumns())
        fitColumns();
}

int PlayerWidget::columnsWidth(bool narrowFeeds) const {
    (void)this->columns();
    // The columns' least width, the scroll area's frame and room for its vertical bar; the
    // columns' own least width is the one set for the feeds of the moment.
    const int columns = 2 * (leastColumnWidth(narrowFeeds) - leastColumnWidth(narrowFeeds_));
    return content_->minimumSizeHint().width() + columns + 2 * scroll_->frameWidth() +
           scroll_->verticalScrollBar()->sizeHint().width();
}

void PlayerWidget::setObject(Object* player, Scene* scene) {
    player_ = player;
    scene_ = scene;
    bound_ = true;
    if (hasColumns())
        bindColumns();
}

void PlayerWidget::bindColumns() {
    programFeed_->setObject(player_ ? player_->findChildByName("program", false) : nullptr, scene_);
    previewFeed_->setObject(player_ ? player_->findChildByName("preview", false) : nullptr, scene_);
    // The single-media page describes this player's preview, as its feed panel shows it.
    previewPlaylist_->setFeed(previewFeed_->feed());
    takeControls_->setObject(player_, scene_);
}

} // namespace tessarine

#include "moc_playerwidget.cpp"
