// The main window's developer keys and the developer menu: nothing without developer mode, F12
// toggling the menu with the session's undo history in it, and the style sheet chosen in the
// menu applied at once and again by F5.
#include "dev_menu_fixture.h"

#include "support/temp_dir.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QUndoStack>
#include <QtCore/QPointer>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QUndoView>

namespace tessarine::test {
namespace {

class DeveloperMenuTest : public DevToolsTest {
protected:
    DeveloperMenu* menu() const { return window->developerMenu(); }

    // Clicks "Choose stylesheet" and answers the file dialog with path, or cancels it.
    void chooseStyleSheet(const QString& path) {
        bool answered = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            answered = true;
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(path);
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        poll.start();
        auto* button = menu()->findChild<QPushButton*>(QStringLiteral("chooseStyleSheetButton"));
        ASSERT_TRUE(button);
        button->click();
        ASSERT_TRUE(answered) << "no file dialog came up";
    }
    QString locationShown() const {
        auto* label = menu()->findChild<QLabel*>(QStringLiteral("styleSheetLocationLabel"));
        return label ? label->text() : QStringLiteral("<no label>");
    }
    void write(const QString& path, const QByteArray& text) const {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
};

TEST_F(DeveloperMenuTest, WithoutDeveloperModeTheDeveloperKeysDoNothing) {
    window->setDeveloperMode(false);
    const QString sheet = QString::fromStdString(folder.file("blue.qss"));
    ASSERT_NO_FATAL_FAILURE(write(sheet, "QLabel { color: #0000FF; }"));
    menu()->setStyleSheetPath(sheet);
    const QString before = qApp->styleSheet();
    const QWidgetList windowsBefore = QApplication::topLevelWidgets();
    for (Qt::Key key : {Qt::Key_F5, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12})
        QTest::keyClick(window.get(), key);
    EXPECT_FALSE(menu()->isVisible());
    EXPECT_TRUE(inspectors().isEmpty());
    EXPECT_EQ(qApp->styleSheet(), before);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore.size());
}

TEST_F(DeveloperMenuTest, F12TogglesTheMenuWhichShowsTheUndoHistory) {
    EXPECT_FALSE(menu()->isVisible()) << "hidden until asked for";
    EXPECT_EQ(menu()->parent(), nullptr) << "a window of its own";

    QUndoStack* stack = session()->getQUndoStack();
    stack->clear();
    struct Step : QUndoCommand {
        Step(const QString& text, int& value) : value_(value) { setText(text); }
        void redo() override { ++value_; }
        void undo() override { --value_; }
        int& value_;
    };
    int value = 0;
    stack->push(new Step(QStringLiteral("Rename collection 5"), value));
    stack->push(new Step(QStringLiteral("Insert collection 9"), value));

    QTest::keyClick(window.get(), Qt::Key_F12);
    ASSERT_TRUE(menu()->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu()));
    auto* view = menu()->findChild<QUndoView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->stack(), stack);
    QAbstractItemModel* history = view->model();
    ASSERT_EQ(history->rowCount(), 3) << "the clean state, then each command";
    EXPECT_EQ(history->index(1, 0).data().toString(), "Rename collection 5");
    EXPECT_EQ(history->index(2, 0).data().toString(), "Insert collection 9");
    EXPECT_EQ(view->currentIndex().row(), 2);

    // Picking an earlier entry in the history undoes back to it.
    view->setCurrentIndex(history->index(1, 0));
    EXPECT_EQ(stack->index(), 1);
    EXPECT_EQ(value, 1);
    stack->push(new Step(QStringLiteral("Remove collection 2"), value));
    ASSERT_EQ(history->rowCount(), 3) << "a new command drops the undone one";
    EXPECT_EQ(history->index(2, 0).data().toString(), "Remove collection 2");

    QTest::keyClick(window.get(), Qt::Key_F12);
    EXPECT_FALSE(menu()->isVisible());
    QTest::keyClick(window.get(), Qt::Key_F12);
    ASSERT_TRUE(menu()->isVisible());
    QTest::keyClick(menu(), Qt::Key_Escape);
    EXPECT_FALSE(menu()->isVisible()) << "Escape hides it";
    QTest::keyClick(window.get(), Qt::Key_F12);
    EXPECT_TRUE(menu()->isVisible()) << "and F12 brings it back";
    QTest::keyClick(menu(), Qt::Key_A);
    EXPECT_TRUE(menu()->isVisible()) << "other keys leave it";
    stack->clear();
}

TEST_F(DeveloperMenuTest, AChosenStyleSheetAppliesAtOnceAndF5ReadsItAgain) {
    const QString sheet = QString::fromStdString(folder.file("dev.qss"));
    ASSERT_NO_FATAL_FAILURE(write(sheet, "QLabel { color: #00FF00; }"));
    menu()->show();
    ASSERT_NO_FATAL_FAILURE(chooseStyleSheet(sheet));
    EXPECT_EQ(locationShown(), sheet);
    EXPECT_EQ(menu()->styleSheetPath(), sheet);
    EXPECT_EQ(qApp->styleSheet(), "QLabel { color: #00FF00; }");

    ASSERT_NO_FATAL_FAILURE(write(sheet, "QLabel { color: #FF0000; }"));
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(qApp->styleSheet(), "QLabel { color: #FF0000; }");

    // A file gone changes nothing.
    ASSERT_TRUE(QFile::remove(sheet));
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(qApp->styleSheet(), "QLabel { color: #FF0000; }");

    // A cancelled dialog clears the choice: F5 then does nothing, also with the file back.
    ASSERT_NO_FATAL_FAILURE(chooseStyleSheet(QString()));
    EXPECT_EQ(locationShown(), "");
    ASSERT_NO_FATAL_FAILURE(write(sheet, "QLabel { color: #0000FF; }"));
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(qApp->styleSheet(), "QLabel { color: #FF0000; }");
}

TEST_F(DeveloperMenuTest, TheMenusInspectorButtonOpensAnInspectorThatDoesNotCopy) {
    menu()->show();
    auto* button = menu()->findChild<QPushButton*>(QStringLiteral("inspectorButton"));
    ASSERT_TRUE(button);
    button->click();
    const QList<InspectorWidget*> made = inspectors();
    ASSERT_EQ(made.size(), 1);
    InspectorWidget* inspector = made.first();
    EXPECT_TRUE(inspector->isVisible());
    auto* target = window->findChild<QWidget*>(QStringLiteral("mainNavigationBar-mainmenu-button"));
    ASSERT_TRUE(target);
    pointAt(inspector, centreOf(target));
    ASSERT_FALSE(inspector->locatorPath().isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before") << "not an event filter";
}


// F10 and the inspector's buttons open the developer dialogs; each is freed once closed, which
// its Close button does by rejecting.
TEST_F(DeveloperMenuTest, F10AndTheInspectorsButtonsOpenTheDialogsWhichCloseForGood) {
    const auto shownDialog = [](const char* type) -> QDialog* {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->inherits(type))
                return static_cast<QDialog*>(widget);
        return nullptr;
    };
    const auto closesForGood = [](QDialog* dialog) {
        QPointer<QDialog> watched(dialog);
        auto* box = dialog->findChild<QDialogButtonBox*>();
        if (!box || !box->button(QDialogButtonBox::Close))
            return false;
        box->button(QDialogButtonBox::Close)->click();
        return QTest::qWaitFor([&] { return watched.isNull(); });
    };

    QTest::keyClick(window.get(), Qt::Key_F10);
    QDialog* notifications = shownDialog("tessarine::NotificationDialog");
    ASSERT_TRUE(notifications);
    EXPECT_TRUE(closesForGood(notifications));

    QTest::keyClick(window.get(), Qt::Key_F11);
    const QList<InspectorWidget*> made = inspectors();
    ASSERT_EQ(made.size(), 1);
    const struct {
        const char* button;
        const char* dialog;
    } rows[] = {{"fileTransferButton", "tessarine::FileTransferDialog"},
                {"notificationsButton", "tessarine::NotificationDialog"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        auto* button = made.first()->findChild<QPushButton*>(QString::fromLatin1(row.button));
        ASSERT_TRUE(button);
        button->click();
        QDialog* dialog = shownDialog(row.dialog);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(closesForGood(dialog));
    }
    made.first()->close();
}

} // namespace
} // namespace tessarine::test
