/*
 * Checks the models that present the notifications of a NotificationManagerImpl: the full list,
 * the sorted list, the pending one and the counts per type. The tests create notifications through
 * the manager and read rows, roles or signals back from the models. A model gets its manager
 * through the constructor or setManager(), and it must also cope with the manager being cleared or
 * deleted. The first counts of the status model appear only after a pass of the event loop, so
 * nextPass() has to come before they are read.
 */
#include "common/notifications/notificationmanagerimpl.h"
#include "common/notifications/notificationmodel.h"
#include "common/notifications/notificationstatusmodel.h"
#include "common/notifications/pendingnotificationmodel.h"
#include "common/notifications/sortednotificationmodel.h"

#include "event_pass.h"
#include "qt_message_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

using namespace tessarine;
using Type = Notification::MessageType;
using Roles = NotificationModel::NotificationModelRoles;
using StatusRoles = NotificationStatusModel::NotificationStatusModelRoles;

namespace {

using tessarine::test::nextPass;

QString pendingTitle(const PendingNotificationModel& model) {
    if (model.rowCount() == 0)
        return QStringLiteral("<none>");
    return model.data(model.index(0, 0), int(Roles::TitleRole)).toString();
}

// Collects the rows in model order, so one comparison covers types, counts and sorting. Both
// values are read from column 0, as the role and not the column selects the field.
QList<std::pair<Type, qint64>> statusRows(const NotificationStatusModel& model) {
    QList<std::pair<Type, qint64>> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.append({model.data(model.index(row, 0), int(StatusRoles::TypeRole)).value<Type>(),
                     model.data(model.index(row, 0), int(StatusRoles::CountRole)).toLongLong()});
    return rows;
}

// Qt's model tester checks every model while notifications are added, merged, accepted and
// cleared; it reports through warnings in its own category.
TEST(NotificationModels, PassQtModelTesterThroughAddMergeAndClear) {
    NotificationManagerImpl manager;
    // Made before any model exists, to check that the models also take over what the manager
    // already holds.
    manager.createNotification(Type::InfoMessage, QStringLiteral("before"));
    // Starts before the models are built, and the messages are read after the inner block has
    // destroyed them, so reports from both ends of their lives are included.
    test::QtMessageCapture log;
    {
        NotificationModel all(&manager, nullptr);
        SortedNotificationModel sorted;
        sorted.setManager(&manager);
        PendingNotificationModel pending(&manager, nullptr);
        NotificationStatusModel status;
        status.setManager(&manager);
        // Warning mode only logs, so the test runs on and gathers every report; the Fatal mode
        // would abort the program at the first.
        const auto mode = QAbstractItemModelTester::FailureReportingMode::Warning;
        QAbstractItemModelTester t1(&all, mode), t2(&sorted, mode), t3(&pending, mode), t4(&status, mode);
        nextPass();

        QList<QSharedPointer<Notification>> made;
        for (int i = 0; i < 6; ++i) {
            // i % 4 runs through the types 0 to 3 and starts over, so the last two notifications
            // repeat the types 0 and 1.
            made << manager.createNotification(Type(i % 4), QStringLiteral("n%1").arg(i), QStringLiteral("a\nb"));
            // Adding i seconds keeps the times apart even if all are created within the same
            // millisecond. It also changes each notification after the models have taken it in.
            made.last()->setDateTime(made.last()->dateTime().addSecs(i));
        }
        nextPass();
        // Acceptance is tried in three ways: on the notification, through the full model and
        // through the pending model. Row 1 of the full model is n0, because row 0 holds the one
        // made before the loop.
        made[3]->setIsAccepted(true);
        all.setData(all.index(1, 0), true, int(Roles::AcceptedRole));
        pending.setData(pending.index(0, 0), true, int(Roles::AcceptedRole));
        made[5]->setType(Type::ErrorMessage);
        nextPass();
        // One from before the models plus six from the loop; accepted notifications stay in the
        // sorted list.
        EXPECT_EQ(sorted.rowCount(), 7);
        // The model has this manager already. Setting it again must leave the rows in step with
        // what the tester has seen.
        all.setManager(&manager);
        manager.clear();
        nextPass();
        EXPECT_EQ(all.rowCount(), 0);
        EXPECT_EQ(sorted.rowCount(), 0);
        EXPECT_EQ(pending.rowCount(), 0);
        EXPECT_EQ(status.rowCount(), 0);
        manager.createNotification(Type::WarningMessage, QStringLiteral("after"));
        nextPass();
        EXPECT_EQ(status.rowCount(), 1);
    }
    for (const auto& message : log.messages())
        EXPECT_NE(message.category, QStringLiteral("qt.modeltest")) << message.text.toStdString();
}

TEST(NotificationModels, RowsFollowTheManagerWithSingleInsertionsAndOneRemoval) {
    NotificationManagerImpl manager;
    NotificationModel model(&manager, nullptr);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    manager.createNotification(Type::InfoMessage, QStringLiteral("a"));
    manager.createNotification(Type::InfoMessage, QStringLiteral("b"));
    ASSERT_EQ(inserted.count(), 2);
    // The arguments of rowsInserted are parent, first row and last row, so the second notification
    // is appended as the range 1 to 1.
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 1);
    EXPECT_EQ(inserted.at(1).at(2).toInt(), 1);
    manager.clear();
    // clear() has to announce both rows as a single removal from 0 to 1, not one signal for each
    // row.
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 1);
}

TEST(NotificationModels, DataHeadersAndRoles) {
    NotificationManagerImpl manager;
    const auto made = manager.createNotification(Type::WarningMessage, QStringLiteral("T"), QStringLiteral("one\ntwo\nthree"));
    NotificationModel model(&manager, nullptr);
    EXPECT_EQ(model.columnCount(), 5);
    // A flat list has no children, so a valid parent index must give 0 rows.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.data(model.index(0, 0), int(Roles::DetailsRole)).toString(), QStringLiteral("one<br>two<br>three"));
    // Under DisplayRole the column selects the field: 0 the type, 1 the title, 3 the time and 4
    // the accepted state. The model's own roles reach their field from column 0.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).value<Type>(), Type::WarningMessage);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("T"));
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toDateTime(), made->dateTime());
    EXPECT_EQ(model.data(model.index(0, 4), Qt::DisplayRole).toBool(), false);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    {
        test::QtMessageCapture log;
        // 300 lies beyond the model's own roles, 257 to 261. Unlike ToolTipRole above, which just
        // gives an invalid value, it is also logged.
        EXPECT_FALSE(model.data(model.index(0, 0), 300).isValid());
        EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Unexpected role")), 1);
    }
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Message type"));
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Accepted"));
    EXPECT_FALSE(model.headerData(5, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // Row headers count from 1, so section 2 reads 3.
    EXPECT_EQ(model.headerData(2, Qt::Vertical, Qt::ToolTipRole).toString(), QStringLiteral("3"));
    {
        test::QtMessageCapture log;
        EXPECT_EQ(model.headerData(-1, Qt::Horizontal).toString(), QString());
        EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Unexpected role")), 1);
    }
    const auto names = model.roleNames();
    // The roles start one above Qt::UserRole, which is 256. QML delegates bind to these names, so
    // renaming one breaks them without a compile error.
    EXPECT_EQ(names.value(257), "type");
    EXPECT_EQ(names.value(258), "title");
    EXPECT_EQ(names.value(259), "details");
    EXPECT_EQ(names.value(260), "dateTime");
    EXPECT_EQ(names.value(261), "accepted");
    EXPECT_EQ(names.size(), 5);
}

TEST(NotificationModels, AcceptingThroughTheModel) {
    NotificationManagerImpl manager;
    const auto made = manager.createNotification(Type::ErrorMessage, QStringLiteral("e"));
    NotificationModel model(&manager, nullptr);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The title cannot be written through the model; the accepted state can.
    EXPECT_FALSE(model.setData(model.index(0, 0), true, int(Roles::TitleRole)));
    EXPECT_TRUE(model.setData(model.index(0, 0), true, int(Roles::AcceptedRole)));
    EXPECT_TRUE(made->isAccepted());
    // One change gives two signals. The first comes from the notification itself and has an empty
    // role list, which in Qt means that any role may have changed; the second comes from setData()
    // and names AcceptedRole.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed.at(0).at(2).value<QList<int>>().isEmpty());
    EXPECT_EQ(changed.at(1).at(2).value<QList<int>>(), QList<int>{int(Roles::AcceptedRole)});
    // Writing the same value still succeeds, but the notification does not change, so the count
    // rises from 2 to 3 and not to 4.
    EXPECT_TRUE(model.setData(model.index(0, 0), true, int(Roles::AcceptedRole)));
    EXPECT_EQ(changed.count(), 3) << "already accepted: only the model's own signal";
}

TEST(NotificationModels, PendingShowsTheMostSevereNewestFirst) {
    NotificationManagerImpl manager;
    const auto info = manager.createNotification(Type::InfoMessage, QStringLiteral("info"));
    const auto error1 = manager.createNotification(Type::ErrorMessage, QStringLiteral("error1"));
    const auto error2 = manager.createNotification(Type::ErrorMessage, QStringLiteral("error2"));
    PendingNotificationModel pending(&manager, nullptr);
    // Severity comes first and age second: both errors outrank the info, and error2 is the newer
    // of the two.
    EXPECT_EQ(pendingTitle(pending), QStringLiteral("error2"));
    error2->setIsAccepted(true);
    EXPECT_EQ(pendingTitle(pending), QStringLiteral("error1"));
    // Column 4 holds the accepted state, so writing it under DisplayRole accepts the notification
    // just as AcceptedRole does. The title in column 1 is refused further down.
    EXPECT_TRUE(pending.setData(pending.index(0, 4), true, Qt::DisplayRole));
    EXPECT_EQ(pendingTitle(pending), QStringLiteral("info"));
    EXPECT_FALSE(pending.setData(pending.index(0, 1), true, Qt::DisplayRole));
    EXPECT_TRUE(pending.setData(pending.index(0, 0), true, int(Roles::AcceptedRole)));
    EXPECT_EQ(pending.rowCount(), 0);
    // All three are accepted by now, so index(0, 0) is invalid and setData() has to refuse it
    // instead of looking for a notification.
    EXPECT_FALSE(pending.setData(pending.index(0, 0), true, int(Roles::AcceptedRole)));
}

TEST(NotificationModels, PendingRowIsReplacedOnlyByAMoreSevereOrNewerEqual) {
    NotificationManagerImpl manager;
    manager.createNotification(Type::ErrorMessage, QStringLiteral("first"));
    PendingNotificationModel pending(&manager, nullptr);
    // All signals go into one list because their order counts: a replacement must be a removal
    // followed by an insertion, never a dataChanged.
    QStringList events;
    QObject::connect(&pending, &QAbstractItemModel::rowsRemoved, [&] { events << "removed"; });
    QObject::connect(&pending, &QAbstractItemModel::rowsInserted, [&] { events << "inserted"; });
    QObject::connect(&pending, &QAbstractItemModel::dataChanged, [&] { events << "changed"; });
    // A warning ranks below the error on show, so no signal may be sent at all.
    manager.createNotification(Type::WarningMessage, QStringLiteral("warning"));
    EXPECT_TRUE(events.isEmpty());
    manager.createNotification(Type::ErrorMessage, QStringLiteral("second"));
    EXPECT_EQ(events, (QStringList{"removed", "inserted"}));
    EXPECT_EQ(pendingTitle(pending), QStringLiteral("second"));
    EXPECT_FALSE(pending.data(pending.index(0, 0), 300).isValid());
    EXPECT_EQ(pending.roleNames(), NotificationModel::notificationRoleNames());
}

TEST(NotificationModels, StatusCountsPendingNotificationsPerType) {
    NotificationManagerImpl manager;
    const auto error1 = manager.createNotification(Type::ErrorMessage, QStringLiteral("e1"));
    manager.createNotification(Type::InfoMessage, QStringLiteral("i"));
    manager.createNotification(Type::ErrorMessage, QStringLiteral("e2"));
    NotificationStatusModel status;
    status.setManager(&manager);
    EXPECT_EQ(status.rowCount(), 0) << "counts appear on the next pass";
    nextPass();
    using Row = std::pair<Type, qint64>;
    // The order follows the type and not the creation, as the first one made was an error.
    // Warnings have no pending notification and therefore no row.
    EXPECT_EQ(statusRows(status), (QList<Row>{{Type::InfoMessage, 1}, {Type::ErrorMessage, 2}}));
    EXPECT_EQ(status.data(status.index(1, 1), Qt::DisplayRole).toLongLong(), 2);
    // toLongLong() would convert an int just as well, so the stored type needs a check of its own.
    EXPECT_EQ(status.data(status.index(1, 1), Qt::DisplayRole).metaType(), QMetaType::fromType<qint64>());
    QSignalSpy reset(&status, &QAbstractItemModel::modelReset);
    error1->setIsAccepted(true);
    // Unlike the first fill, the new counts are there without nextPass(). They arrive as a full
    // reset, so a view loses its selection and current row.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(statusRows(status), (QList<Row>{{Type::InfoMessage, 1}, {Type::ErrorMessage, 1}}));
    EXPECT_EQ(status.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Count"));
    // In NotificationModel 258 is the title, so role numbers must not be carried over from one
    // model to the other.
    EXPECT_EQ(status.roleNames().value(258), "count");

    // The model outlives its manager.
    auto* shortLived = new NotificationManagerImpl();
    NotificationStatusModel other;
    other.setManager(shortLived);
    // The manager goes before the next pass, which is when the counts would first be filled, so
    // that pass must no longer use it.
    delete shortLived;
    nextPass();
    EXPECT_EQ(other.manager(), nullptr);
    EXPECT_EQ(other.rowCount(), 0);
}

TEST(NotificationModels, AllNotificationsNewestFirst) {
    NotificationManagerImpl manager;
    const auto earlier = manager.createNotification(Type::InfoMessage, QStringLiteral("earlier"));
    const auto later = manager.createNotification(Type::InfoMessage, QStringLiteral("later"));
    const auto same = manager.createNotification(Type::InfoMessage, QStringLiteral("same time"));
    earlier->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
    // The last two get equal times, so only the order of creation separates them, and the one made
    // later has to come first. The times are set before the model has a manager, so the sorting
    // must happen when it is attached.
    later->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(11, 0)));
    same->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(11, 0)));
    SortedNotificationModel sorted;
    QSignalSpy managerChanged(&sorted, &SortedNotificationModel::managerChanged);
    sorted.setManager(&manager);
    EXPECT_EQ(managerChanged.count(), 1);
    EXPECT_EQ(sorted.manager(), &manager);
    QStringList titles;
    for (int row = 0; row < sorted.rowCount(); ++row)
        titles << sorted.data(sorted.index(row, 0), int(Roles::TitleRole)).toString();
    EXPECT_EQ(titles, (QStringList{"same time", "later", "earlier"}));
    // The sorted model has to drop its rows at once, without a pass of the event loop.
    manager.clear();
    EXPECT_EQ(sorted.rowCount(), 0);
}

} // namespace
