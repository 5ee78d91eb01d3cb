// Dialogs across the two toolkits: QML dialogs opened from widget code through the wrapper,
// and widget dialogs and notifications opened from QML through "uimessages".
#include "qml_test_support.h"

#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/shell/uimessagefactory.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/qmldialogwrapper.h"
#include "common/widgets/textinputdialog.h"
#include "common/widgets/zvdialog.h"
#include "common/widgets/zvlabel.h"

#include <QtCore/QPointer>

#include <functional>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>

namespace tessarine {
namespace {

// A QML dialog file of the test's own, beside nothing but the module it imports.
class QmlDialogFile {
public:
    // The given lines are placed inside a ZvDialog of 320 by 220, a size the centring test counts
    // on. The QFile is closed at the end of the constructor, so the text is on disk before a
    // wrapper can load it.
    explicit QmlDialogFile(const QByteArray& properties) {
        QFile file(dir_.filePath(QStringLiteral("ProbeDialog.qml")));
        // ASSERT macros return from the function they stand in and cannot be used in a
        // constructor, so a failure is only recorded here.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nimport ZvCommon\nimport Vey.Utils\n"
                   "ZvDialog {\n  title: 'Probe'; width: 320; height: 220\n" +
                   properties + "\n}\n");
    }
    QUrl url() const {
        return QUrl::fromLocalFile(dir_.filePath(QStringLiteral("ProbeDialog.qml")));
    }

private:
    // The directory and the file in it are deleted with this object. It must outlive the first
    // show of a wrapper, which is why the tests declare it before the wrapper.
    QTemporaryDir dir_;
};

// accept decides which signal an entry sends, and close: false keeps the dialog open afterwards.
// Entries that leave close out do close the dialog.
const QByteArray kTwoButtons =
    "  buttonModel: [ { text: 'Apply', accept: true, colorGroup: Tessarine.GreenColorGroup },\n"
    "                 { text: 'Keep open', accept: true, close: false },\n"
    "                 { text: 'Cancel', accept: false } ]\n";

// Null both when no dialog has been made yet and when the dialog is not a window, so callers
// assert on the result before using it.
QQuickWindow* windowOf(const QmlDialogWrapper& wrapper) {
    return qobject_cast<QQuickWindow*>(wrapper.activeDialog());
}

// Delegates of a repeater have no Qt parent: the search walks the item tree.
QQuickItem* findItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& wanted) {
    // The search goes depth first and returns the first match in child order. The root itself is
    // not tested, only what lies below it.
    for (QQuickItem* child : root->childItems()) {
        if (wanted(child))
            return child;
        if (QQuickItem* found = findItem(child, wanted))
            return found;
    }
    return nullptr;
}

QQuickItem* buttonOf(QQuickWindow* window, const QString& text) {
    // The class is matched by name, which needs no private Qt header, and the text must match
    // exactly. If there is no such button the failure is recorded and null is returned, so the
    // caller has to cope with null.
    QQuickItem* button = findItem(window->contentItem(), [&](QQuickItem* candidate) {
        return candidate->inherits("QQuickAbstractButton") &&
               candidate->property("text").toString() == text;
    });
    EXPECT_TRUE(button) << text.toStdString();
    return button;
}

void click(QQuickWindow* window, QQuickItem* target) {
    // This returns from click only, not from the test that called it: a missing target is reported
    // as a failure and the test goes on without a click.
    ASSERT_TRUE(target);
    QTest::mouseClick(
        window, Qt::LeftButton, {},
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
}

// The spies count from the moment they are made, so they have to be built before the first show;
// otherwise its created and opened signals would be missed.
struct WrapperSpies {
    explicit WrapperSpies(QmlDialogWrapper& wrapper)
        : accepted(&wrapper, &QmlDialogWrapper::accepted),
          rejected(&wrapper, &QmlDialogWrapper::rejected),
          opened(&wrapper, &QmlDialogWrapper::opened), closed(&wrapper, &QmlDialogWrapper::closed),
          created(&wrapper, &QmlDialogWrapper::dialogCreated) {}
    QSignalSpy accepted, rejected, opened, closed, created;
};

TEST(QmlDialogWrapper, MadeOnceAndShownAgain) {
    QmlDialogFile file(kTwoButtons);
    QmlDialogWrapper wrapper(file.url());
    WrapperSpies spies(wrapper);
    // The wrapper makes its dialog on the first show and not in its constructor. Tests use this to
    // set up the context in between.
    EXPECT_FALSE(wrapper.activeDialog());
    wrapper.show();
    QObject* dialog = wrapper.activeDialog();
    ASSERT_TRUE(windowOf(wrapper));
    EXPECT_TRUE(windowOf(wrapper)->isVisible());
    wrapper.show();
    EXPECT_EQ(wrapper.activeDialog(), dialog);
    // The second show finds the dialog still visible: it makes no new one, so created stays at 1,
    // but it reports opened again, which gives 2.
    EXPECT_EQ(spies.created.count(), 1);
    EXPECT_EQ(spies.opened.count(), 2);
}

// The counts add up over the whole test and are never reset, so each step checks the total:
// accepted ends at 2, rejected at 2 and closed at 4.
TEST(QmlDialogWrapper, ButtonsEscapeAndCloseReportTheirOutcome) {
    QmlDialogFile file(kTwoButtons);
    QmlDialogWrapper wrapper(file.url());
    WrapperSpies spies(wrapper);
    wrapper.show();
    QQuickWindow* window = windowOf(wrapper);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(buttonOf(window, QStringLiteral("Apply")) &&
                buttonOf(window, QStringLiteral("Cancel")));
    // buttonOf finds the buttons by their text; this ties them to the fixed object names that do
    // not change with the wording.
    EXPECT_EQ(buttonOf(window, QStringLiteral("Apply"))->objectName(),
              QStringLiteral("acceptButton"));
    EXPECT_EQ(buttonOf(window, QStringLiteral("Cancel"))->objectName(),
              QStringLiteral("cancelButton"));

    // An entry with close false signals and stays open.
    click(window, buttonOf(window, QStringLiteral("Keep open")));
    EXPECT_EQ(spies.accepted.count(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(spies.closed.count(), 0);

    // Apply has no close: false, so the same accepted signal, now at 2, is followed by the first
    // closed.
    click(window, buttonOf(window, QStringLiteral("Apply")));
    EXPECT_EQ(spies.accepted.count(), 2);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(spies.closed.count(), 1);

    // The wrapper shows the same dialog again, so the window pointer taken at the start stays
    // valid through all the rounds.
    wrapper.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    click(window, buttonOf(window, QStringLiteral("Cancel")));
    EXPECT_EQ(spies.rejected.count(), 1);
    EXPECT_EQ(spies.closed.count(), 2);

    // Escape rejects, then closes.
    wrapper.show();
    // A key goes to the window with the focus, so being exposed is not enough here: the window is
    // activated first, which the mouse clicks do not need.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(spies.rejected.count(), 2);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(spies.closed.count(), 3);

    // The close button closes without accepting or rejecting.
    wrapper.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The close button is found through the QObject tree, whereas the buttons of buttonModel are
    // repeater delegates and need the walk in findItem.
    click(window, window->findChild<QQuickItem*>(QStringLiteral("closeButton")));
    EXPECT_FALSE(window->isVisible());
    // Only closed moves, from 3 to 4, while accepted and rejected keep the 2 each they had before.
    EXPECT_EQ(spies.closed.count(), 4);
    EXPECT_EQ(spies.accepted.count(), 2);
    EXPECT_EQ(spies.rejected.count(), 2);
}

TEST(QmlDialogWrapper, EscapeWithoutRejectOnlyCloses) {
    // With rejectOnEscapePress off, Escape still hides the dialog and reports closed once, but
    // sends no rejected.
    QmlDialogFile file("  rejectOnEscapePress: false\n");
    QmlDialogWrapper wrapper(file.url());
    WrapperSpies spies(wrapper);
    wrapper.show();
    QQuickWindow* window = windowOf(wrapper);
    ASSERT_TRUE(window);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(spies.rejected.count(), 0);
    EXPECT_EQ(spies.closed.count(), 1);
}

TEST(QmlDialogWrapper, ContextPropertiesSetBeforeTheFirstShowReachTheDialog) {
    QmlDialogFile file("  property string shown: greeting\n");
    QmlDialogWrapper wrapper(file.url());
    // The binding of shown looks up greeting when the dialog is made, and that happens in the
    // first show. The value therefore has to be in the context before it.
    wrapper.context()->setContextProperty(QStringLiteral("greeting"), QStringLiteral("hello"));
    wrapper.show();
    ASSERT_TRUE(wrapper.activeDialog());
    EXPECT_EQ(wrapper.activeDialog()->property("shown").toString(), QStringLiteral("hello"));
}

TEST(QmlDialogWrapper, AFileThatDoesNotLoadShowsNothing) {
    QmlDialogFile file("  this is not QML\n");
    QmlDialogWrapper wrapper(file.url());
    WrapperSpies spies(wrapper);
    // The capture must exist before the first show, since the warnings are written while show
    // runs.
    test::QtMessageCapture capture;
    wrapper.show();
    wrapper.show();
    EXPECT_FALSE(wrapper.activeDialog());
    // Each show tries again and warns once more, hence 2. A failed load is neither remembered as a
    // dialog nor reported as opened or created.
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Failed to load dialog!")), 2);
    EXPECT_EQ(spies.opened.count() + spies.created.count(), 0);
}

// The dialog centres on a main window published to its context, and opens where Qt puts it
// (without an error) where none is.
TEST(QmlDialog, CentresOnlyOnAMainWindowOfItsContext) {
    QmlDialogFile file("");
    {
        // This wrapper lives in a block of its own, so its dialog is gone before the main window
        // and the second wrapper are made.
        QmlDialogWrapper wrapper(file.url());
        test::QtMessageCapture capture;
        wrapper.show();
        ASSERT_TRUE(windowOf(wrapper));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windowOf(wrapper)));
        // A QML lookup of an unknown name writes an error with that name in it, so no message may
        // contain mainWindow.
        EXPECT_FALSE(capture.contains(QStringLiteral("mainWindow")))
            << "a reference to a missing main window";
    }
    QMainWindow mainWindow;
    // The main window is never shown; the dialog takes its place from the geometry alone.
    mainWindow.setGeometry(100, 120, 800, 600);
    QmlDialogWrapper wrapper(file.url());
    wrapper.context()->setContextProperty(QStringLiteral("mainWindow"), &mainWindow);
    wrapper.show();
    QQuickWindow* window = windowOf(wrapper);
    ASSERT_TRUE(window);
    // For x the sum is 100 + (800 - 320) / 2 = 340, and for y below it is 120 + (600 - 220) / 2 =
    // 310. The position may arrive after show has returned, so x is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->x() == 100 + (800 - 320) / 2; }))
        << window->x();
    EXPECT_EQ(window->y(), 120 + (600 - 220) / 2);
}

// --- uimessages ------------------------------------------------------------------------

UIMessageFactory* uiMessages() {
    // A context property that is missing or of another type gives null here, so a caller can
    // assert on the result.
    return qobject_cast<UIMessageFactory*>(test::engine()
                                               ->rootContext()
                                               ->contextProperty(QStringLiteral("uimessages"))
                                               .value<QObject*>());
}

TEST(UiMessages, TextInputDialogShownFromTheEventLoop) {
    UIMessageFactory* factory = uiMessages();
    ASSERT_TRUE(factory);
    // A closed dialog is deleted later from the event loop. The QPointer turns null at that
    // moment, which is how these tests see that it has gone.
    QPointer<ZvDialog> dialog =
        factory->openTextInputDialog(QStringLiteral("Create directory"),
                                     QStringLiteral("Directory name:"), QStringLiteral("CREATE"));
    ASSERT_TRUE(dialog);
    // The dialog comes back hidden and is shown only once the event loop runs, which leaves the
    // caller time to connect to its signals.
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Create directory"));
    EXPECT_EQ(dialog->acceptButton()->text(), QStringLiteral("CREATE"));
    bool labelled = false;
    // Several labels may carry the name InputLabel, so it is enough that one of them has the text.
    for (const QLabel* label : dialog->findChildren<QLabel*>(QStringLiteral("InputLabel")))
        labelled = labelled || label->text() == QLatin1String("Directory name:");
    EXPECT_TRUE(labelled);
    EXPECT_TRUE(factory->openDialogs().contains(dialog.data()));
    dialog->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }));
    // The factory's list must not keep a pointer to a deleted dialog.
    EXPECT_TRUE(factory->openDialogs().isEmpty());
}

// The dialogs belong to the main window while there is one, and stand alone otherwise.
TEST(UiMessages, DialogsAreChildrenOfTheMainWindow) {
    UIMessageFactory* factory = uiMessages();
    // No main window exists yet, so this dialog gets no parent and has to survive the block below.
    QPointer<ZvDialog> alone = factory->openErrorDialog(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_FALSE(alone->parentWidget());
    QPointer<ZvDialog> child;
    {
        QMainWindow mainWindow;
        mainWindow.show();
        child = factory->openErrorDialog(QStringLiteral("a"), QStringLiteral("b"));
        // The main window is not passed in: the factory finds it by itself at the time of the
        // call.
        EXPECT_EQ(child->parentWidget(), &mainWindow);
    }
    // A widget deletes its children, so the dialog goes with the main window at the end of the
    // block. No event loop has run since it was opened, so it was never shown.
    EXPECT_TRUE(child.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return alone->isVisible(); }));
    alone->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alone.isNull(); }));
    // The main window took its child along unfinished: the list forgets it all the same.
    EXPECT_TRUE(factory->openDialogs().isEmpty());
}

TEST(UiMessages, ConfirmTextRuleOfTheAcceptButton) {
    UIMessageFactory* factory = uiMessages();
    // The default text is read from a fresh TextInputDialog, so the test does not depend on its
    // wording or language.
    const QString ok = TextInputDialog().acceptButton()->text();
    // An empty text keeps the default. A text that is not empty gives CREATE and not the text
    // itself: Make it also ends up as CREATE.
    const struct {
        const char* confirm;
        bool create;
    } rows[] = {{"", false}, {"CREATE", true}, {"Make it", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.confirm);
        QPointer<ZvDialog> input = factory->openTextInputDialog(
            QStringLiteral("t"), QStringLiteral("d"), QLatin1String(row.confirm));
        QPointer<ZvDialog> confirmation = factory->openConfirmationDialog(
            QStringLiteral("t"), QStringLiteral("d"), QLatin1String(row.confirm));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return input->isVisible() && confirmation->isVisible(); }));
        for (ZvDialog* dialog : {input.data(), confirmation.data()}) {
            EXPECT_EQ(dialog->acceptButton()->text(), row.create ? QStringLiteral("CREATE") : ok);
            dialog->close();
        }
        // Both dialogs must be gone before the next row opens its own pair.
        ASSERT_TRUE(QTest::qWaitFor([&] { return input.isNull() && confirmation.isNull(); }));
    }
}

// QML opens the dialogs and connects its own handler right after the call.
TEST(UiMessages, QmlReceivesTheConfirmedValuesAndTheDialogGoes) {
    // ask connects its handlers after the open calls have returned. Nothing is lost, because the
    // dialogs are not shown until the event loop runs and so cannot be confirmed before.
    auto probe = test::createQml(
        "import QtQuick\n"
        "QtObject {\n"
        "  property var values: []\n"
        "  property bool confirmed: false\n"
        "  property QtObject input: null\n"
        "  property QtObject confirmation: null\n"
        "  function ask() {\n"
        "    input = uimessages.openTextInputDialog('Create directory', 'Directory name:', "
        "'CREATE')\n"
        "    input.confirmed.connect(function(v) { values = v })\n"
        "    confirmation = uimessages.openConfirmationDialog('Remove', 'Remove 3 items?')\n"
        "    confirmation.confirmed.connect(function() { confirmed = true })\n"
        "  }\n"
        "}\n");
    ASSERT_TRUE(probe);
    QMetaObject::invokeMethod(probe.get(), "ask");
    QPointer<ZvDialog> input = qobject_cast<ZvDialog*>(probe->property("input").value<QObject*>());
    QPointer<ZvDialog> confirmation =
        qobject_cast<ZvDialog*>(probe->property("confirmation").value<QObject*>());
    ASSERT_TRUE(input && confirmation);
    ASSERT_TRUE(QTest::qWaitFor([&] { return input->isVisible() && confirmation->isVisible(); }));
    input->findChild<QLineEdit*>()->setText(QStringLiteral("clips"));
    QTest::mouseClick(input->acceptButton(), Qt::LeftButton);
    QTest::mouseClick(confirmation->acceptButton(), Qt::LeftButton);
    // The confirmed signal carries a list with one text for the single input field, so typing
    // clips gives a list of just clips.
    EXPECT_EQ(probe->property("values").toStringList(), QStringList{QStringLiteral("clips")});
    EXPECT_TRUE(probe->property("confirmed").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return input.isNull() && confirmation.isNull(); }));
    EXPECT_TRUE(uiMessages()->openDialogs().isEmpty());
}

TEST(UiMessages, NotificationsFromQml) {
    NotificationManagerImpl* manager = NotificationManagerImpl::instance();
    // The manager is one instance shared by the tests of this program, so the number already there
    // is taken first and only the increase is checked.
    const qsizetype before = manager->notifications().size();
    auto probe = test::createQml(
        "import QtQuick\n"
        "QtObject {\n"
        "  property QtObject error: null\n"
        "  Component.onCompleted: {\n"
        "    uimessages.createErrorNotification('Operation failed', 'The disk is full.')\n"
        "    uimessages.createInfoNotification('Copied', '3 files')\n"
        "    error = uimessages.openErrorDialog('Import', 'Not a show file')\n"
        "  }\n"
        "}\n");
    // Component.onCompleted has run by the time createQml returns, so the three calls to
    // uimessages are already done.
    ASSERT_TRUE(probe);
    const auto notifications = manager->notifications();
    // Three calls add only two notifications: openErrorDialog opens a dialog and leaves the
    // manager's list alone.
    ASSERT_EQ(notifications.size(), before + 2);
    bool foundError = false, info = false;
    // The whole list is searched, so the test does not depend on where new notifications are put.
    for (const auto& notification : notifications) {
        foundError =
            foundError || (notification->type() == Notification::MessageType::ErrorMessage &&
                           notification->title() == QLatin1String("Operation failed") &&
                           notification->details() == QLatin1String("The disk is full."));
        info = info || (notification->type() == Notification::MessageType::InfoMessage &&
                        notification->title() == QLatin1String("Copied"));
    }
    EXPECT_TRUE(foundError);
    EXPECT_TRUE(info);
    QPointer<ZvDialog> error = qobject_cast<ZvDialog*>(probe->property("error").value<QObject*>());
    ASSERT_TRUE(error);
    ASSERT_TRUE(QTest::qWaitFor([&] { return error->isVisible(); }));
    QTest::mouseClick(error->acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return error.isNull(); }));
    EXPECT_TRUE(uiMessages()->openDialogs().isEmpty());
}

// A cue group or cue that has gone by the time QML asks: nothing is opened and the log says
// why; the dialog maker only ever sees a cue that exists.
TEST(UiMessages, CueActionDialogChecksItsLookups) {
    UIMessageFactory* factory = uiMessages();
    QObject group;
    QObject cue;
    int made = 0;
    // These functions know exactly one cue, number 5 of group 2, and give null for anything else.
    // They hold references to the locals of this test, so they must not stay installed after it.
    UIMessageFactory::CueEditing editing;
    editing.findCueGroup = [&](qsizetype index) {
        return index == 2 ? &group : nullptr;
    };
    editing.findCue = [&](QObject* inGroup, qsizetype index) {
        return inGroup == &group && index == 5 ? &cue : nullptr;
    };
    editing.createDialog = [&](QObject* target, QWidget* parent) -> ZvDialog* {
        EXPECT_EQ(target, &cue);
        ++made;
        return new ZvDialog(parent);
    };
    {
        // The program installs its cue editing with the QML manager; without it nothing opens.
        UIMessageFactory::setCueEditing({});
        test::QtMessageCapture capture;
        EXPECT_FALSE(factory->openEditCueActionDialog(2, 5));
        EXPECT_TRUE(capture.contains(QStringLiteral("no timecode cue groups")));
    }
    UIMessageFactory::setCueEditing(editing);
    // Each row fails at another step: group 7 is not found at all, while group 2 is found but has
    // no cue 9.
    const struct {
        qsizetype group, cue;
        const char* reason;
    } rows[] = {{7, 5, "no cue group"}, {2, 9, "no cue 9"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reason);
        test::QtMessageCapture capture;
        EXPECT_FALSE(factory->openEditCueActionDialog(row.group, row.cue));
        // Exactly one warning is expected, so a failed group lookup must stop there and not go on
        // to complain about the cue as well.
        EXPECT_EQ(capture.count(QtWarningMsg, QLatin1String(row.reason)), 1);
    }
    // Neither row reached createDialog, which has no check of its own for a null cue beyond the
    // comparison with the one that exists.
    EXPECT_EQ(made, 0);
    QPointer<ZvDialog> dialog = factory->openEditCueActionDialog(2, 5);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
    dialog->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }));
    // The setting is static and would outlive group, cue and made, which the installed functions
    // refer to.
    UIMessageFactory::setCueEditing({});
}

} // namespace
} // namespace tessarine
