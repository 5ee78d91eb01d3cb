// The configuration dialog: the local preferences it reads and writes (the text size restyles
// the open widgets and leaves the main window its size), and, against the loopback server, its
// "Server" and "Timecode" pages, which can be chosen only while connected and whose choices
// reach the server's show configuration and follow its changes.
#include "shell_fixture.h"

#include "common/config/configuration.h"
#include "common/config/configurationdialog.h"
#include "common/config/serverconfigurationmodel.h"
#include "common/models/objecttreemodel.h"
#include "common/session/sceneobjectprovider.h"
#include "common/widgets/navbutton.h"
#include "common/widgets/navigationbar.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/stackedtabwidget.h"
#include "common/widgets/switchbutton.h"
#include "common/widgets/switchselect.h"
#include "common/widgets/textsize.h"
#include "common/widgets/timecodeviewmode.h"
#include "common/widgets/zvdropdownmenu.h"
#include "common/widgets/zvlabel.h"
#include "support/patience.h"

#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QVBoxLayout>

namespace tessarine::test {
namespace {

// Each test goes through the one session's configuration, so a value written by one dialog or test
// is still there for the next until it is reset.
Configuration* configuration() { return Session::instance()->configuration(); }

// The select of the page whose segments carry these texts.
SwitchSelect* selectWith(const QWidget& dialog, const QString& firstText) {
    // A select without segments is passed over before first() is called, which an empty list does
    // not allow. Only the first segment's text is compared, so "Small" finds the select that also
    // offers "Medium".
    for (SwitchSelect* select : dialog.findChildren<SwitchSelect*>())
        if (!select->buttons().isEmpty() && select->buttons().first()->text() == firstText)
            return select;
    // ADD_FAILURE marks the test as failed but lets it run on, and unlike FAIL it can stand in a
    // function that returns a value. The null goes to the caller.
    ADD_FAILURE() << "no select starting with " << firstText.toStdString();
    return nullptr;
}

// The text must match exactly and is looked for only in the select passed in, so two selects may
// carry the same text without being mixed up.
PushButton* segment(SwitchSelect* select, const QString& text) {
    for (PushButton* button : select->buttons())
        if (button->text() == text)
            return button;
    ADD_FAILURE() << "no segment " << text.toStdString();
    return nullptr;
}

// The tests use the position in this list as the page number: a click on entry 2 is expected to
// bring page 2 of the StackedTabWidget to the front.
QList<NavButton*> tabsOf(const ConfigurationDialog& dialog) {
    return dialog.findChild<NavigationBar*>()->findChildren<NavButton*>();
}

void resetLocalOptions() {
    // These are the options that this file's tests write, by a click or directly. A test that
    // writes another local option has to add it here, or its value leaks into the tests after it.
    for (ConfigurationOption option :
         {TEXT_SIZE, DRAGGER_ROUND_TO_STEP_SIZE, TIMECODE_DISPLAY_MODE})
        configuration()->resetValue(option);
}

// Puts the local options back around the server fixture's own steps. The tests without a server
// use plain TEST instead, so they have no need of the network namespace, but must call
// resetLocalOptions themselves.
class ConfigurationDialogTest : public ShellServerTest {
protected:
    void SetUp() override {
        ShellServerTest::SetUp();
        resetLocalOptions();
    }
    void TearDown() override {
        // The options go back first, while the session may still be connected; the base class then
        // disconnects and ends the server.
        resetLocalOptions();
        ShellServerTest::TearDown();
    }
};

TEST(ConfigurationDialog, LocalPageReadsTheDefaultsAndWritesWhatTheOperatorChooses) {
    // The reset has to come before the dialog is constructed, because the checks below read what
    // the dialog took from the configuration as it was made.
    resetLocalOptions();
    ConfigurationDialog dialog;
    SwitchSelect* textSize = selectWith(dialog, "Small");
    SwitchSelect* timeDisplay = selectWith(dialog, "Time");
    // selectWith has already reported a missing select; this stops the test before the null is
    // used.
    ASSERT_TRUE(textSize && timeDisplay);
    EXPECT_EQ(textSize->value().toInt(), int(Medium));
    EXPECT_EQ(timeDisplay->value().toInt(), int(ClockTime));
    // The one switch of the local page.
    auto* rounding = textSize->parentWidget()->findChild<SwitchButton*>();
    ASSERT_TRUE(rounding);
    EXPECT_TRUE(rounding->isChecked());
    EXPECT_EQ(dialog.findChild<StackedTabWidget*>()->currentIndex(), 0);
    EXPECT_TRUE(dialog.acceptButton()->isHidden());
    EXPECT_TRUE(dialog.cancelButton()->isHidden());

    dialog.show();
    // Made after the dialog, so that the count covers only the clicks below and nothing the
    // construction may have written.
    QSignalSpy changes(configuration(), &Configuration::optionChanged);
    segment(timeDisplay, "DF")->click();
    EXPECT_EQ(configuration()->value(TIMECODE_DISPLAY_MODE).toInt(), int(SmpteDropFrame));
    segment(timeDisplay, "DF")->click();
    // Read before the rounding switch is clicked, since that writes an option of its own and would
    // raise the count to 2.
    EXPECT_EQ(changes.count(), 1) << "the chosen item again writes nothing";
    QTest::mouseClick(rounding, Qt::LeftButton);
    EXPECT_FALSE(configuration()->value(DRAGGER_ROUND_TO_STEP_SIZE).toBool());
    dialog.hide();
    // A plain TEST has no TearDown, so the defaults are restored in the body.
    resetLocalOptions();
}

TEST(ConfigurationDialog, StoredChoicesOutsideTheOfferedOnesLeaveTheFirstItem) {
    // Both values are stored before the dialog exists and neither is among its segments. For the
    // text size the expected Small differs from the default Medium, so the check tells the first
    // item from a return to the default; for the time display, ClockTime is both.
    configuration()->setValue(TEXT_SIZE, QVariant::fromValue(Huge));
    configuration()->setValue(TIMECODE_DISPLAY_MODE, int(FrameNumber));
    ConfigurationDialog dialog;
    EXPECT_EQ(selectWith(dialog, "Small")->value().toInt(), int(Small));
    EXPECT_EQ(selectWith(dialog, "Time")->value().toInt(), int(ClockTime));
    resetLocalOptions();
}

// The window is handled from a 300 ms single shot started by the text size choice; a longer
// one started after it runs after it.
void waitUntilHandled(QObject& context) {
    bool fitted = false;
    // The dialog passed as context cancels the shot if it is destroyed first. The shot waits 400
    // ms against the 300 ms of the dialog's own, so once it has run the window has been handled
    // and its size can be judged.
    QTimer::singleShot(400, &context, [&] { fitted = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fitted; }, tessarine::testing::patienceMs(10000)));
}

// A new text size restyles the open widgets at once; the main window keeps the size it was
// given, whether its contents now need less room or more than it has (fitting it to its size
// hint shrank a 1800 x 1000 window to 1400 x 720).
TEST(ConfigurationDialog, TextSizeRestylesAndKeepsTheMainWindowsSize) {
    struct Case {
        const char* name;
        QSize given;
        QSize contentsMinimum;
    };
    // In the first case 1400 x 900 leaves room to spare, which must not shrink the window. In the
    // second the contents ask for 700 x 500 inside 400 x 300, which must not make it grow.
    for (const Case& c : {Case{"contents fit", QSize(1400, 900), QSize(0, 0)},
                          Case{"contents need more room", QSize(400, 300), QSize(700, 500)}}) {
        SCOPED_TRACE(c.name);
        // Each case has to begin at Medium: the label is expected to read "medium" first, and the
        // click on "Small" must be a real change to be counted.
        resetLocalOptions();
        QMainWindow window;
        // A minimum of its own, as the program's window has, so that the layout does not
        // enforce the contents' minimum by itself.
        window.setMinimumSize(100, 100);
        window.setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget;
        content->setMinimumSize(c.contentsMinimum);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* label = new ZvLabel(QStringLiteral("Content"));
        layout->addWidget(label);
        // The window takes ownership of the content, and with it the layout and the label, so none
        // of them is deleted here.
        window.setCentralWidget(content);
        window.resize(c.given);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Makes sure the platform granted the size asked for; otherwise the later comparison with
        // c.given would say nothing about the text size.
        ASSERT_EQ(window.size(), c.given);
        // The window is the dialog's parent, and a parent deletes its children. As the dialog is
        // on the stack it must be declared after the window, so that it is destroyed first.
        ConfigurationDialog dialog(&window);
        dialog.show();
        EXPECT_EQ(label->property("fontsize").toString(), QStringLiteral("medium"));

        // Both ways: smaller text, then the medium text again.
        for (const char* size : {"Small", "Medium"}) {
            SCOPED_TRACE(size);
            // Taken anew in each round, because the dialog is expected to change its size both on
            // the way to Small and on the way back to Medium.
            const QSize dialogBefore = dialog.size();
            QSignalSpy changes(configuration(), &Configuration::optionChanged);
            // "Small" finds the select by its first segment in both rounds; `size` then picks the
            // segment to click.
            segment(selectWith(dialog, "Small"), size)->click();
            // Checked without waiting, so the change must be signalled during the click itself.
            // The assertion also guards the at(0) below.
            ASSERT_EQ(changes.count(), 1);
            EXPECT_EQ(changes.at(0).at(0).value<ConfigurationOption>(), TEXT_SIZE);
            // The label is outside the dialog, so its property shows that the restyling reaches
            // the main window's widgets. The property holds the segment's text in lower case:
            // "Small" gives "small".
            EXPECT_EQ(label->property("fontsize").toString(), QString::fromLatin1(size).toLower());
            // A fatal assertion in a helper returns only from that helper; the wrapper ends this
            // test as well, before sizes are compared too early.
            ASSERT_NO_FATAL_FAILURE(waitUntilHandled(dialog));
            EXPECT_EQ(window.size(), c.given);
            EXPECT_NE(dialog.size(), dialogBefore) << "the dialog fits its contents";
        }
        EXPECT_EQ(fontSizeFromVariant(configuration()->value(TEXT_SIZE)), Medium);
        dialog.hide();
    }
    resetLocalOptions();
}

TEST_F(ConfigurationDialogTest, ServerPagesCanBeChosenOnlyWhileConnected) {
    ConfigurationDialog dialog;
    dialog.show();
    const QList<NavButton*> tabs = tabsOf(dialog);
    ASSERT_EQ(tabs.size(), 3);
    auto* pages = dialog.findChild<StackedTabWidget*>();
    SwitchSelect* playState = selectWith(dialog, "Play");
    // Reads the buttons again at each call, so the same lambda serves before, during and after the
    // connection.
    const auto enabledTabs = [&] {
        return std::vector<bool>{tabs[0]->isEnabled(), tabs[1]->isEnabled(), tabs[2]->isEnabled()};
    };
    EXPECT_EQ(enabledTabs(), (std::vector<bool>{true, false, false}));
    // A click on a disabled tab must leave the first page in front.
    QTest::mouseClick(tabs[2], Qt::LeftButton);
    EXPECT_EQ(pages->currentIndex(), 0);

    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(connectServer());
    EXPECT_EQ(enabledTabs(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(playState->isEnabled());
    QTest::mouseClick(tabs[2], Qt::LeftButton);
    EXPECT_EQ(pages->currentIndex(), 2);

    ASSERT_NO_FATAL_FAILURE(disconnectServer());
    EXPECT_EQ(enabledTabs(), (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(playState->isEnabled());
    dialog.hide();
}

TEST_F(ConfigurationDialogTest, ChoicesReachTheServerAndItsChangesComeBack) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    // The model is tied to the show configuration object before the connection is made, so it has
    // to fill as the server's scene comes in.
    ObjectTreeModel* tree = session()->objectTreeModel();
    SceneObjectProvider objects(session()->getScene(), tree, nullptr, nullptr);
    auto model = std::make_shared<ServerConfigurationModel>();
    model->setShowConfiguration(objects.showConfiguration());
    ASSERT_NO_FATAL_FAILURE(connectServer());
    // This cell reads "play" once the server's values have arrived. Waiting here lets the dialog
    // below start from a filled model.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model->data(model->index(0, 2)).toString() == "play"; },
                        tessarine::testing::patienceMs(20000)))
        << "the server's show configuration did not come";

    ConfigurationDialog dialog;
    dialog.setModel(model);
    dialog.show();
    SwitchSelect* playState = selectWith(dialog, "Play");
    SwitchSelect* source = selectWith(dialog, "External source");
    SwitchSelect* format = selectWith(dialog, "Realtime");
    auto* timecode = dialog.findChild<SwitchButton*>(QStringLiteral("enableTimecodeSwitch"));
    ASSERT_TRUE(playState && source && format && timecode);
    // As the server has them.
    EXPECT_EQ(playState->value().toString(), QStringLiteral("play"));
    // value() gives the server's own word, not the segment's text: here "internal0", and "analog0"
    // once "External source" is chosen.
    EXPECT_EQ(source->value().toString(), QStringLiteral("internal0"));
    EXPECT_EQ(format->value().toString(), QStringLiteral("29.97 DF"));
    auto* shows = dialog.findChild<ZvDropdownMenu*>();
    ASSERT_TRUE(shows);
    EXPECT_TRUE(shows->isHidden());
    ASSERT_EQ(shows->count(), 2);
    EXPECT_EQ(shows->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(shows->itemText(1), QStringLiteral("Default"));
    EXPECT_EQ(shows->itemData(1).toString(), QStringLiteral("default"));

    // A second client of the same server. What it reads has passed through the server, so it
    // proves more than the dialog's own widgets could.
    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));
    auto serverValue = [&](const std::string& name) {
        // sync() comes before the lock is taken, and the lock is then held while the property is
        // read and turned into a string.
        peer.sync();
        std::lock_guard lock(*peer.scene().getMutex());
        Variant value;
        peer.scene().getProperty("/device/showConfiguration/properties/" + name, value);
        return value.asString();
    };
    // The starting state is read rather than assumed; after the one click the server must hold the
    // opposite, such as "false" if it was "true".
    const bool timecodeWasOn = serverValue("timecodeEnabled") == "true";
    EXPECT_EQ(timecode->isChecked(), timecodeWasOn);

    segment(playState, "Pause")->click();
    // The mouse click on the timecode switch needs its page in front, so the tab is chosen first.
    // The segments are pressed through click(), which does not depend on the page shown.
    QTest::mouseClick(tabsOf(dialog)[2], Qt::LeftButton);
    QTest::mouseClick(timecode, Qt::LeftButton);
    segment(source, "External source")->click();
    segment(format, "25")->click();

    // The format is the last of the four choices, so the test waits for it alone and then expects
    // the earlier three to have reached the server already.
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverValue("timecodeFormat") == "25"; },
                                tessarine::testing::patienceMs(20000)));
    EXPECT_EQ(serverValue("autoStartPlayState"), "pause");
    EXPECT_EQ(serverValue("timecodeEnabled"), timecodeWasOn ? "false" : "true");
    EXPECT_EQ(serverValue("timecodeSource"), "analog0");

    // The hidden list of auto-start shows follows the server's choice among its entries.
    for (const char* show : {"default", "-"}) {
        // Sent by the peer, not chosen in the dialog: "-" must select the entry "None" and
        // "default" the entry "Default".
        ASSERT_TRUE(peer.send(std::string(R"([{"op":"replace","path":"/device/showConfiguration/properties/autoStartShow","value":")") +
                              show + R"("}])"));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return shows->currentData().toString() == QLatin1String(show); },
                            tessarine::testing::patienceMs(20000)))
            << show;
        EXPECT_EQ(shows->currentText(), QLatin1String(show) == QLatin1String("-") ? "None" : "Default");
    }

    // Another client changes the server: the dialog follows.
    ASSERT_TRUE(peer.send(
        R"([{"op":"replace","path":"/device/showConfiguration/properties/timecodeFormat","value":"30"},)"
        R"({"op":"replace","path":"/device/showConfiguration/properties/autoStartPlayState","value":"stop"}])"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return format->value().toString() == "30"; },
                                tessarine::testing::patienceMs(20000)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return playState->value().toString() == "stop"; },
                                tessarine::testing::patienceMs(20000)));
    // Both selects have moved by now. If following the peer had counted as a choice by the
    // operator, an older value could have gone back to the server.
    EXPECT_EQ(serverValue("autoStartPlayState"), "stop") << "the dialog wrote nothing back";
    EXPECT_EQ(serverValue("timecodeFormat"), "30");
    dialog.hide();
}

} // namespace
} // namespace tessarine::test
