// The dialogs: the base card (names, shadow, fixed or free size, text size signal, centring on
// the main window, dragging by the title, even buttons), the confirmation, error, reconnect and
// about dialogs, and the text input dialog; answered by mouse, Escape and Return, with the
// result codes their owners rely on.
#include "widget_test_support.h"

#include "framework/modal_driver.h"

#include "common/widgets/aboutdialog.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/errordialog.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/reconnectdialog.h"
#include "common/widgets/stringedit.h"
#include "common/widgets/textinputdialog.h"
#include "common/widgets/zvdialog.h"
#include "common/widgets/zvlabel.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>

namespace tessarine {
namespace {

using test::TextSizeScope;

// A main window for dialogs to belong to and centre on.
struct MainWindowScope {
    // Declare this before the dialog that has it as parent: locals are destroyed in reverse order,
    // so the dialog goes first. The other way round, the window would delete a child that lives on
    // the stack.
    QMainWindow window;
    MainWindowScope() {
        window.setGeometry(100, 80, 1000, 700);
        window.show();
    }
};

// The answer has to be registered before exec(), which blocks until the dialog is finished. The
// answer must therefore end the dialog itself, by a click, a key or reject(), and the result code
// comes back from exec().
int runAnswered(QDialog& dialog, std::function<void(QDialog*)> answer) {
    test::answerNextModal<QDialog>(std::move(answer));
    return dialog.exec();
}

// ---- Base dialog --------------------------------------------------------------------------------

TEST(ZvDialog, CarriesTheNamesAndCardTheStyleSheetAndLocatorsUse) {
    ZvDialog dialog;
    EXPECT_EQ(dialog.acceptButton()->objectName(), QStringLiteral("acceptButton"));
    EXPECT_EQ(dialog.cancelButton()->objectName(), QStringLiteral("cancelButton"));
    EXPECT_EQ(dialog.titleLabel()->objectName(), QStringLiteral("titleLabel"));
    // Looking the button up by name must lead to the same object as the accessor, so style sheets
    // and outside lookups reach the button the code works with.
    EXPECT_EQ(dialog.findChild<PushButton*>(QStringLiteral("acceptButton")), dialog.acceptButton());
    EXPECT_EQ(dialog.acceptButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("CANCEL"));
    EXPECT_EQ(dialog.acceptButton()->property("class").toString(), QStringLiteral("green"));
    EXPECT_EQ(dialog.cancelButton()->property("class").toString(), QStringLiteral("cancel"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(dialog.isModal());

    auto* card = dialog.findChild<QFrame*>(QStringLiteral("topFrame"));
    ASSERT_TRUE(card);
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(card->graphicsEffect());
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->blurRadius(), 25);
    // The first byte is the opacity: 0x4D is 77 of 255, about 30 percent black.
    EXPECT_EQ(shadow->color(), QColor::fromRgba(0x4D000000));
    EXPECT_EQ(shadow->offset(), QPointF(0, 20));
    // The margins hold the shadow, which would be cut off at the window's edge otherwise. It
    // reaches 25 to each side, within 32, and 20 + 25 = 45 downwards, within 48.
    EXPECT_EQ(dialog.layout()->contentsMargins(), QMargins(32, 32, 32, 48));
    // The accept button is the rightmost of the row.
    QHBoxLayout* row = dialog.buttonRow();
    // Positions are counted from the end of the row, so items in front of the two buttons do not
    // matter.
    EXPECT_EQ(row->indexOf(dialog.acceptButton()), row->count() - 1);
    EXPECT_EQ(row->indexOf(dialog.cancelButton()), row->count() - 2);

    // Naming the dialog renames its buttons too, with the dialog's name as prefix. The plain names
    // checked above no longer find them afterwards.
    dialog.setObjectNames(QStringLiteral("saveShowDialog"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("saveShowDialog"));
    EXPECT_EQ(dialog.cancelButton()->objectName(), QStringLiteral("saveShowDialog-cancel-button"));
    EXPECT_EQ(dialog.acceptButton()->objectName(), QStringLiteral("saveShowDialog-accept-button"));
}

TEST(ZvDialog, FixedSizeUntilResizingIsAllowed) {
    // The first argument switches resizing off. The layout then holds the window at its size hint,
    // which is why the minimum and maximum sizes are equal.
    ZvDialog dialog(false, nullptr);
    QSignalSpy changes(&dialog, &ZvDialog::allowResizingChanged);
    dialog.setTitle(QStringLiteral("Fixed"));
    dialog.show();
    EXPECT_EQ(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_EQ(dialog.size(), dialog.sizeHint());
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    // Setting the value it already has must not emit the signal; only the real change below
    // counts.
    dialog.setAllowResizing(false);
    EXPECT_EQ(changes.count(), 0);
    dialog.setAllowResizing(true);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(dialog.layout()->sizeConstraint(), QLayout::SetDefaultConstraint);
    const QSize before = dialog.size();
    dialog.resize(before + QSize(100, 50));
    EXPECT_EQ(dialog.size(), before + QSize(100, 50));
    // Without arguments a dialog is resizable, unlike the one built above.
    EXPECT_TRUE(ZvDialog().allowResizing());
}

TEST(ZvDialog, ReportsTheTextSizeOnceAfterConstructionAndThenOnChanges) {
    // The scope comes before the dialog so that the first report already carries Large and not the
    // size the test started with.
    TextSizeScope large(Large);
    ZvDialog dialog;
    QSignalSpy sizes(&dialog, &ZvDialog::fontSizeChanged);
    // The first report comes from the event loop, after the constructor has returned. That is what
    // lets a spy, or a subclass's own connection, attached after construction still receive it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sizes.count() == 1; }));
    EXPECT_EQ(sizes.at(0).at(0).value<FontSize>(), Large);
    // Writing both values makes sure that at least one of them is a real change, whichever was
    // stored before.
    test::configuration()->setValue(DRAGGER_ROUND_TO_STEP_SIZE, false);
    test::configuration()->setValue(DRAGGER_ROUND_TO_STEP_SIZE, true);
    EXPECT_EQ(sizes.count(), 1) << "other options say nothing";
    // Later changes arrive during the call itself, so the count is checked without waiting.
    TextSizeScope::set(Small);
    ASSERT_EQ(sizes.count(), 2);
    EXPECT_EQ(sizes.at(1).at(0).value<FontSize>(), Small);
}

TEST(ZvDialog, OpensCentredOnTheMainWindow) {
    {
        MainWindowScope main;
        ZvDialog dialog(&main.window);
        dialog.setTitle(QStringLiteral("Centred"));
        dialog.show();
        const QRect area = main.window.geometry();
        // QRect's right and bottom are the last pixels inside: for this window (100 + 1099) / 2 =
        // 599 and (80 + 779) / 2 = 429. A dialog 300 wide would therefore open at x = 599 - 150 =
        // 449.
        EXPECT_EQ(dialog.pos(), QPoint((area.left() + area.right()) / 2 - dialog.width() / 2,
                                       (area.top() + area.bottom()) / 2 - dialog.height() / 2));
        // Halving whole pixels can put the two centres one apart: a dialog at 449 that is 300 wide
        // ends at 748 and has its centre at 598, against 599 for the window.
        EXPECT_LE(std::abs(dialog.geometry().center().x() - area.center().x()), 1);
        EXPECT_LE(std::abs(dialog.geometry().center().y() - area.center().y()), 1);
    }
    // No main window: the dialog stays where it was put.
    ZvDialog alone;
    alone.move(123, 45);
    alone.show();
    EXPECT_EQ(alone.pos(), QPoint(123, 45));
}

// Contents that settle after the dialog was shown (a text size, a page, a help text) change its
// size: it is centred again at the new size, until the operator drags it somewhere else.
TEST(ZvDialog, StaysCentredWhileItsSizeSettlesUntilDragged) {
    MainWindowScope main;
    const QRect area = main.window.geometry();
    // The fixed size matters here: the layout then resizes the window by itself whenever the
    // minimum size of its contents changes.
    ZvDialog dialog(false, &main.window);
    dialog.setTitle(QStringLiteral("Growing"));
    auto* contents = new QWidget;
    contents->setMinimumSize(120, 40);
    dialog.contentRow()->addWidget(contents);
    // Works from the dialog's size at the time of the call, so it has to be called anew after
    // every change of size.
    const auto centred = [&] {
        return QPoint((area.left() + area.right()) / 2 - dialog.width() / 2,
                      (area.top() + area.bottom()) / 2 - dialog.height() / 2);
    };
    ASSERT_TRUE(test::showActive(dialog));
    EXPECT_EQ(dialog.pos(), centred());

    const QSize shown = dialog.size();
    // A new minimum size only asks for a layout, and the window grows once the event loop handles
    // that. The position is then checked without a further wait, so centring must go along with
    // the resize.
    contents->setMinimumSize(420, 260);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.size() != shown; }));
    EXPECT_EQ(dialog.pos(), centred()) << "grown after it was shown";

    ZvLabel* title = dialog.titleLabel();
    const QPoint grip = title->rect().center();
    QTest::mouseMove(title, grip);
    QTest::mousePress(title, Qt::LeftButton, {}, grip);
    QTest::mouseMove(title, grip + QPoint(-60, 30));
    QTest::mouseRelease(title, Qt::LeftButton, {}, grip + QPoint(-60, 30));
    const QPoint dragged = dialog.pos();
    // Guards the next check: were the dragged position the centred one, staying there would prove
    // nothing.
    ASSERT_NE(dragged, centred());
    const QSize grown = dialog.size();
    // The dialog shrinks this time, which moves the centred position as well. Only a dialog that
    // remembers the drag stays where it is.
    contents->setMinimumSize(200, 80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.size() != grown; }));
    EXPECT_EQ(dialog.pos(), dragged) << "where the operator put it";

    // Shown again, it is centred again.
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.pos(), centred());
}

// The about box is shown before its first text size arrives, and its pages widen with the text
// size (350 and 450 pixels, inside 100 of margins): it stays centred through both.
TEST(AboutDialog, StaysCentredAsItsPagesWiden) {
    MainWindowScope main;
    const QRect area = main.window.geometry();
    AboutDialog dialog(&main.window);
    dialog.show();
    for (const auto& [size, width] : {std::pair{Medium, 450}, std::pair{Huge, 550}}) {
        SCOPED_TRACE(fontSizeName(size).toStdString());
        TextSizeScope scope(size);
        // The width is a lower bound, since other contents may need more room than the page. It
        // also keeps the position from being checked before the new text size has reached the
        // layout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.width() >= width; }));
        EXPECT_EQ(dialog.pos(), QPoint((area.left() + area.right()) / 2 - dialog.width() / 2,
                                       (area.top() + area.bottom()) / 2 - dialog.height() / 2));
    }
}

TEST(ZvDialog, MovesWhenItsTitleIsDraggedAndOnlyThen) {
    ZvDialog dialog;
    dialog.setTitle(QStringLiteral("Drag me"));
    dialog.move(200, 150);
    ASSERT_TRUE(test::showActive(dialog));
    ZvLabel* title = dialog.titleLabel();
    const QPoint start = dialog.pos();

    // A press outside the title (on the card below the buttons) starts nothing.
    auto* card = dialog.findChild<QFrame*>(QStringLiteral("topFrame"));
    // Six pixels in from the left and four up from the card's last row, so the point is on the
    // card but clear of the title and the buttons. It is mapped to the dialog because the events
    // below are sent there.
    const QPoint content = card->mapTo(&dialog, card->rect().bottomLeft() + QPoint(6, -4));
    QTest::mouseMove(&dialog, content);
    QTest::mousePress(&dialog, Qt::LeftButton, {}, content);
    // The override cursor is the visible sign of a drag, so none may be set after this press.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QTest::mouseMove(&dialog, content + QPoint(30, 30));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, content + QPoint(30, 30));
    EXPECT_EQ(dialog.pos(), start);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const QPoint grip = title->rect().center();
    // Taken before the drag: once the dialog moves, the same local point maps to another place on
    // the screen.
    const QPoint gripGlobal = title->mapToGlobal(grip);
    QTest::mouseMove(title, grip);
    QTest::mousePress(title, Qt::LeftButton, {}, grip);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    // The target is given in the title's coordinates as they are before the move. The dialog must
    // shift by the same (40, 25) as the pointer.
    QTest::mouseMove(title, grip + QPoint(40, 25));
    EXPECT_EQ(dialog.pos(), start + QPoint(40, 25));
    EXPECT_EQ(title->mapToGlobal(grip), gripGlobal + QPoint(40, 25))
        << "the grip stays under the pointer";
    // The title has moved along with the pointer, so the screen position is mapped back to it. The
    // result is the original grip point; grip + (40, 25) would now lie a further (40, 25) away on
    // the screen.
    QTest::mouseRelease(title, Qt::LeftButton, {},
                        title->mapFromGlobal(gripGlobal + QPoint(40, 25)));
    // The override cursor belongs to the whole application, so a drag that did not restore it
    // would leave the closed hand over every window.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ZvDialog, EvenButtonsTakeTheWidestCaption) {
    ZvDialog dialog;
    dialog.cancelButton()->setText(QStringLiteral("NO"));
    dialog.acceptButton()->setText(QStringLiteral("APPLY ALL CHANGES"));
    // One width for each text size, since a caption needs a different width at each. The accept
    // button has the longer caption here, so its widths must win.
    const QMap<FontSize, int> widest = dialog.acceptButton()->getTextWidths();
    EXPECT_EQ(dialog.findWidestButton(), widest);
    dialog.setEvenButtons(32);
    dialog.show();
    // The height given is meant for Medium, with 24 pixels added to the caption's width. Small
    // takes three quarters of both, 18 and 24, and Huge twice as much, 48 and 64; the caption's
    // width is looked up for each size and not scaled.
    const QSize medium(widest.value(Medium) + 24, 32);
    EXPECT_EQ(dialog.cancelButton()->size(), medium);
    EXPECT_EQ(dialog.acceptButton()->size(), medium);
    TextSizeScope small(Small);
    const QSize smallSize(widest.value(Small) + 18, 24);
    EXPECT_EQ(dialog.cancelButton()->size(), smallSize);
    EXPECT_EQ(dialog.acceptButton()->size(), smallSize);
    // The sizes follow a change of text size without another call of setEvenButtons().
    TextSizeScope::set(Huge);
    EXPECT_EQ(dialog.acceptButton()->size(), QSize(widest.value(Huge) + 48, 64));

    // A row without push buttons changes nothing.
    ZvDialog bare;
    // Taking a button out of the layout does not delete it: it still belongs to the dialog and can
    // be measured below. The search looks at the row only, so it now finds no caption at all.
    bare.buttonRow()->removeWidget(bare.cancelButton());
    bare.buttonRow()->removeWidget(bare.acceptButton());
    EXPECT_TRUE(bare.findWidestButton().isEmpty());
    const QSize before = bare.acceptButton()->maximumSize();
    bare.setEvenButtons(32);
    EXPECT_EQ(bare.acceptButton()->maximumSize(), before);
}

// ---- Confirmation and error
// ------------------------------------------------------------------------

TEST(ConfirmationDialog, AnswersNinetyNineWhenConfirmedAndZeroOtherwise) {
    MainWindowScope main;
    ConfirmationDialog dialog(&main.window);
    dialog.setTitle(QStringLiteral("Clear show"));
    dialog.setText(QStringLiteral("All media will be removed."));
    dialog.setConfirmButtonText(QStringLiteral("CLEAR"));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_FALSE(dialog.allowResizing());
    EXPECT_EQ(dialog.findChild<ZvLabel*>(QStringLiteral("contentLabel"))->text(),
              QStringLiteral("All media will be removed."));
    EXPECT_EQ(dialog.acceptButton()->text(), QStringLiteral("CLEAR"));

    int confirmations = 0;
    // Noted inside the signal's handler, because after exec() has returned the dialog is hidden in
    // any case.
    bool visibleWhenConfirmed = false;
    QObject::connect(&dialog, &ConfirmationDialog::confirmed, &dialog, [&] {
        ++confirmations;
        visibleWhenConfirmed = dialog.isVisible();
    });
    // Each row is a way to answer, the code exec() must return, and how often confirmed() must be
    // emitted. The code for a confirmed dialog is 99, not QDialog::Accepted, which is 1, so owners
    // must not compare with that.
    const struct {
        const char* name;
        std::function<void(QDialog*)> answer;
        int result;
        int confirmed;
    } rows[] = {
        {"accept button",
         [&](QDialog*) { QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton); }, 99, 1},
        {"cancel button",
         [&](QDialog*) { QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton); }, 0, 0},
        {"close button", [&](QDialog*) { QTest::mouseClick(dialog.closeButton(), Qt::LeftButton); },
         0, 0},
        {"Escape", [&](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, 0, 0},
        // Return presses the focused button, the cancel button at first.
        {"Return on cancel",
         [&](QDialog*) { QTest::keyClick(dialog.cancelButton(), Qt::Key_Return); }, 0, 0},
        {"Return on accept",
         [&](QDialog*) { QTest::keyClick(dialog.acceptButton(), Qt::Key_Return); }, 99, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One dialog is run for all rows, so the counter starts again each time. It also shows
        // that the dialog can be opened again after any of the answers.
        confirmations = 0;
        EXPECT_EQ(runAnswered(dialog, row.answer), row.result);
        EXPECT_EQ(confirmations, row.confirmed);
        EXPECT_FALSE(dialog.isVisible());
        if (row.confirmed)
            EXPECT_TRUE(visibleWhenConfirmed) << "confirmed() comes before the dialog closes";
    }
}

TEST(ConfirmationDialog, OpensCentredWithTheCancelButtonFocused) {
    MainWindowScope main;
    ConfirmationDialog dialog(&main.window);
    dialog.setTitle(QStringLiteral("Remove cue group"));
    dialog.setText(QStringLiteral("The cue group and its cues will be removed."));
    // The focus and the geometry are read while the dialog is open and kept in locals, since
    // exec() returns only after it has closed. reject() at the end of the answer lets exec()
    // return.
    bool cancelFocused = false;
    QRect shown;
    test::answerNextModal<QDialog>([&](QDialog* d) {
        cancelFocused = d->focusWidget() == dialog.cancelButton();
        shown = d->geometry();
        d->reject();
    });
    dialog.exec();
    EXPECT_TRUE(cancelFocused);
    // Centred with the size it has once its buttons have sized themselves.
    EXPECT_EQ(shown.size(), dialog.sizeHint());
    EXPECT_LE(std::abs(shown.center().x() - main.window.geometry().center().x()), 1);
    EXPECT_LE(std::abs(shown.center().y() - main.window.geometry().center().y()), 1);
}

TEST(ErrorDialog, ShowsOneFocusedGreyButtonThatAnswersNinetyNine) {
    MainWindowScope main;
    ErrorDialog dialog(&main.window);
    dialog.setTitle(QStringLiteral("Import failed"));
    dialog.setErrorText(QStringLiteral("The file is not a show."));
    dialog.setConfirmButtonText(QStringLiteral("CLOSE"));
    EXPECT_TRUE(dialog.isModal());
    bool onlyAccept = false;
    bool acceptFocused = false;
    // Visibility and focus mean something only while the dialog is open, so the answer notes them
    // before it presses Return on the one button.
    const int result = runAnswered(dialog, [&](QDialog*) {
        onlyAccept = dialog.acceptButton()->isVisible() && !dialog.cancelButton()->isVisible();
        acceptFocused = dialog.focusWidget() == dialog.acceptButton();
        QTest::keyClick(dialog.acceptButton(), Qt::Key_Return);
    });
    EXPECT_EQ(result, 99);
    EXPECT_TRUE(onlyAccept);
    EXPECT_TRUE(acceptFocused);
    EXPECT_EQ(dialog.acceptButton()->property("class").toString(), QStringLiteral("grey"));
    EXPECT_EQ(dialog.acceptButton()->text(), QStringLiteral("CLOSE"));
    // Searches all labels for the text, so the check does not depend on the name or the place of
    // the label that shows it.
    const QList<ZvLabel*> labels = dialog.findChildren<ZvLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](ZvLabel* label) {
        return label->text() == QStringLiteral("The file is not a show.");
    }));
    // Escape still ends the dialog with 0 although no cancel button is shown, so an owner can
    // receive either code.
    EXPECT_EQ(runAnswered(dialog, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }), 0);
}

// ---- Reconnect
// ---------------------------------------------------------------------------------------

TEST(ReconnectDialog, AnimatesItsDotsAtAFixedLength) {
    MainWindowScope main;
    ReconnectDialog dialog(&main.window);
    const QString base = QStringLiteral("Attempting to reconnect to the server");
    ZvLabel* text = nullptr;
    // The animated label has no object name, so it is found as the label that is neither the title
    // nor named. Giving it a name, or adding another unnamed label, would break this search.
    for (ZvLabel* label : dialog.findChildren<ZvLabel*>())
        if (label != dialog.titleLabel() && label->objectName().isEmpty())
            text = label;
    ASSERT_TRUE(text);
    EXPECT_EQ(dialog.titleLabel()->text(), QStringLiteral("Connection to the server lost"));
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("STOP"));
    EXPECT_TRUE(dialog.cancelButton()->isDefault());

    dialog.displayDialog();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.acceptButton()->isVisible());
    // Opening shows all four dots, the last step of the cycle, so the first update starts again
    // from none.
    EXPECT_EQ(text->text(), base + QStringLiteral("...."));
    const int dots[] = {0, 1, 2, 3, 4, 0, 1};
    for (int n : dots) {
        dialog.updateText();
        // Spaces fill up what the dots leave free: one dot is followed by three spaces. The text
        // keeps four characters after the base, so its length never changes while the dots run.
        EXPECT_EQ(text->text(),
                  base + QString(n, QLatin1Char('.')) + QString(4 - n, QLatin1Char(' ')));
    }
    // And by itself, once a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return text->text() == base + QStringLiteral("..  "); },
                                tessarine::testing::patienceMs(10000)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return text->text() == base + QStringLiteral("... "); },
                                tessarine::testing::patienceMs(10000)));
    // Opening it again starts the cycle over, from wherever the timer had got to.
    dialog.displayDialog();
    EXPECT_EQ(text->text(), base + QStringLiteral("...."));
}

TEST(ReconnectDialog, StopIsEmittedOnceByStopCloseOrEscape) {
    MainWindowScope main;
    ReconnectDialog dialog(&main.window);
    QSignalSpy stops(&dialog, &ReconnectDialog::stop);
    // Three ways to give up, run one after another on the same dialog, which displayDialog() opens
    // again each time.
    const std::function<void()> answers[] = {
        [&] { QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton); },
        [&] { QTest::mouseClick(dialog.closeButton(), Qt::LeftButton); },
        [&] { QTest::keyClick(&dialog, Qt::Key_Escape); },
    };
    int expected = 0;
    for (const auto& answer : answers) {
        dialog.displayDialog();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        answer();
        EXPECT_FALSE(dialog.isVisible());
        // The total must grow by exactly one an answer. A close that also went through the cancel
        // path and emitted a second time would show here.
        EXPECT_EQ(stops.count(), ++expected);
    }
}

// ---- About
// ---------------------------------------------------------------------------------------------

TEST(AboutDialog, FlipsToTheLicencesAndBackAndAlwaysOpensOnTheFirstPage) {
    MainWindowScope main;
    AboutDialog dialog(&main.window);
    auto* show = dialog.findChild<PushButton*>(QStringLiteral("showLicensesButton"));
    auto* back = dialog.findChild<PushButton*>(QStringLiteral("hideLicensesButton"));
    auto* licences = dialog.findChild<QPlainTextEdit*>(QStringLiteral("thirdPartyLicenses"));
    auto* name = dialog.findChild<ZvLabel*>(QStringLiteral("appNameLabel"));
    auto* version = dialog.findChild<ZvLabel*>(QStringLiteral("appVersionLabel"));
    // The pointers are used without further checks below, so a renamed child stops the test here
    // instead of crashing it.
    ASSERT_TRUE(show && back && licences && name && version);
    // The name and version come from the application object, so they have to be set there before
    // the dialog is built.
    EXPECT_EQ(name->text(), QCoreApplication::applicationName());
    EXPECT_EQ(version->text(), QCoreApplication::applicationVersion());
    EXPECT_EQ(dialog.titleLabel()->text(), QStringLiteral("About"));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(licences->toPlainText(), AboutDialog::thirdPartyLicenses());
    EXPECT_TRUE(licences->toPlainText().contains(QStringLiteral("Open Sans")));
    EXPECT_TRUE(licences->isReadOnly());
    EXPECT_EQ(licences->lineWrapMode(), QPlainTextEdit::NoWrap);

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.acceptButton()->isVisible());
    EXPECT_FALSE(dialog.cancelButton()->isVisible());
    EXPECT_TRUE(show->isVisible());
    EXPECT_FALSE(licences->isVisible());
    // Exactly one page shows at a time: a child of the page that is turned away reports itself as
    // not visible, so the button and the text stand for their pages.
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_TRUE(licences->isVisible());
    EXPECT_FALSE(show->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_TRUE(show->isVisible());
    EXPECT_FALSE(licences->isVisible());

    // Left on the licences, scrolled down: the next opening starts over.
    QTest::mouseClick(show, Qt::LeftButton);
    licences->verticalScrollBar()->setValue(licences->verticalScrollBar()->maximum());
    // Without something to scroll, the check for a scroll bar back at 0 would pass whatever the
    // dialog did.
    ASSERT_GT(licences->verticalScrollBar()->value(), 0);
    // Closing only hides this dialog, so the page and scroll position would survive until the next
    // show() unless the dialog resets them.
    dialog.close();
    dialog.show();
    EXPECT_TRUE(show->isVisible());
    EXPECT_FALSE(licences->isVisible());
    EXPECT_EQ(licences->verticalScrollBar()->value(), 0);
    // The text cursor has to go back as well, since a cursor left further down could scroll the
    // text there again.
    EXPECT_EQ(licences->textCursor().position(), 0);
    // Centred like the rest of the family.
    EXPECT_LE(std::abs(dialog.geometry().center().x() - main.window.geometry().center().x()), 1);
}

TEST(AboutDialog, PagesWidenWithTheTextSize) {
    AboutDialog dialog;
    auto* licences = dialog.findChild<QPlainTextEdit*>(QStringLiteral("thirdPartyLicenses"));
    // The first text size arrives through the event loop after construction, so the Medium width
    // is waited for; the sizes in the loop below take effect at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return licences->minimumWidth() == 350; }));
    EXPECT_EQ(licences->property("fontsize").toString(), QStringLiteral("medium"));
    // Indexed by the text size itself, so the order must be that of the enumeration: Small is 300
    // and Huge 450. The loop leaves Medium out because it was checked just above.
    const int widths[] = {300, 350, 400, 450};
    for (FontSize size : {Small, Large, Huge}) {
        TextSizeScope scope(size);
        EXPECT_EQ(licences->minimumWidth(), widths[size]);
        EXPECT_EQ(licences->property("fontsize").toString(), fontSizeName(size));
        // Both pages must widen, not only the visible one, so that turning the page does not bring
        // back a narrower dialog. Each page is reached as the parent of a widget known by name.
        for (QWidget* page :
             {licences->parentWidget(),
              dialog.findChild<QWidget*>(QStringLiteral("showLicensesButton"))->parentWidget()})
            EXPECT_GE(page->minimumWidth(), widths[size]);
    }
}

// ---- Text input
// -----------------------------------------------------------------------------------------

TEST(TextInputDialog, AddsInputsWithHelpOnlyWhereGiven) {
    TextInputDialog dialog;
    // addInput() returns how many inputs there are now, so the first returns 1, while getInput()
    // and getInputHelp() count from 0. The index of a new input is the returned number less one.
    EXPECT_EQ(dialog.addInput(QStringLiteral("Name of show:"), QString(), QStringLiteral("Gala")),
              1);
    EXPECT_EQ(dialog.addInput(QStringLiteral("First number:"),
                              QStringLiteral("Where numbering starts."), QString()),
              2);
    EXPECT_EQ(dialog.addInput(QStringLiteral("Step:"), QString(), QStringLiteral("10")), 3);
    // Only the second input was given a help text; an empty one must not leave an info button
    // behind.
    EXPECT_EQ(dialog.findChildren<PushButton*>(QStringLiteral("infoButton")).size(), 1);
    EXPECT_EQ(dialog.getInput(0)->text(), QStringLiteral("Gala"));
    EXPECT_EQ(dialog.getInput(0)->cursorPosition(), 0);
    // With three inputs the valid indices are 0 to 2, so these are the first ones outside at
    // either end. Both lookups answer with null, which callers have to expect.
    for (int index : {-1, 3}) {
        EXPECT_EQ(dialog.getInput(index), nullptr);
        EXPECT_EQ(dialog.getInputHelp(index), nullptr);
    }
    EXPECT_EQ(dialog.getInputHelp(1)->text(), QStringLiteral("Where numbering starts."));
    // isHidden() asks whether the label itself was hidden. The dialog has not been shown yet, so
    // isVisible() would be false for every child and tell nothing.
    EXPECT_TRUE(dialog.getInputHelp(1)->isHidden());
    EXPECT_TRUE(dialog.isModal());
    EXPECT_TRUE(dialog.allowResizing());

    // Comes after the inputs are added, as it names the ones that exist, numbered from 0 like
    // getInput().
    dialog.setObjectNames(QStringLiteral("renumberDialog"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dialog.getInput(i)->objectName(),
                  QStringLiteral("renumberDialog-input-%1").arg(i));
    EXPECT_EQ(dialog.cancelButton()->objectName(), QStringLiteral("renumberDialog-cancel-button"));
    EXPECT_EQ(dialog.acceptButton()->objectName(), QStringLiteral("renumberDialog-accept-button"));
}

TEST(TextInputDialog, ConfirmsWithAllTextsWithoutClosing) {
    MainWindowScope main;
    TextInputDialog dialog(&main.window);
    dialog.setTitle(QStringLiteral("Create directory"));
    dialog.addInput(QStringLiteral("Directory name:"), QString(), QString());
    dialog.addInput(QStringLiteral("Comment:"), QString(), QString());
    dialog.setConfirmButtonText(QStringLiteral("CREATE"));
    QSignalSpy confirmed(&dialog, &TextInputDialog::confirmed);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.getInput(0)->setFocus();
    QTest::keyClicks(dialog.getInput(0), QStringLiteral("clips"));
    QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
    ASSERT_EQ(confirmed.count(), 1);
    // One text for each input in the order they were added. The untouched second input gives an
    // empty string and is not left out, so owners can rely on the positions.
    EXPECT_EQ(confirmed.at(0).at(0).toStringList(),
              (QStringList{QStringLiteral("clips"), QString()}));
    EXPECT_TRUE(dialog.isVisible()) << "closing is the owner's choice";
    // The result code is already 1 while the dialog is still open, so result() alone does not say
    // that it has closed.
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.acceptButton()->text(), QStringLiteral("CREATE"));
}

TEST(TextInputDialog, EndsWithZeroOnCancelEscapeAndClose) {
    MainWindowScope main;
    TextInputDialog dialog(&main.window);
    dialog.addInput(QStringLiteral("Name:"), QString(), QString());
    QSignalSpy confirmed(&dialog, &TextInputDialog::confirmed);
    // None of these answers may emit confirmed(); the count of 1 at the end of the test covers all
    // three rows together with the one real confirmation.
    const struct {
        const char* name;
        std::function<void(QDialog*)> answer;
    } rows[] = {
        {"cancel button",
         [&](QDialog*) {
             QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
         }},
        {"Escape",
         [&](QDialog* d) {
             QTest::keyClick(d, Qt::Key_Escape);
         }},
        {"close button",
         [&](QDialog*) {
             QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(runAnswered(dialog, row.answer), 0);
        EXPECT_FALSE(dialog.isVisible());
    }
    // The owner closes a confirmed dialog by accepting it, or by hiding it.
    QObject::connect(&dialog, &TextInputDialog::confirmed, &dialog, &QDialog::accept);
    EXPECT_EQ(
        runAnswered(dialog,
                    [&](QDialog*) { QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton); }),
        1);
    EXPECT_EQ(confirmed.count(), 1);
}

TEST(TextInputDialog, ReturnInAnInputConfirms) {
    MainWindowScope main;
    TextInputDialog dialog(&main.window);
    // The help text gives this input an info button, so there is a second button in the dialog
    // that Return could press by mistake.
    dialog.addInput(QStringLiteral("Name of show:"), QStringLiteral("Letters and digits."),
                    QString());
    QSignalSpy confirmed(&dialog, &TextInputDialog::confirmed);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    StringEdit* input = dialog.getInput(0);
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("Gala"));
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_EQ(confirmed.at(0).at(0).toStringList(), QStringList{QStringLiteral("Gala")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.getInputHelp(0)->isHidden()) << "Return does not press the info button";
}

TEST(TextInputDialog, MarksErrorInputsAndTogglesHelp) {
    MainWindowScope main;
    TextInputDialog dialog(&main.window);
    dialog.addInput(QStringLiteral("From:"), QString(), QStringLiteral("1"));
    dialog.addInput(QStringLiteral("To:"), QStringLiteral("The last number, at most 9999."),
                    QStringLiteral("x"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* errorText = dialog.findChild<ZvLabel*>(QStringLiteral("errorText"));
    ASSERT_TRUE(errorText);
    EXPECT_FALSE(errorText->isVisible());
    // The height is taken after the dialog is shown and before the error row appears, so the later
    // comparison measures that row alone.
    const int heightBefore = dialog.height();
    // Index 7 matches no input and must simply be passed over. Index 1 marks the second input,
    // while the first does not even get the property.
    dialog.setErrorText(QStringLiteral("Not a number."), {1, 7});
    EXPECT_TRUE(errorText->isVisible());
    EXPECT_EQ(errorText->text(), QStringLiteral("Not a number."));
    EXPECT_TRUE(dialog.findChild<ZvLabel*>(QStringLiteral("exclamation"))->isVisible());
    EXPECT_EQ(dialog.getInput(1)->property("state").toString(), QStringLiteral("error"));
    EXPECT_FALSE(dialog.getInput(0)->property("state").isValid());
    EXPECT_GT(dialog.height(), heightBefore);
    dialog.hideErrorText();
    EXPECT_FALSE(errorText->isVisible());
    // Lay the hidden row out, and fit the dialog to what is left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    dialog.adjustSize();
    EXPECT_EQ(dialog.getInput(1)->property("state").toString(), QStringLiteral("error"))
        << "marks stay";

    auto* info = dialog.findChild<PushButton*>(QStringLiteral("infoButton"));
    ASSERT_TRUE(info);
    ZvLabel* help = dialog.getInputHelp(1);
    // Measured only after the dialog was fitted to its contents. Had the height of the hidden
    // error row still been included, closing the help would not bring the dialog back to exactly
    // this number.
    const int closedHeight = dialog.height();
    QTest::mouseClick(info, Qt::LeftButton);
    EXPECT_TRUE(help->isVisible());
    // The label shows at once, but the dialog adapts its height later from the event loop, so the
    // height is waited for both when the help opens and when it closes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.height() > closedHeight; }));
    QTest::mouseClick(info, Qt::LeftButton);
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.height() == closedHeight; }));
}

TEST(TextInputDialog, InputsWidenWithTheTextSize) {
    TextInputDialog dialog;
    dialog.addInput(QStringLiteral("Name:"), QString(), QString());
    // The width is set on the widget that holds the inputs, so that is the one to watch; the input
    // itself has its own limits below.
    QWidget* inputs = dialog.getInput(0)->parentWidget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inputs->minimumWidth() == 250; }));
    const int widths[] = {200, 250, 300, 350};
    // Both tables are indexed by the text size, from Small to Huge: at Large the surrounding
    // widget is at least 300 wide and the input at most 300 wide and 36 high. The Medium entries
    // have to stay in place to keep the later ones at their index.
    const QSize fields[] = {{170, 18}, {210, 24}, {300, 36}, {400, 48}};
    for (FontSize size : {Small, Large, Huge}) {
        TextSizeScope scope(size);
        EXPECT_EQ(inputs->minimumWidth(), widths[size]);
        EXPECT_EQ(dialog.getInput(0)->maximumWidth(), fields[size].width());
        EXPECT_EQ(dialog.getInput(0)->height(), fields[size].height());
    }
}

} // namespace
} // namespace tessarine
