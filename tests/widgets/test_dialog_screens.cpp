// The dialogs on a real display server (run under Xvfb by the test WidgetDialogsOnXvfb): each
// opens centred over the main window as a shadowed card, its title drags it, and the about
// dialog flips its pages. The screen is grabbed around the main window for people to look at.
// Without a compositor the translucent margins around the card show black, so only pixels of
// the card itself are compared.
#include "widget_test_support.h"

#include "common/widgets/aboutdialog.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/errordialog.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/reconnectdialog.h"
#include "common/widgets/stringedit.h"
#include "common/widgets/textinputdialog.h"
#include "common/widgets/zvlabel.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>

namespace tessarine {
namespace {

using test::TextSizeScope;

const QColor kCard(0x1B272F);

class DialogScreens : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a display server: runs under Xvfb as WidgetDialogsOnXvfb";
        auto* content = new QLabel(QStringLiteral("Main window"));
        content->setAlignment(Qt::AlignCenter);
        main_.setCentralWidget(content);
        main_.setGeometry(60, 40, 1000, 700);
        main_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_));
    }

    QImage grabMain() const {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, main_.x(), main_.y(), main_.width(), main_.height())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    }

    // The card's own area on the screen, a few pixels in from its rounded border.
    static QRect cardOnScreen(const QDialog& dialog) {
        const auto* card = dialog.findChild<QFrame*>(QStringLiteral("topFrame"));
        return QRect(card->mapToGlobal(QPoint(0, 0)), card->size()).adjusted(4, 4, -4, -4);
    }

    // Checks that the dialog is centred over the main window and waits until the screen shows
    // its card there. The display server answers geometry changes late, so a reading taken
    // while it catches up is not held against the dialog.
    void expectCardCentred(const QDialog& dialog) {
        const QRect area = main_.geometry();
        const auto centre = [&] {
            return QPoint((area.left() + area.right()) / 2 - dialog.width() / 2,
                          (area.top() + area.bottom()) / 2 - dialog.height() / 2);
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.pos() == centre(); },
                                    tessarine::testing::patienceMs(5000)))
            << "at " << dialog.x() << "," << dialog.y() << " instead of " << centre().x() << ","
            << centre().y();
        const auto cardShown = [&] {
            const QRect card = cardOnScreen(dialog);
            const QImage screen = grabMain();
            return test::near(screen.pixelColor(card.topLeft() - main_.pos()), kCard, 3) &&
                   test::near(screen.pixelColor(card.bottomRight() - main_.pos()), kCard, 3);
        };
        EXPECT_TRUE(QTest::qWaitFor(cardShown, tessarine::testing::patienceMs(5000)));
    }

    void save(const QString& name) {
        test::saveScreenshot(grabMain(), QStringLiteral("dialog-") + name);
    }

    QMainWindow main_;
};

TEST_F(DialogScreens, ConfirmationAndErrorOpenCentredAsCards) {
    ConfirmationDialog confirmation(&main_);
    confirmation.setTitle(QStringLiteral("Revert show"));
    confirmation.setText(
        QStringLiteral("All unsaved changes will be lost. Do you want to continue?"));
    confirmation.setConfirmButtonText(QStringLiteral("REVERT"));
    confirmation.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&confirmation));
    expectCardCentred(confirmation);
    save(QStringLiteral("confirmation"));
    confirmation.done(0);

    ErrorDialog error(&main_);
    error.setTitle(QStringLiteral("Import failed"));
    error.setErrorText(QStringLiteral("The file is not a show."));
    error.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&error));
    expectCardCentred(error);
    save(QStringLiteral("error"));
}

TEST_F(DialogScreens, TitleDragMovesTheCard) {
    ReconnectDialog dialog(&main_);
    dialog.displayDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    expectCardCentred(dialog);
    const QPoint start = dialog.pos();
    const QRect before = cardOnScreen(dialog);
    ZvLabel* title = dialog.titleLabel();
    const QPoint grip = title->rect().center();
    QTest::mouseMove(title, grip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == title->mapToGlobal(grip); },
                                tessarine::testing::patienceMs(5000)));
    QTest::mousePress(title, Qt::LeftButton, {}, grip);
    QTest::mouseMove(title, grip + QPoint(-120, 90));
    QTest::mouseRelease(title, Qt::LeftButton, {}, title->mapFromGlobal(QCursor::pos()));
    EXPECT_EQ(dialog.pos(), start + QPoint(-120, 90));
    const QRect card = cardOnScreen(dialog);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return test::near(grabMain().pixelColor(card.topLeft() - main_.pos()), kCard, 3); },
        tessarine::testing::patienceMs(5000)));
    // Where the card was, the main window shows again once it has repainted.
    const QPoint uncovered = QPoint(before.right() - 2, before.top() + 2) - main_.pos();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return test::near(grabMain().pixelColor(uncovered), QColor(0x08141B), 3); },
        tessarine::testing::patienceMs(5000)));
    save(QStringLiteral("reconnect-dragged"));
}

TEST_F(DialogScreens, AboutFlipsToTheLicencesAndBack) {
    AboutDialog dialog(&main_);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    expectCardCentred(dialog);
    save(QStringLiteral("about"));
    QTest::mouseClick(dialog.findChild<PushButton*>(QStringLiteral("showLicensesButton")),
                      Qt::LeftButton);
    auto* back = dialog.findChild<PushButton*>(QStringLiteral("hideLicensesButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return back->isVisible(); }));
    // Wait for the screen to show the licence text's darker ground.
    auto* licences = dialog.findChild<QWidget*>(QStringLiteral("thirdPartyLicenses"));
    const QColor textGround = test::over(QColor(0, 0, 0, 76), kCard);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QPoint inside =
                licences->mapToGlobal(QPoint(licences->width() - 20, 4)) - main_.pos();
            return test::near(grabMain().pixelColor(inside), textGround, 3);
        },
        tessarine::testing::patienceMs(5000)));
    // The licences page is larger: the dialog is centred at its new size.
    expectCardCentred(dialog);
    save(QStringLiteral("about-licences"));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_TRUE(dialog.findChild<PushButton*>(QStringLiteral("showLicensesButton"))->isVisible());
}

TEST_F(DialogScreens, TextInputAtEveryTextSize) {
    for (FontSize size : {Small, Medium, Large, Huge}) {
        SCOPED_TRACE(fontSizeName(size).toStdString());
        TextSizeScope scope(size);
        TextInputDialog dialog(&main_);
        dialog.setTitle(QStringLiteral("Renumber entries"));
        dialog.addInput(QStringLiteral("First number:"),
                        QStringLiteral("The number of the first entry."), QStringLiteral("1"));
        dialog.addInput(QStringLiteral("Step:"), QString(), QStringLiteral("zero"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.setErrorText(QStringLiteral("The step must be a number."), {1});
        QTest::mouseClick(dialog.findChild<PushButton*>(QStringLiteral("infoButton")),
                          Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.getInputHelp(0)->isVisible(); }));
        // The dialog fits itself to the help text 50 ms after the click and is centred again
        // at its new size, as it is when shown again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.height() >= dialog.sizeHint().height(); },
                                    tessarine::testing::patienceMs(10000)));
        expectCardCentred(dialog);
        dialog.hide();
        dialog.show();
        expectCardCentred(dialog);
        save(QStringLiteral("text-input-") + fontSizeName(size));
    }
}

} // namespace
} // namespace tessarine
