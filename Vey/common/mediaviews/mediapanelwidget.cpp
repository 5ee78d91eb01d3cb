/*
 * Builds a panel with a media listing and a playlists tab as pages under a navigation bar. A
 * chosen tab travels as a plain number: the bar's tabSelected signal reaches handleTabChange,
 * which hands the number straight to the page stack. Edit requests from the listing are passed on
 * as the panel's own signal, so an owner can connect to the panel alone.
 */
#include "common/mediaviews/mediapanelwidget.h"

#include "common/mediaviews/medialisting.h"
#include "common/mediaviews/playliststab.h"
#include "common/widgets/navbutton.h"
#include "common/widgets/navigationbar.h"
#include "common/widgets/stackedtabwidget.h"

#include <QtWidgets/QVBoxLayout>

namespace tessarine {

namespace {
constexpr int kPanelMargin = 6;
// Both numbers serve twice, as the tab's id in the navigation bar and as the page's index in the
// stack, so the pages must be added to the stack in this order.
constexpr int kCollectionsTab = 0;
constexpr int kPlaylistsTab = 1;
} // namespace

// Members are initialised in the order the header declares them: pages_ must stay declared ahead
// of collections_ and playlists_, which take it as their parent.
MediaPanelWidget::MediaPanelWidget(QWidget* parent)
    : ZvFrame(parent), navigationBar_(new NavigationBar(this)), pages_(new StackedTabWidget(this)),
      // Made in the stack that shows them, not moved there built.
      collections_(new MediaListing(pages_, MediaListingConfig{})),
      playlists_(new PlaylistsTab(pages_, PlaylistTabConfig{true, true})) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
    layout->setSpacing(0);

    auto* collectionsButton = new NavButton(QString(), tr("Collections"), navigationBar_);
    collectionsButton->setObjectName(QStringLiteral("mediaPanelWidget-collections-button"));
    auto* playlistsButton = new NavButton(QString(), tr("Playlists"), navigationBar_);
    playlistsButton->setObjectName(QStringLiteral("mediaPanelWidget-playlists-button"));
    // The spacers on both sides keep the two tabs centred.
    navigationBar_->addSpacer();
    navigationBar_->addTab(kCollectionsTab, collectionsButton);
    navigationBar_->addTab(kPlaylistsTab, playlistsButton);
    navigationBar_->addSpacer();

    collections_->setObjectName(QStringLiteral("mediaPanelWidget-collections"));
    playlists_->setObjectName(QStringLiteral("mediaPanelWidget-playlists"));
    pages_->addWidget(collections_);
    pages_->addWidget(playlists_);
    pages_->setCurrentIndex(kCollectionsTab);

    layout->addWidget(navigationBar_);
    // The stretch of 1 gives the pages the height that the bar leaves over.
    layout->addWidget(pages_, 1);

    connect(navigationBar_, &NavigationBar::tabSelected, this, &MediaPanelWidget::handleTabChange);
    connect(collections_, &MediaListing::collectionEditRequested, this,
            &MediaPanelWidget::collectionEditRequested);
}

void MediaPanelWidget::handleTabChange(int tab) { pages_->setCurrentIndex(tab); }

} // namespace tessarine

#include "moc_mediapanelwidget.cpp"
