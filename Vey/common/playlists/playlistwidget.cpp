/*
 * Assembles a playlist panel for its mode: preview gets a tab bar over an editor page and a
 * single-media page, the other mode just the editor. showTab() speaks only to the bar, whose
 * tabSelected signal is wired to the page stack. Direct play, a double click and the relay's tab
 * requests all go through showTab(); a pinned editor holds back the first two but not the third.
 */
#include "common/playlists/playlistwidget.h"

#include "common/mediaviews/mediaslotpanel.h"
#include "common/playlists/playlisteditor.h"
#include "common/session/session.h"
#include "common/session/signalrelay.h"
#include "common/widgets/navbutton.h"
#include "common/widgets/navigationbar.h"
#include "common/widgets/stackedtabwidget.h"
#include "common/widgets/textsize.h"

#include <QtWidgets/QVBoxLayout>

namespace tessarine {

namespace {
constexpr int kEditorTab = 0;
constexpr int kSingleMediaTab = 1;
constexpr int kMinimumHeight = 180;
} // namespace

PlaylistWidget::PlaylistWidget(PlaybackViewMode mode, QWidget* parent)
    : ZvFrame(parent), mode_(mode) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pages_ = new StackedTabWidget(this);
    // Made on the stack that shows them: a page moved there built is styled again.
    editor_ = new PlaylistEditor(mode, pages_);

    if (mode == PlaybackViewMode::Preview) {
        singleMedia_ = new MediaSlotPanel(pages_);
        setPropertyAndRepolish(this, "mode", QStringLiteral("preview"));
        navigationBar_ = new NavigationBar(this);
        navigationBar_->setObjectName(QStringLiteral("preview-navigation-bar"));
        navigationBar_->addSpacer();
        auto* editorTab = new NavButton(QString(), tr("Playlist editor"), navigationBar_);
        editorTab->setObjectName(QStringLiteral("preview-PlaylistEditor-Button"));
        navigationBar_->addTab(kEditorTab, editorTab);
        auto* singleMediaTab = new NavButton(QString(), tr("Single media"), navigationBar_);
        singleMediaTab->setObjectName(QStringLiteral("preview-SingleMedia-Button"));
        navigationBar_->addTab(kSingleMediaTab, singleMediaTab);
        navigationBar_->addSpacer();
        layout->addWidget(navigationBar_);
        connect(navigationBar_, &NavigationBar::tabSelected, pages_,
                &QStackedWidget::setCurrentIndex);
        // Tab numbers serve as page indexes, so the pages must be added in the order of kEditorTab
        // and kSingleMediaTab.
        pages_->addWidget(editor_);
        pages_->addWidget(singleMedia_);
        connect(editor_, &PlaylistEditor::editorPinned, this, &PlaylistWidget::handleEditorPinned);
        // Without a session or relay the tab bar still works; only outside requests are missing.
        if (Session* session = Session::instance()) {
            if (SignalRelay* relay = session->signalRelay()) {
                // Passing this as context ends the connection with the widget, so the lambda
                // cannot run on a destroyed one. The pin is read when the signal arrives, not when
                // it is connected.
                connect(relay, &SignalRelay::directPlay, this, [this] {
                    if (!pinned_)
                        showTab(kSingleMediaTab);
                });
                // The number comes from outside and showTab() checks its range: with two pages, 2
                // is ignored.
                connect(relay, &SignalRelay::setNavBar, this,
                        [this](uint tab) { showTab(int(tab)); });
            }
        }
    } else {
        setPropertyAndRepolish(this, "mode", QStringLiteral("program"));
        pages_->addWidget(editor_);
    }
    layout->addWidget(pages_);
    setMinimumHeight(kMinimumHeight);
}

PlaylistWidget::~PlaylistWidget() = default;

void PlaylistWidget::setFeed(GUIFeed* feed) {
    // Only preview mode creates the single-media panel, so in the other mode the feed is dropped.
    if (singleMedia_)
        singleMedia_->setFeed(feed);
}

void PlaylistWidget::handleEditorPinned(bool isPinned) { pinned_ = isPinned; }

void PlaylistWidget::handleEntryDoubleClick() {
    if (!pinned_)
        showTab(kSingleMediaTab);
}

void PlaylistWidget::showTab(int tab) {
    // The program panel has one page and no tab bar; a tab without a page would leave the bar
    // marking nothing while the page stays.
    if (!navigationBar_ || tab < 0 || tab >= pages_->count())
        return;
    navigationBar_->setActiveTab(tab);
}

} // namespace tessarine

#include "moc_playlistwidget.cpp"
