// The developer dialogs: the notification composer on a notification manager of the test's
// own, and the transfer list over the process-wide operations queue while real transfers run
// between the local disk and pure-ftpd serving the loopback server's media folder.
#include "framework/qt_message_capture.h"
#include "object_tree/fatal_model_tester.h"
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

using Type = Notification::MessageType;

// The tests work the two dialogs as a user would, finding widgets by object name and clicking or
// typing, then compare the tables with the objects behind them. The notification tests own their
// manager and need no server. The transfer test connects the session to the loopback server,
// queues three copies and reads the table once they have finished. Model testers stay attached to
// the dialogs' models meanwhile, so an inconsistent change signal fails the test where it happens.
template <typename W>
W* part(QWidget& dialog, const char* name) {
    W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Column 0 holds the type as a number and column 1 its count. A type without a row counts as 0, so
// a caller can compare before and after even for the first notification of a type.
qint64 pendingOf(const NotificationStatusModel& model, Type type) {
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.index(row, 0).data().toInt() == int(type))
            return model.index(row, 1).data().toLongLong();
    return 0;
}

// The rows form a sequence, not independent cases: one dialog serves them all, and its checked
// button carries over from one to the next.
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
    // Attached before the first notification is created, so that each insertion below is checked
    // as it is signalled.
    QAbstractItemModelTester listTester(dialog.notificationModel(), kFatal);
    QAbstractItemModelTester statusTester(dialog.statusModel(), kFatal);
    EXPECT_EQ(part<QTableView>(dialog, "tableViewNotifications")->model(),
              dialog.notificationModel());
    EXPECT_EQ(part<QTableView>(dialog, "tableViewStatuses")->model(), dialog.statusModel());
    EXPECT_TRUE(part<QRadioButton>(dialog, "radioButtonInfo")->isChecked());

    // The first row relies on Info being checked at the start, and the sixth on the click in the
    // fifth. Moving a row can change the type a null button stands for. The last row makes a
    // second warning, so its count has to go from 1 to 2, not just from 0 to 1.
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
        // Typing adds to what the field holds, so the previous row's title has to go first. An
        // empty title then types nothing and leaves the field empty.
        title->clear();
        QTest::keyClicks(title, row.title);
        details->setPlainText(row.details);
        // Both numbers are read just before the click, so each row checks the growth by one and
        // does not depend on how many rows came before.
        const qsizetype before = manager.notifications().size();
        const qint64 pending = pendingOf(*dialog.statusModel(), row.expected);
        QTest::mouseClick(part<QPushButton>(dialog, "pushButtonCreate"), Qt::LeftButton);
        // Fatal because the next line takes the last element, which an empty list does not have.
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
    // Made on the heap so that it can be deleted while the dialog is still open.
    auto* manager = new NotificationManagerImpl;
    NotificationDialog dialog(manager);
    QTest::mouseClick(part<QPushButton>(dialog, "pushButtonCreate"), Qt::LeftButton);
    // This shows that the button works while the manager lives, so the second click differs only
    // in the manager being gone.
    ASSERT_EQ(manager->notifications().size(), 1);
    delete manager;
    // Capturing starts after the first click, so the one message counted comes from the click made
    // without a manager.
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

// The helpers name files on both sides of a transfer. The media folder is the directory the FTP
// server serves, so a server path such as /uploads/up.mov can also be looked up directly on disk
// to check what arrived.
class FileTransferDialogTest : public ServerSideTest {
protected:
    static QString media(const QString& path) {
        return QString::fromStdString(servers_->mediaFolder()) + path;
    }
    static QString local(const QString& name) {
        return QString::fromStdString(folder_->file("local")) + QLatin1Char('/') + name;
    }
    // Creates missing parent folders, then sets the length without writing any data; the tests
    // compare sizes, not contents.
    static void writeFile(const QString& path, qint64 size) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }
    // The table's rows as "type state progress source target", in the table's order.
    static QStringList rows(const QAbstractItemModel& model) {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList cells;
            // Columns 3 and 4 are left out, so the rows hold only the cells that the test
            // compares.
            for (int column : {0, 1, 2, 5, 6})
                cells << model.index(row, column).data().toString();
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }
};

TEST_F(FileTransferDialogTest, TheTableListsTheOperationsOfRealTransfersAsTheyGo) {
    // This is 3145728 bytes against 4096 for the download, so the size checks would notice if the
    // two files were mixed up.
    constexpr qint64 kSize = 3 * 1024 * 1024;
    writeFile(local("up.mov"), kSize);
    writeFile(media("/shared/down.mov"), 4096);
    // The FTP sessions run as nobody: the folder must be theirs to write in.
    QDir().mkpath(media("/uploads"));
    ASSERT_TRUE(QFile::setPermissions(media("/uploads"), QFileDevice::ReadOwner |
                                                             QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner |
                                                             QFileDevice::ReadOther |
                                                             QFileDevice::WriteOther |
                                                             QFileDevice::ExeOther));
    // The fatal assertions in connectAndLoad() return only from that function; this wrapper stops
    // the test as well when one of them has failed.
    ASSERT_NO_FATAL_FAILURE(connectAndLoad());
    FileSystem* server = serverFiles();
    ASSERT_TRUE(server);
    FileSystemOperations* operations = Session::fileSystemOperations();
    FileSystem* disk = Session::fileSystemProvider()->getLocalFileSystem();

    FileTransferDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.objectName(), "FileTransferDialog");
    EXPECT_EQ(dialog.windowTitle(), "File transfers");
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(part<QGroupBox>(dialog, "groupBox")->title(), "Operations");
    auto* table = part<QTableView>(dialog, "tableView");
    ASSERT_EQ(table->model(), dialog.model());
    QAbstractItemModelTester tester(table->model(), kFatal);
    // The operations queue belongs to the whole process and may hold rows from earlier work, so
    // the new rows are counted and cut out from this point.
    const int before = table->model()->rowCount();

    // A copy from the server needs the file's type, known once its folder has been listed.
    ASSERT_TRUE(waitFor([&] {
        // The listing is asked for again at each poll and its result is not used. It is there so
        // that getType() comes to know the file.
        QList<FileSystemFile> listed;
        server->getFiles(QStringLiteral("/shared"), listed);
        return server->getType(QStringLiteral("/shared/down.mov")) == FileSystem::File;
    }));
    // All three are queued without waiting for one another. The rows are expected in the order of
    // these calls, whichever transfer ends first.
    const OperationPtr upload = operations->copy(disk, local("up.mov"), server, "/uploads/up.mov");
    const OperationPtr download =
        operations->copy(server, "/shared/down.mov", disk, local("down.mov"));
    // The /missing folder is never created on the server, so this copy has to fail.
    const OperationPtr lost = operations->copy(disk, local("up.mov"), server, "/missing/up.mov");
    for (const OperationPtr& operation : {upload, download, lost}) {
        ASSERT_TRUE(operation);
        // A failed operation counts as finished too, so the third wait ends without a successful
        // copy.
        ASSERT_TRUE(waitFor([&] { return operation->hasFinished(); }));
    }
    // Looking at the files themselves shows that the data arrived, which "Finished 100%" in the
    // table alone would not prove.
    EXPECT_EQ(QFileInfo(media("/uploads/up.mov")).size(), kSize);
    EXPECT_EQ(QFileInfo(local("down.mov")).size(), 4096);

    ASSERT_EQ(table->model()->rowCount(), before + 3);
    const QStringList shown = rows(*table->model()).mid(before);
    // The third entry is compared with itself, because its progress is not fixed. The comparison
    // still requires exactly three rows, and the checks below cover the start and end of that
    // row's text.
    EXPECT_EQ(shown, QStringList({"Copy Finished 100% " + local("up.mov") + " /uploads/up.mov",
                                  "Copy Finished 100% /shared/down.mov " + local("down.mov"),
                                  shown.value(2)}));
    // The failed one is listed as finished, whatever its progress.
    EXPECT_TRUE(shown.value(2).startsWith("Copy Finished")) << shown.value(2).toStdString();
    // The table's text does not tell failure from success, so the operation itself is asked for
    // its state.
    EXPECT_EQ(qobject_cast<RunnableOperation*>(lost.data())->state(), RunnableOperation::Failed);
    EXPECT_TRUE(shown.value(2).endsWith(local("up.mov") + " /missing/up.mov"))
        << shown.value(2).toStdString();

}


} // namespace
} // namespace tessarine::test
