/*
 * Stacks the media library and the timecode view in a splitter under a title bar. The constructor
 * fills the splitter first, restores its stored sizes and then lays out the title bar above the
 * body. Requests leave as signals: the collapse button and the library's edit request are passed
 * on to whoever owns the panel. Changes of the show's timecode setting come in through
 * handleTimecodeEnabledChanged(), which adjusts the splitter and shows or hides its second pane.
 */
#include "common/player/mediatimecodewidget.h"

#include "common/mediaviews/mediapanelwidget.h"
#include "common/session/guishowconfiguration.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"
#include "common/timecode/timecodeview.h"
#include "common/widgets/iconbutton.h"
#include "common/widgets/zvlabel.h"
#include "common/widgets/zvsplitter.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

MediaTimecodeWidget::MediaTimecodeWidget(QWidget* parent) : ZvFrame(parent) {
    Session* session = Session::instance();

    // Built from the outside in, each part made where it is shown: a built part moved to
    // another parent is styled again, all it holds.
    auto* titleBar = new QWidget(this);
    auto* body = new QWidget(this);
    splitter_ = new ZvSplitter(Qt::Vertical, body);
    splitter_->setObjectName(QStringLiteral("mediaPanelSplitter"));
    splitter_->setDefaultSizes({1, 1});
    // Without a session the splitter gets a null configuration, and the panel is still built.
    splitter_->setConfiguration(session ? session->configuration() : nullptr,
                                MEDIATIMECODE_SPLITTER, QString());

    // The splitter hands out the parent first, the panel is made in it, and addCollapsibleWidget()
    // then registers it under the same title.
    mediaPanel_ = new MediaPanelWidget(splitter_->prepareCollapsible(tr("Media Library"), 0));
    mediaPanel_->setObjectName(QStringLiteral("mediaPanelWidget"));
    mediaPanel_->setMouseTracking(true);
    mediaPanel_->setMinimumWidth(400);
    splitter_->addCollapsibleWidget(mediaPanel_, tr("Media Library"), 0);
    auto* timecodeView = new TimecodeView(splitter_->prepareCollapsible(tr("Timecode")));
    timecodeView->setObjectName(QStringLiteral("timecodeViewWidget"));
    timecodeView_ = timecodeView;
    // Known only once the view exists, so it is passed when the view is added and kept for the
    // comparison in handleTimecodeEnabledChanged().
    minimizedTimecodeHeight_ = timecodeView->minimizedHeight();
    splitter_->addCollapsibleWidget(timecodeView, tr("Timecode"), minimizedTimecodeHeight_);
    connect(mediaPanel_, &MediaPanelWidget::collectionEditRequested, this,
            &MediaTimecodeWidget::collectionEditRequested);
    // Comes after both panes are added, so the stored sizes meet a complete splitter.
    splitter_->restoreConfiguration();
    if (session && session->sceneObjectProvider())
        if (const auto show = session->sceneObjectProvider()->showConfiguration())
            connect(show.get(), &GUIShowConfiguration::timecodeEnabledChanged, this,
                    &MediaTimecodeWidget::handleTimecodeEnabledChanged);

    collapseButton_ = new IconButton(QStringLiteral(":/icons/arrows_left.svg"), titleBar);
    collapseButton_->setObjectName(QStringLiteral("library-collapse-button"));
    collapseButton_->setIconSizes(QMap<FontSize, QSize>{
        {Small, {9, 9}}, {Medium, {12, 12}}, {Large, {18, 18}}, {Huge, {24, 24}}});
    collapseButton_->setToolTip(tr("Collapse panel 'Library'"));
    // Joins a signal to a signal: the panel does not fold itself but leaves that to the receiver
    // of collapse().
    connect(collapseButton_, &QAbstractButton::clicked, this, &MediaTimecodeWidget::collapse);

    titleBar->setContentsMargins(0, 0, 0, 0);
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    auto* title = new ZvLabel(tr("Library"), titleBar);
    title->setObjectName(QStringLiteral("title"));
    titleLayout->addWidget(title);
    titleLayout->addStretch();
    titleLayout->addWidget(collapseButton_);

    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(splitter_, 1);
    bodyLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleBar, 0, Qt::AlignTop);
    // The body has the stretch, so extra height goes to the splitter and the title bar stays at
    // its own height.
    layout->addWidget(body, 1);
}

// Reads the setting afresh from the session instead of taking it from the signal. A missing
// session, provider or show counts as timecode disabled, which hides the pane.
void MediaTimecodeWidget::handleTimecodeEnabledChanged() const {
    Session* session = Session::instance();
    const auto show = session && session->sceneObjectProvider()
                          ? session->sceneObjectProvider()->showConfiguration()
                          : nullptr;
    const bool enabled = show && show->timecodeEnabled();
    if (enabled) {
        // A view already higher than its minimized height is left as it is: with a minimized
        // height of 30, one of 31 keeps its size.
        if (timecodeView_->height() <= minimizedTimecodeHeight_)
            splitter_->collapseSecondWidget();
    } else {
        splitter_->expandFirstWidget();
    }
    // Switches the splitter's pane and not timecodeView_, so everything in the pane goes with the
    // view.
    if (QWidget* pane = splitter_->widget(1))
        pane->setVisible(enabled);
}

} // namespace tessarine
