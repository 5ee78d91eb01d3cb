// The strips above and under a feed panel: what each feed's header holds, the media address
// texts, the duration or "Infinite", and the footer's buttons, size and volume popup.
#include "player_widgets_fixture.h"

#include "common/player/endactionwidget.h"
#include "common/player/feedwidgetfooter.h"
#include "common/player/feedwidgetheader.h"
#include "common/player/timecodedisplay.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/fixedpushbuttons.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/volumecontrolpopup.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>

namespace tessarine::test {
namespace {

using FeedStripsTest = PlayerWidgetTest;

QString labelText(const QWidget& parent, const char* name) {
    const auto* label = parent.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Both duration labels of the program header have their texts from the start, and only their
// visibility tells which one applies. That is why the texts and the visibility are checked apart.
TEST_F(FeedStripsTest, AProgramHeaderShowsDurationAndMuteAndAPreviewHeaderDoesNot) {
    FeedWidgetHeader program(PlaybackViewMode::Program);
    program.resize(600, 40);
    program.show();
    EXPECT_EQ(labelText(program, "modeName"), QStringLiteral("Program"));
    EXPECT_EQ(labelText(program, "duration"), QStringLiteral("Duration"));
    EXPECT_EQ(labelText(program, "infiniteDuration"), QStringLiteral("Infinite"));
    ASSERT_NE(program.muteButton(), nullptr);
    EXPECT_EQ(program.muteButton()->objectName(), QStringLiteral("mute"));
    EXPECT_TRUE(program.muteButton()->isCheckable());
    EXPECT_TRUE(program.muteButton()->isVisible());
    EXPECT_NE(program.findChild<QWidget*>(QStringLiteral("program-FeedWidget-Header-MediaName")),
              nullptr);
    EXPECT_NE(
        program.findChild<QWidget*>(QStringLiteral("program-FeedWidget-Header-MediaLocation")),
        nullptr);
    EXPECT_TRUE(program.duration()->isVisible());
    EXPECT_FALSE(program.findChild<QLabel*>(QStringLiteral("infiniteDuration"))->isVisible());

    FeedWidgetHeader preview(PlaybackViewMode::Preview);
    preview.show();
    EXPECT_EQ(labelText(preview, "modeName"), QStringLiteral("Preview"));
    EXPECT_EQ(labelText(preview, "duration"), QStringLiteral("<none>"));
    EXPECT_EQ(preview.muteButton(), nullptr);
    // The accessor could return null while a button still sat in the header, so the children are
    // searched as well.
    EXPECT_EQ(preview.findChild<MuteButton*>(), nullptr);
    EXPECT_NE(preview.findChild<QWidget*>(QStringLiteral("preview-FeedWidget-Header-MediaName")),
              nullptr);
    // The preview's duration display is never shown.
    ASSERT_NE(preview.duration(), nullptr);
    EXPECT_FALSE(preview.duration()->isVisible());
    // The preview header has a duration display, so callers may use duration() in both modes, but
    // the display is not among the header's children and showing the header does not show it.
    EXPECT_FALSE(preview.isAncestorOf(preview.duration()));
}

TEST_F(FeedStripsTest, TheMediaAddressShowsSlotsAndEntriesAndEmptiesForAnythingElse) {
    struct Case {
        const char* address;
        const char* label;
    };
    // A slot shows as collection and slot, "2-14:", and an entry as its number with at least one
    // decimal, so 3 becomes "3.0:" while 3.25 stays as it is. Singular and plural path words are
    // both taken. A zero for the collection, the slot or the playlist empties the label, and so
    // does a path that stops early or goes on after the slot.
    const Case cases[] = {
        {"core://collections/2/slots/14", "2-14:"},
        {"core://collection/1/slots/1", "1-1:"},
        {"core://collections/2/slots/0", ""},
        {"core://collections/0/slots/3", ""},
        {"core://playlists/1/entries/3", "3.0:"},
        {"core://playlist/7/entries/3.25", "3.25:"},
        {"core://playlists/0/entries/3", ""},
        {"core://playlists/1", ""},
        {"file:///media/clip.mov", ""},
        {"", ""},
        {"core://collections/2/slots/14/extra", ""},
    };
    FeedWidgetHeader header(PlaybackViewMode::Program);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Each from a filled label, so that an address that shows nothing empties it.
        header.setMediaAddress(QStringLiteral("core://collections/9/slots/9"));
        // Makes sure the label was filled again; without this, an empty text below could be left
        // over from the case before.
        ASSERT_EQ(header.mediaAddressLabel()->text(), QStringLiteral("9-9:"));
        header.setMediaAddress(QString::fromLatin1(c.address));
        EXPECT_EQ(header.mediaAddressLabel()->text().toStdString(), c.label);
    }
    header.setMediaName(QStringLiteral("Countdown"));
    EXPECT_EQ(header.mediaNameLabel()->fullText(), QStringLiteral("Countdown"));
}

// The two widgets take turns: exactly one of the display and the "Infinite" label is visible in a
// program header after each change.
TEST_F(FeedStripsTest, AnInfiniteDurationSwapsTheDisplayForInfiniteOnce) {
    FeedWidgetHeader header(PlaybackViewMode::Program);
    header.show();
    QSignalSpy changed(&header, &FeedWidgetHeader::hasInfiniteDurationChanged);
    auto* infinite = header.findChild<QLabel*>(QStringLiteral("infiniteDuration"));
    header.setHasInfiniteDuration(true);
    // The same value again is no change, so the count stays at one.
    header.setHasInfiniteDuration(true);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(infinite->isVisible());
    EXPECT_FALSE(header.duration()->isVisible());
    // The second change goes through the property by name, and has to act and signal just as the
    // setter does.
    header.setProperty("hasInfiniteDuration", false);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_FALSE(infinite->isVisible());
    EXPECT_TRUE(header.duration()->isVisible());

    // A preview header does not show its duration, but it still keeps the flag and signals its
    // change.
    FeedWidgetHeader preview(PlaybackViewMode::Preview);
    QSignalSpy previewChanged(&preview, &FeedWidgetHeader::hasInfiniteDurationChanged);
    preview.setHasInfiniteDuration(true);
    EXPECT_EQ(previewChanged.size(), 1);
    EXPECT_TRUE(preview.hasInfiniteDuration());
}

TEST_F(FeedStripsTest, TheOptionalHeaderButtonsAreMadeOnlyWhenAsked) {
    FeedWidgetHeader header(PlaybackViewMode::Preview);
    // The lock button does not exist before initLockButton(), so a header that never asks for it
    // has none to find, hidden or not.
    EXPECT_EQ(header.findChild<QWidget*>(QStringLiteral("lock")), nullptr);
    header.initLockButton();
    header.initSyncButton();
    header.initKeyboardButton();
    auto* lock = header.findChild<QAbstractButton*>(QStringLiteral("lock"));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(header.findChild<QAbstractButton*>(QStringLiteral("sync"))->text(),
              QStringLiteral("Sync"));
    EXPECT_TRUE(header.findChild<QAbstractButton*>(QStringLiteral("keyboard"))->isCheckable());
    QSignalSpy locked(&header, &FeedWidgetHeader::locked);
    // toggle() changes the checked state without a mouse, and the header's locked signal carries
    // the new state as its first argument, here true.
    lock->toggle();
    ASSERT_EQ(locked.size(), 1);
    EXPECT_TRUE(locked.at(0).at(0).toBool());
}

// Both feeds go through the same checks, and the mode changes only the object names and the width.
TEST_F(FeedStripsTest, TheFooterHoldsVolumeAndEndActionsAndCountsItsButtonsInItsSize) {
    for (PlaybackViewMode mode : {PlaybackViewMode::Program, PlaybackViewMode::Preview}) {
        const bool program = mode == PlaybackViewMode::Program;
        SCOPED_TRACE(program ? "program" : "preview");
        FeedWidgetFooter footer(mode);
        const QString name = program ? QStringLiteral("program-FeedWidget-Footer")
                                     : QStringLiteral("preview-FeedWidget-Footer");
        // Names the children too: the volume button, the end action widget and its buttons are
        // found below by this base name with a suffix, so this has to come before the searches.
        footer.setObjectNames(name);
        footer.show();
        auto* volume = footer.findChild<PushButton*>(name + QLatin1String("-Volume"));
        ASSERT_NE(volume, nullptr);
        EXPECT_TRUE(volume->isVisible());
        EXPECT_EQ(footer.endAction()->objectName(), name + QLatin1String("-EndAction"));
        for (const char* suffix :
             {"-next-button", "-pause-button", "-stop-button", "-repeat-button"})
            EXPECT_NE(footer.findChild<QAbstractButton*>(name + QLatin1String("-EndAction") +
                                                         QLatin1String(suffix)),
                      nullptr)
                << suffix;
        // The label is looked for by its text among all of the footer's labels, wherever it sits
        // in the layout.
        bool endActionLabel = false;
        for (const QLabel* label : footer.findChildren<QLabel*>())
            endActionLabel = endActionLabel || label->text() == QStringLiteral("Media end action:");
        EXPECT_TRUE(endActionLabel);
        // Only the volume button is placed: the fade and insert buttons are nowhere.
        EXPECT_EQ(footer.findChildren<PushButton*>(Qt::FindDirectChildrenOnly).size(), 1);
        // Fade and volume at 32 each, the end action buttons, 80 more, and the four insert
        // buttons of 32 each on the preview feed alone.
        const int expected = 32 + 32 + footer.endAction()->width() + 80 + (program ? 0 : 4 * 32);
        // The size hint makes room for the fade and insert buttons although they are not placed.
        // With an end action widget of 200 px, the program footer asks for 32 + 32 + 200 + 80 =
        // 344 and the preview footer for 128 more, 472.
        EXPECT_EQ(footer.sizeHint().width(), expected);
    }
}

TEST_F(FeedStripsTest, TheVolumeButtonOpensTheSamePopupBesideItEachTime) {
    FeedWidgetFooter footer(PlaybackViewMode::Program);
    footer.setObjectNames(QStringLiteral("program-FeedWidget-Footer"));
    footer.resize(600, 60);
    footer.show();
    // The positions compared below are in screen coordinates, so the window has to be on the
    // screen before the button's corner is mapped.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&footer));
    auto* volume =
        footer.findChild<PushButton*>(QStringLiteral("program-FeedWidget-Footer-Volume"));
    ASSERT_NE(volume, nullptr);
    // The popup exists before the first click, and this one pointer is used in both rounds: each
    // click has to show this very popup, and the count at the end finds no second one.
    VolumeControlPopup* popup = footer.volumeControlPopup();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(volume, Qt::LeftButton);
        EXPECT_TRUE(popup->isVisible());
        // The popup is placed from the button's lower right corner: its left edge lies 8 px inside
        // the button's right edge and its bottom 32 px below the button's. With the corner at
        // (100, 500), a popup 200 px high stands at x 92 and y 332, ending at 532. The height is
        // part of the sum, so a taller popup grows upwards.
        const QPoint rightBottom = volume->mapToGlobal(QPoint(volume->width(), volume->height()));
        EXPECT_EQ(popup->pos().x(), rightBottom.x() - 8);
        EXPECT_EQ(popup->pos().y() + popup->height(), rightBottom.y() + 32);
        // Hidden again so that the next round's visibility check shows what that round's click
        // did.
        popup->hide();
    }
    EXPECT_EQ(footer.findChildren<VolumeControlPopup*>().size(), 1);
}

} // namespace
} // namespace tessarine::test
