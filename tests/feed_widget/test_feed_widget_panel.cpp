// One feed panel on its own: its names and focus look, the name it shows for whatever the feed
// plays (a small scene of the test's own holds a second player whose media the test sets), a
// still image's controls, and a picture of the panel.
#include "feed_widget_fixture.h"

#include "common/models/feedmodel.h"
#include "common/player/durationeditwidget.h"
#include "common/player/endpointtimecodes.h"
#include "common/player/feedwidgetfooter.h"
#include "common/player/playbackcontrols.h"
#include "common/player/playbackpreview.h"
#include "common/session/guifeed.h"
#include "common/shell/qmlmanager.h"
#include "common/widgets/seekslider.h"
#include "common/widgets/seekslidermarkers.h"

#include "glimvane/core/patch.h"
#include "glimvane/core/path.h"
#include "glimvane/object/scene.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QFocusEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace tessarine::test {
namespace {

TEST_F(FeedWidgetTest, ChildrenAreNamedAfterTheFeedAndTheFocusLookFollowsFocus) {
    for (PlaybackViewMode mode : {kPreview, kProgram}) {
        const QString prefix = QLatin1String(feedName(mode));
        SCOPED_TRACE(prefix.toStdString());
        FeedWidget widget(mode);
        for (const char* suffix : {"-FeedWidget-SeekSlider", "-FeedWidget-PreviewWidget",
                                   "-FeedWidget-PlaybackTimecodes", "-FeedWidget-EndpointTimecodes",
                                   "-FeedWidget-Footer", "-FeedWidget-DurationEdit",
                                   "-PlaybackControls-Play", "-FeedWidget-Header-MediaName"})
            EXPECT_NE(widget.findChild<QObject*>(prefix + QLatin1String(suffix)), nullptr)
                << suffix;
        EXPECT_EQ(widget.property("mode").toString(), prefix);
        EXPECT_EQ(widget.property("hasfocus").toString(), QStringLiteral("false"));
        EXPECT_TRUE(widget.objectName().isEmpty());

        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        // Consumed: the slider itself never hears of it.
        EXPECT_TRUE(QCoreApplication::sendEvent(widget.seekSlider(), &in));
        EXPECT_FALSE(widget.property("hasfocus").isValid());
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(widget.seekSlider(), &out);
        EXPECT_EQ(widget.property("hasfocus").toString(), QStringLiteral("false"));
    }
    // Other modes get neither names nor looks.
    FeedWidget other(static_cast<PlaybackViewMode>(3));
    EXPECT_EQ(other.findChild<QObject*>(QStringLiteral("preview-FeedWidget-SeekSlider")), nullptr);
    EXPECT_FALSE(other.property("mode").isValid());
    EXPECT_EQ(other.feedModel(), nullptr);
}

// A scene of the test's own with a second player, whose feed's media the test writes: what the
// server would send, including what it should never send.
class OwnSceneFeed {
public:
    // A copy of the replica, as a new connection's first patch fills one.
    explicit OwnSceneFeed(Scene* replica) : scene_(new Scene()) {
        Patch whole;
        if (replica->save(Path(), whole))
            scene_->apply(whole, false);
    }
    Scene* scene() const { return scene_.get(); }
    Object* feed(PlaybackViewMode mode) const {
        return scene_->findObject(std::string("/device/players/1/") + feedName(mode));
    }
    bool setSourceMode(PlaybackViewMode mode, const char* sourceMode) {
        return scene_->replaceProperty(std::string("/device/players/1/") + feedName(mode) +
                                           "/properties/sourceMode",
                                       Variant(std::string(sourceMode)));
    }
    bool setMedia(PlaybackViewMode mode, const QString& media) {
        return scene_->replaceProperty(std::string("/device/players/1/") + feedName(mode) +
                                           "/properties/media",
                                       Variant(media.toStdString()));
    }

private:
    Ref<Scene> scene_;
};

TEST_F(FeedWidgetTest, WhatCannotBeNamedShowsAsUnnamedMedia) {
    OwnSceneFeed own(scene);
    ASSERT_NE(own.feed(kPreview), nullptr);
    FeedWidget widget(kPreview);
    widget.setObject(own.feed(kPreview), own.scene());
    ASSERT_EQ(widget.playerIndex(), 1);
    QSignalSpy playlist(&widget, &FeedWidget::mediaAddressPlaylist);
    struct Case {
        const char* media;
        const char* address;
        const char* name;
        bool valid;
        int playlist;
    };
    // Each bad address follows a good one, so that a name kept from before would show.
    const Case cases[] = {
        {"core://collections/1/slots/2", "1-2:", "Colour bars", true, -1},
        {"core://collections/1/slots/99", "1-99:", "Unnamed media", false, -1},
        {"core://playlists/1/entries/3.0", "3.0:", "Loop", true, 1},
        {"file:///media/clip.mov", "", "Unnamed media", false, -1},
        {"core://collections/2/slots/1", "2-1:", "Logo", true, -1},
        {"core://playlists/7/entries/1.0", "1.0:", "Unnamed media", false, 7},
        {"core://collections/1/slots/4", "1-4:", "Loop", true, -1},
        {"", "", "", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.media);
        playlist.clear();
        ASSERT_TRUE(own.setMedia(kPreview, QString::fromLatin1(c.media)));
        EXPECT_EQ(addressText(widget), QLatin1String(c.address));
        EXPECT_EQ(nameText(widget), QLatin1String(c.name));
        EXPECT_EQ(widget.hasValidMedia(), c.valid);
        EXPECT_EQ(widget.playbackControls()->isEnabled(), c.valid);
        ASSERT_FALSE(playlist.isEmpty());
        EXPECT_EQ(playlist.last().first().toInt(), c.playlist);
    }
    // The session's own feeds were never touched.
    EXPECT_EQ(cell(session->previewFeedModel(), FeedModel::MediaColumn).toString(), QString());
}

// No module of the loopback server plays still pictures: the still is put on the feeds of a
// scene of the test's own, while its metadata and slot come from the server.
TEST_F(FeedWidgetTest, AStillImageOffersItsDurationOnThePreviewOnly) {
    OwnSceneFeed own(scene);
    for (PlaybackViewMode mode : {kPreview, kProgram}) {
        SCOPED_TRACE(feedName(mode));
        FeedWidget widget(mode);
        widget.setObject(own.feed(mode), own.scene());
        ASSERT_TRUE(own.setMedia(mode, QStringLiteral("core://collections/2/slots/1")));
        // The metadata comes from the server after the panel asks for it.
        ASSERT_TRUE(waitFor([&] { return widget.durationEdit()->isVisibleTo(&widget); }))
            << "no still image's metadata";
        EXPECT_FALSE(widget.endpointTimecodes()->isVisibleTo(&widget));
        EXPECT_EQ(widget.durationEdit()->isEnabled(), mode == kPreview);
        EXPECT_FALSE(button(widget, QLatin1String(feedName(mode)) +
                                        QLatin1String("-PlaybackControls-SeekInpoint"))
                         ->isEnabled());
        EXPECT_EQ(widget.seekSlider()->inMarker()->focusPolicy(), Qt::NoFocus);
        // A clip again: the still's controls go.
        ASSERT_TRUE(own.setMedia(mode, QStringLiteral("core://collections/1/slots/4")));
        EXPECT_TRUE(waitFor([&] { return !widget.durationEdit()->isVisibleTo(&widget); }));
        EXPECT_TRUE(widget.endpointTimecodes()->isVisibleTo(&widget));
    }
}

TEST_F(FeedWidgetTest, EditingAStillImagesDurationChangesItsSlotOnTheServer) {
    QMLManager::instance()->initialize();
    OwnSceneFeed own(scene);
    FeedWidget widget(kPreview);
    widget.setObject(own.feed(kPreview), own.scene());
    ASSERT_TRUE(own.setSourceMode(kPreview, "media"));
    ASSERT_TRUE(own.setMedia(kPreview, QStringLiteral("core://collections/2/slots/1")));
    ASSERT_TRUE(waitFor([&] { return widget.durationEdit()->isVisibleTo(&widget); }));
    QSignalSpy changed(&widget, &FeedWidget::stillImageDurationChanged);
    DurationEditWidget* edit = widget.durationEdit();
    edit->setDurationType(DurationTypeWidget::Manual);
    edit->setDurationSeconds(7.5);
    Q_EMIT edit->durationEdited();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_DOUBLE_EQ(changed.first().at(0).toDouble(), 7.5);
    EXPECT_FALSE(changed.first().at(1).toBool());
    EXPECT_TRUE(waitFor([&] {
        const nlohmann::json library = serverLibrary();
        if (!library.is_object())
            return false;
        const nlohmann::json duration = library["collections"]["2"]["slots"]["1"]["duration"];
        return duration.is_number() && duration.get<double>() == 7.5;
    })) << serverLibrary()["collections"]["2"]["slots"]["1"].dump();
    // Not a still image: the edit is refused.
    ASSERT_TRUE(own.setMedia(kPreview, QStringLiteral("core://collections/1/slots/4")));
    changed.clear();
    Q_EMIT edit->durationEdited();
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_FALSE(warningsStartingWith("Duration was changed from the UI").isEmpty());
}

TEST_F(FeedWidgetTest, ScreenshotOfTheSecondPlayersProgramPanel) {
    // As the program shows it: its style sheet, and the preview stream it subscribes to.
    QFile sheet(QStringLiteral(":/style/zvblue.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    session->subscribePreview(QStringLiteral("127.0.0.1"));
    ASSERT_NO_FATAL_FAILURE(play(1, kProgram, 1, 2));
    auto widget = panel(1, kProgram);
    widget->resize(640, 640);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    const bool pictured = waitFor([&] {
        return nameText(*widget) == QLatin1String("Colour bars") &&
               !widget->preview()->picture().isNull();
    });
    const QImage shot = widget->grab().toImage();
    qApp->setStyleSheet(QString());
    ASSERT_TRUE(pictured) << "no picture of the second player's program feed";
    const QString file = QStringLiteral(GLIM_TEST_BINARY_DIR "/feed_widget_program_%1.png")
                             .arg(QGuiApplication::platformName());
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
    EXPECT_EQ(shot.size(), widget->size() * widget->devicePixelRatio());
    // The second player's own pictures, a 16:9 output fitted into the stream's 512 x 512.
    const QSize picture = widget->preview()->picture().size();
    EXPECT_EQ(picture.width() * 9, picture.height() * 16) << picture.width() << "x" << picture.height();
}

} // namespace
} // namespace tessarine::test
