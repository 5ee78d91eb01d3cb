#include "common/player/playerplaybackview.h"

#include "common/commands/invokecommands.h"
#include "common/player/mediatimecodewidget.h"
#include "common/player/playerwidget.h"
#include "common/session/session.h"
#include "common/session/signalrelay.h"
#include "common/widgets/widgetmapper.h"
#include "util/mediautils.h"

#include "common/widgets/collapse.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace tessarine {

namespace {

// The object tree model's roles of a row's object and of its scene.
constexpr int kObjectRole = Qt::UserRole + 1;
constexpr int kSceneRole = Qt::UserRole + 2;
// The default split between the library panel and the players.
constexpr int kLibraryWidth = 300;
constexpr int kPlayersWidth = 1200;

// The model hands both out as plain pointers; null when the value is none.
template <typename T>
T* pointerData(const QModelIndex& index, int role) {
    const QVariant value = index.data(role);
    return value.canConvert<void*>() ? static_cast<T*>(value.value<void*>()) : nullptr;
}

// Makes each player's pane in the splitter pane that shows it: made apart and moved there, all
// of it was styled a second time.
class PaneMapper : public WidgetMapper {
public:
    explicit PaneMapper(ZvSplitter* page) : WidgetMapper(page), page_(page) {}

protected:
    QObject* createInstance() override {
        const QMetaObject* type = objectType();
        if (!type)
            return WidgetMapper::createInstance();
        QWidget* room = page_->prepareCollapsible(PlayerPlaybackView::tr("Player"), 0);
        QObject* object = type->newInstance(Q_ARG(QWidget*, room));
        if (auto* widget = qobject_cast<QWidget*>(object))
            return widget;
        delete object;
        page_->abandonCollapsible(room);
        return WidgetMapper::createInstance();
    }

private:
    ZvSplitter* page_;
};

} // namespace

PlayerPlaybackView::PlayerPlaybackView(QWidget* parent) : ZvSplitter(Qt::Horizontal, parent) {
    Session* session = Session::instance();
    setDefaultSizes({kLibraryWidth, kPlayersWidth});
    setConfiguration(session ? session->configuration() : nullptr, PLAYER_SPLITTER_LAYOUT_3,
                     QString());

    // Made in its pane: moved there once built, all of it was styled again.
    library_ = new MediaTimecodeWidget(prepareCollapsible(tr("Library"), 0));
    connect(library_, &MediaTimecodeWidget::collapse, this, &ZvSplitter::collapseFirstWidget);
    connect(library_, &MediaTimecodeWidget::collectionEditRequested, this,
            &PlayerPlaybackView::collectionEditRequested);
    addCollapsibleWidget(library_, tr("Library"), 0);
    // Opened or folded by the operator, the panes stay as they are left.
    connect(library_, &MediaTimecodeWidget::collapse, this, &PlayerPlaybackView::leaveToOperator);
    connect(this, &ZvSplitter::paneToggledByOperator, this, &PlayerPlaybackView::leaveToOperator);

    mapper_ = new PaneMapper(this);
    mapper_->setObjectName(QStringLiteral("playbacksMapper"));
    mapper_->setObjectType(&PlayerWidget::staticMetaObject);
    unusedLayout_ = std::make_unique<QVBoxLayout>();
    mapper_->setLayout(layout() ? layout() : unusedLayout_.get());
    connect(mapper_, &WidgetMapper::widgetAdded, this, &PlayerPlaybackView::addPlayerPane);
    connect(mapper_, &WidgetMapper::widgetRemoved, this,
            [this](QWidget* widget) { removeCollapsibleWidget(widget); });
    if (SignalRelay* relay = session ? session->signalRelay() : nullptr)
        connect(relay, &SignalRelay::directPlay, this, &PlayerPlaybackView::handleMediaDirectPlay);
}

PlayerPlaybackView::~PlayerPlaybackView() {
    // The panes go with the splitter; the mapper must not hand them out meanwhile.
    mapper_->disconnect(this);
}

void PlayerPlaybackView::setModel(const QModelIndex& root) {
    root_ = root;
    mapper_->setModel(root);
}

void PlayerPlaybackView::addPlayerPane(QWidget* widget, const QModelIndex& index) {
    auto* player = qobject_cast<PlayerWidget*>(widget);
    if (!player)
        return;
    player->setObject(pointerData<Object>(index, kObjectRole),
                      pointerData<Scene>(index, kSceneRole));
    // While the page fits its panes, a pane comes in hidden and the turn's fit shows it where
    // it has room: a shown pane costs the splitter's layout of every shown pane on each pane
    // added after it, which for a server of thousands of players took minutes.
    const bool held = fitsPanes();
    addCollapsibleWidget(player, tr("Player"), 0, !held);
    player->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (held)
        if (auto* wrapper = qobject_cast<Collapse*>(this->widget(count() - 1));
            wrapper && playerOf(wrapper) == player)
            arrived_.emplace_back(wrapper);
    arrangePanesLater();
}

bool PlayerPlaybackView::fitsPanes() const { return fittingStarted_ && !leftToOperator_; }

void PlayerPlaybackView::arrangePanesLater() {
    if (arrangeQueued_)
        return;
    arrangeQueued_ = true;
    QTimer::singleShot(0, this, &PlayerPlaybackView::arrangePanes);
}

void PlayerPlaybackView::arrangePanes() {
    arrangeQueued_ = false;
    const std::vector<QPointer<Collapse>> arrived = std::exchange(arrived_, {});
    // Where the page had no room for the last panes already, the panes that came after them
    // have none either: they stay held back, folded, and the others as they are. Fitted and
    // laid out afresh, every pane added cost a walk of all panes, thousands on a big server.
    if (fitsPanes() && !heldBack_.empty() && arrived.size() + 1 < static_cast<size_t>(count()) &&
        std::all_of(arrived.begin(), arrived.end(),
                    [](const QPointer<Collapse>& pane) { return pane && pane->isHidden(); })) {
        fitting_ = true;
        for (const QPointer<Collapse>& pane : arrived) {
            if (pane->isExpanded()) {
                pane->collapse();
                foldedToFit_.emplace_back(pane);
            }
            heldBack_.emplace_back(pane);
        }
        fitting_ = false;
        return;
    }
    // Without saved sizes the players share the 1200 beside the library's 300 alike: two
    // sizes for more panes would leave the later players at their least width.
    const int players = count() - 1;
    QList<int> defaults{kLibraryWidth};
    for (int i = 0; i < players; ++i)
        defaults.append(kPlayersWidth / players);
    setDefaultSizes(defaults);
    restoreConfiguration();
    fitPlayersBesideLibrary();
}

void PlayerPlaybackView::resizeEvent(QResizeEvent* event) {
    ZvSplitter::resizeEvent(event);
    if (!leftToOperator_)
        QTimer::singleShot(0, this, &PlayerPlaybackView::fitPlayersBesideLibrary);
}

void PlayerPlaybackView::showEvent(QShowEvent* event) {
    ZvSplitter::showEvent(event);
    // Panes that came while the page was not shown wait for its fit.
    if (fitsPanes())
        QTimer::singleShot(0, this, &PlayerPlaybackView::fitPlayersBesideLibrary);
}

void PlayerPlaybackView::setLibraryMakesWay(bool makesWay) {
    if (makesWay == fittingStarted_)
        return;
    fittingStarted_ = makesWay;
    if (makesWay) {
        // Nobody but the start-up has moved the panes yet.
        leftToOperator_ = false;
        fitPlayersBesideLibrary();
        return;
    }
    // What was folded to make way opens again, unless the operator has taken over.
    if (!leftToOperator_) {
        fitting_ = true;
        auto* library = qobject_cast<Collapse*>(count() > 0 ? widget(0) : nullptr);
        if (library && !library->isExpanded() && libraryCollapsedToFit_)
            expandFirstWidget();
        for (int i = 1; i < count(); ++i)
            if (auto* pane = qobject_cast<Collapse*>(widget(i)); pane && wasFoldedToFit(pane))
                pane->expand();
        fitting_ = false;
    }
    for (const QPointer<Collapse>& pane : std::exchange(heldBack_, {}))
        if (pane)
            pane->show();
    libraryCollapsedToFit_ = false;
    foldedToFit_.clear();
}

void PlayerPlaybackView::refitForWindow() {
    // The operator's choices were made for the old width: the panes are fitted afresh, as for a
    // window opened at the new one.
    if (!fittingStarted_)
        return;
    leftToOperator_ = false;
    if (auto* library = qobject_cast<Collapse*>(count() > 0 ? widget(0) : nullptr);
        library && !library->isExpanded())
        libraryCollapsedToFit_ = true;
    for (int i = 1; i < count(); ++i)
        if (auto* pane = qobject_cast<Collapse*>(widget(i));
            pane && !pane->isExpanded() && !wasFoldedToFit(pane))
            foldedToFit_.emplace_back(pane);
    QTimer::singleShot(0, this, &PlayerPlaybackView::fitPlayersBesideLibrary);
}

void PlayerPlaybackView::fitPlayersBesideLibrary() {
    if (!fittingStarted_ || leftToOperator_ || !isVisible() || width() <= 0 || count() < 2)
        return;
    // Fitted as the panes come, not once all are there: a pane that does not fit is folded
    // before it is first shown, and a folded pane does not make its columns.
    auto* library = qobject_cast<Collapse*>(widget(0));
    if (!library)
        return;
    // Measured from the panes' least widths, not from their widths of the moment, which the
    // splitter has not settled while panes come and go.
    struct Pane {
        Collapse* wrapper;
        PlayerWidget* player;
        int whole;  // its columns whole, with the room its wrapper adds
        int narrow; // the same with narrow feeds
    };
    std::vector<Pane> panes;
    panes.reserve(static_cast<size_t>(count()));
    int unmadeWhole = -1;
    int unmadeNarrow = -1;
    for (int i = 1; i < count(); ++i) {
        auto* wrapper = qobject_cast<Collapse*>(widget(i));
        PlayerWidget* player = wrapper ? playerOf(wrapper) : nullptr;
        if (!player)
            continue;
        // The first player's pane always stays open, and the others are measured by it: they
        // are alike. Until its columns are whole (made a part per turn, before any other
        // pane's) there is nothing to measure; the fit comes again when they are. Come in held
        // back, it shows now, as it would after the fit: made whole here, hidden, its columns
        // held the window a tenth of a second and more. A pane still not shown (folded) is
        // passed over by that queue: its columns are made now.
        if (panes.empty() && !player->hasColumns() && wrapper->isHidden() && wrapper->isExpanded())
            wrapper->show();
        if (panes.empty() && !player->hasColumns() && !player->isVisible())
            player->makeColumns();
        if (panes.empty() && !player->hasColumns()) {
            connect(player, &PlayerWidget::columnsMade, this,
                    &PlayerPlaybackView::fitPlayersBesideLibrary,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
            player->makeColumnsFirst();
            return;
        }
        // Panes not made yet are measured once (measuring a pane lays out its feeds' texts).
        int whole = 0;
        int narrow = 0;
        if (player->hasColumns()) {
            whole = player->columnsWidth(false);
            narrow = player->columnsWidth(true);
        } else {
            if (unmadeWhole < 0) {
                unmadeWhole = panes.front().player->columnsWidth(false);
                unmadeNarrow = panes.front().player->columnsWidth(true);
            }
            whole = unmadeWhole;
            narrow = unmadeNarrow;
        }
        const int frame = wrapper->isExpanded() ? paneFrameWidth(wrapper, player) : 0;
        panes.push_back({wrapper, player, whole + frame, narrow + frame});
    }
    if (panes.empty())
        return;
    // Every pane's strip is alike: the first player's is measured, which is shown and styled
    // (a pane held back is not styled yet).
    const int strip = panes.front().wrapper->titleWidget()->sizeHint().width();
    // Each pane shown beside the library brings its handle.
    const int handle = handleWidth();
    const int room = width();
    int needed = 0;
    int narrowNeeded = 0;
    for (const Pane& pane : panes) {
        needed += pane.whole + handle;
        narrowNeeded += pane.narrow + handle;
    }
    // The feeds come first: the library folds where it would push a feed out; where the
    // players do not fit whole even then, their feeds go narrow (rows folded, digits a little
    // smaller), and where not even those fit, the last players fold to their strips, so that
    // those still open show every feed whole. The first player always stays open. Where even
    // the strips do not all fit, the last ones are held back (hidden) until there is room.
    const bool libraryOpen = needed + library_->minimumSizeHint().width() <= room;
    size_t open = panes.size();
    size_t shown = panes.size();
    bool narrow = false;
    if (!libraryOpen) {
        const int libraryStrip = library->titleWidget()->sizeHint().width();
        needed += libraryStrip;
        narrow = needed > room && narrowNeeded + libraryStrip <= room;
        while (!narrow && open > 1 && needed > room) {
            --open;
            needed += strip - panes[open].whole;
        }
        while (shown > open && needed > room) {
            --shown;
            needed -= strip + handle;
        }
    }
    for (const Pane& pane : panes)
        pane.player->setNarrowFeeds(narrow);
    fitting_ = true;
    if (library->isExpanded() && !libraryOpen) {
        collapseFirstWidget();
        libraryCollapsedToFit_ = true;
    } else if (!library->isExpanded() && libraryOpen && libraryCollapsedToFit_) {
        expandFirstWidget();
        libraryCollapsedToFit_ = false;
    }
    std::vector<int> widths;
    widths.reserve(panes.size());
    for (size_t i = 0; i < panes.size(); ++i) {
        Collapse* wrapper = panes[i].wrapper;
        if (i >= open && wrapper->isExpanded()) {
            wrapper->collapse();
            foldedToFit_.emplace_back(wrapper);
        } else if (i < open && !wrapper->isExpanded() && wasFoldedToFit(wrapper)) {
            wrapper->expand();
        }
        widths.push_back(i < open ? panes[i].whole : strip);
    }
    showPanes(widths, shown);
    fitting_ = false;
    // Only the panes still folded, and still there, are remembered.
    std::erase_if(foldedToFit_, [](const QPointer<Collapse>& pane) {
        return pane.isNull() || pane->isExpanded();
    });
}

PlayerWidget* PlayerPlaybackView::playerOf(const Collapse* wrapper) {
    // The player is the only widget of its pane's content.
    const QWidget* content = wrapper->contentWidget();
    return content ? content->findChild<PlayerWidget*>(QString(), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

int PlayerPlaybackView::paneFrameWidth(const Collapse* wrapper, const PlayerWidget* player) {
    // What an open pane's wrapper adds around the player.
    return wrapper->minimumSizeHint().width() - player->minimumSizeHint().width();
}

void PlayerPlaybackView::showPanes(const std::vector<int>& widths, size_t shown) {
    heldBack_.clear();
    // widths has one entry per player pane, in the page's order from its second pane on.
    size_t player = 0;
    QList<int> sizes;
    for (int i = 1; i < count(); ++i) {
        auto* wrapper = qobject_cast<Collapse*>(widget(i));
        if (!wrapper || !playerOf(wrapper))
            continue;
        const bool show = player < shown;
        sizes.append(show ? widths[player] : 0);
        ++player;
        if (!show)
            heldBack_.emplace_back(wrapper);
        if (show == wrapper->isHidden())
            wrapper->setVisible(show);
    }
    if (shown >= widths.size())
        return;
    // Some are held back: the open panes get their whole width, the strips theirs, and what
    // is left goes to the first player.
    auto* library = qobject_cast<Collapse*>(widget(0));
    const int libraryWidth = !library                ? 0
                             : library->isExpanded() ? library_->minimumSizeHint().width()
                                                     : library->titleWidget()->sizeHint().width();
    sizes.prepend(libraryWidth);
    if (sizes.size() != count() || sizes.size() < 2)
        return;
    int given = 0;
    for (const int size : std::as_const(sizes))
        given += size;
    sizes[1] += std::max(0, width() - given - handleWidth() * static_cast<int>(shown));
    setSizes(sizes);
}

bool PlayerPlaybackView::wasFoldedToFit(const Collapse* pane) const {
    return std::any_of(foldedToFit_.cbegin(), foldedToFit_.cend(),
                       [pane](const QPointer<Collapse>& folded) { return folded == pane; });
}

void PlayerPlaybackView::leaveToOperator() {
    if (!fitting_)
        leftToOperator_ = true;
}

void PlayerPlaybackView::handleMediaDirectPlay(QModelIndex index) {
    const MediaAddress address = media::MediaUtils::parseCollectionIndex(index);
    if (address.collection < 1 || address.slot < 1) {
        qWarning() << "Could not parse collection and index.";
        return;
    }
    auto* command = new PlayMediaCommand();
    if (!command->initialize(true, 0, address.collection, address.slot)) {
        qWarning() << "Failed to init PlayMediaCommand";
        delete command;
        return;
    }
    if (Session* session = Session::instance())
        session->executeCommand(command);
    else
        delete command;
}

} // namespace tessarine
