// The developer dialogs: the notification composer on a notification manager of the test's
// own, and the transfer list over the process-wide operations queue while real transfers run
// between the local disk and pure-ftpd serving the loopback server's media folder.
#include "framework/qt_message_capture.h"
#include "object_tree/server_fixture.h"

#include "common/devtools/filetransferdialog.h"
#include "common/devtools/notificationdialog.h"
#include "common/files/filesystemoperations.h"
#include "common/files/operationsmodel.h"
#include "common/files/runnableoperation.h"
#include "common/filesystem/defaultfilesystemprovider.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/notifications/notificationmodel.h"
#include "common/notifications/notificationstatusmodel.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableView>

namespace tessarine::test {
namespace {

constexpr auto kFatal = QAbstractItemModelTester::FailureReportingMode::Fatal;
using Type = Notification::MessageType;

template <typename W>
W* part(QWidget& dialog, const char* name) {
    W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

qint64 pendingOf(const NotificationStatusModel& model, Type type) {
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.index(row, 0).data().toInt() == int(type))
            return model.index(row, 1).data().toLongLong();
    return 0;
}

struct NotificationCase {
    // The radio button clicked first, none for the dialog's own choice.
    const char* button;
    QString title;
    QString details;
    Type expected;
};

TEST(NotificationDialogTest, CreateMakesANotificationOfTheCheckedTypeAndTheTablesCountIt) {
    NotificationManagerImpl manager;
    NotificationDialog dialog(&manager);
    dialog.show();
    EXPECT_EQ(dialog.objectName(), "NotificationDialog");
    EXPECT_EQ(dialog.windowTitle(), "Dialog");
    QAbstractItemModelTester listTester(dialog.notificationModel(), kFatal);
    QAbstractItemModelTester statusTester(dialog.statusModel(), kFatal);
    EXPECT_EQ(part<QTableView>(dialog, "tableViewNotifications")->model(),
              dialog.notificationModel());
    EXPECT_EQ(part<QTableView>(dialog, "tableViewStatuses")->model(), dialog.statusModel());
    EXPECT_TRUE(part<QRadioButton>(dialog, "radioButtonInfo")->isChecked());

    const std::vector<NotificationCase> cases = {
        {nullptr, QString(), QString(), Type::InfoMessage},
        {"radioButtonWarning", QStringLiteral("Disk"), QStringLiteral("almost full"),
         Type::WarningMessage},
        {"radioButtonError", QStringLiteral("Link"), QStringLiteral("lost\ntwice"),
         Type::ErrorMessage},
        {"radioButtonChecked", QStringLiteral("Done"), QString(), Type::CheckedMessage},
        {"radioButtonInfo", QString(), QStringLiteral("only details"), Type::InfoMessage},
        // The last choice stays.
        {nullptr, QStringLiteral("again"), QString(), Type::InfoMessage},
        {"radioButtonWarning", QStringLiteral("twice"), QString(), Type::WarningMessage},
    };
    auto* title = part<QLineEdit>(dialog, "lineEditTitle");
    auto* details = part<QPlainTextEdit>(dialog, "plainTextEditDetails");
    for (const NotificationCase& row : cases) {
        SCOPED_TRACE(row.title.toStdString() + " " + (row.button ? row.button : "-"));
        if (row.button)
            QTest::mouseClick(part<QRadioButton>(dialog, row.button), Qt::LeftButton);
        title->clear();
        QTest::keyClicks(title, row.title);
        details->setPlainText(row.details);
        const qsizetype before = manager.notifications().size();
        const qint64 pending = pendingOf(*dialog.statusModel(), row.expected);
        QTest::mouseClick(part<QPushButton>(dialog, "pushButtonCreate"), Qt::LeftButton);
        ASSERT_EQ(manager.notifications().size(), before + 1);
        const QSharedPointer<Notification> made = manager.notifications().last();
        EXPECT_EQ(made->type(), row.expected);
        EXPECT_EQ(made->title(), row.title);
        EXPECT_EQ(made->details(), row.details);
        EXPECT_EQ(dialog.notificationModel()->rowCount(), manager.notifications().size());
        EXPECT_EQ(pendingOf(*dialog.statusModel(), row.expected), pending + 1);
    }
}

TEST(NotificationDialogTest, WithoutItsManagerCreateOnlyLogs) {
    auto* manager = new NotificationManagerImpl;
    NotificationDialog dialog(manager);
    QTest::mouseClick(part<QPushButton>(dialog, "pushButtonCreate"), Qt::LeftButton);
    ASSERT_EQ(manager->notifications().size(), 1);
    delete manager;
    QtMessageCapture messages;
    QTest::mouseClick(part<QPushButton>(dialog, "pushButtonCreate"), Qt::LeftButton);
    EXPECT_EQ(messages.count(QtDebugMsg, "Creating a notification..."), 1);
    // Closing is a rejection; the dialog is not modal and stays until its owner deletes it.
    dialog.show();
    QTest::mouseClick(part<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Close),
                      Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
} // namespace tessarine::test
