/*
 * Checks which notifications join the manager's list, which signals follow, and how notifications
 * are printed and escaped. A notification built with a manager hands itself over on a later pass
 * of the event loop, while createNotification lists it at once, so several tests call nextPass()
 * to see what the late hand-over does. The tests before the last one use local managers, so no
 * list carries over from one to the next.
 */
#include "common/notifications/notificationmanagerimpl.h"

#include "event_pass.h"
#include "qt_message_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>

using namespace tessarine;
using Type = Notification::MessageType;

namespace {

using tessarine::test::nextPass;

TEST(NotificationManager, CreateListsOnceLogsOnceAndSignalsInOrder) {
    NotificationManagerImpl manager;
    QStringList order;
    QObject::connect(&manager, &NotificationManager::notificationAdded, [&] { order << "added"; });
    QObject::connect(&manager, &NotificationManager::notificationsChanged, [&] { order << "changed"; });
    // Capturing starts before the creation, since the log line is written during
    // createNotification.
    test::QtMessageCapture log;
    const QSharedPointer<Notification> made = manager.createNotification(Type::ErrorMessage, QStringLiteral("Disk full"));
    ASSERT_EQ(manager.notifications(), NotificationList{made});
    EXPECT_EQ(made->details(), QString());
    EXPECT_EQ(made->type(), Type::ErrorMessage);
    EXPECT_FALSE(made->isAccepted());
    EXPECT_EQ(order, (QStringList{"added", "changed"}));
    // The expected text stops at the opening quote of the time, which differs on every run.
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Adding new notification <Notification ERROR: \"Disk full\" - \"\", \"")), 1);
    const auto messages = log.messages();
    // Must end the test on an empty log, because front() on an empty container is undefined.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().category, QStringLiteral("gui"));

    // Lets the hand-over queued by the notification's constructor run. The notification is already
    // listed by then, so list, signals and log must stay as they were.
    nextPass();
    EXPECT_EQ(manager.notifications().size(), 1);
    EXPECT_EQ(order.size(), 2) << "the deferred hand-over changes nothing";
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Adding new notification")), 1);
}

TEST(NotificationManager, AddingAListedNotificationIsRefusedSilently) {
    NotificationManagerImpl manager;
    const auto made = manager.createNotification(Type::InfoMessage, QStringLiteral("a"), QStringLiteral("b"));
    QSignalSpy added(&manager, &NotificationManager::notificationAdded);
    QSignalSpy changed(&manager, &NotificationManager::notificationsChanged);
    // A listed notification and a null pointer are both turned down with false, and neither emits
    // a signal.
    EXPECT_FALSE(manager.addNotification(made));
    EXPECT_FALSE(manager.addNotification({}));
    EXPECT_EQ(added.count() + changed.count(), 0);
    EXPECT_EQ(manager.notifications().size(), 1);
}

TEST(NotificationManager, OnePropertyChangeGivesOneNotificationChanged) {
    NotificationManagerImpl manager;
    const auto made = manager.createNotification(Type::InfoMessage, QStringLiteral("a"));
    QSignalSpy titleChanged(made.data(), &Notification::titleChanged);
    QSignalSpy changed(&manager, &NotificationManager::notificationChanged);
    made->setTitle(QStringLiteral("b"));
    EXPECT_EQ(titleChanged.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QSharedPointer<Notification>>(), made);
    // Setting the value it already has emits nothing. The five setters after it each change a
    // property, so with the first title change notificationChanged comes to 1 + 5 = 6, while
    // titleChanged stays at 1.
    made->setTitle(QStringLiteral("b"));
    made->setIsAccepted(true);
    made->setIsAccepted(false);
    made->setType(Type::WarningMessage);
    made->setDetails(QStringLiteral("d"));
    // Adding a second to the current value guarantees a real change, whatever time the
    // notification was made.
    made->setDateTime(made->dateTime().addSecs(1));
    EXPECT_EQ(titleChanged.count(), 1);
    EXPECT_EQ(changed.count(), 6);
}

TEST(NotificationManager, ClearEmitsOnceAndStopsObserving) {
    NotificationManagerImpl manager;
    QSignalSpy changed(&manager, &NotificationManager::notificationsChanged);
    // Clearing emits notificationsChanged even when the list was already empty.
    manager.clear();
    EXPECT_EQ(changed.count(), 1);

    const auto held = manager.createNotification(Type::InfoMessage, QStringLiteral("held"));
    QSignalSpy notificationChanged(&manager, &NotificationManager::notificationChanged);
    QSignalSpy added(&manager, &NotificationManager::notificationAdded);
    manager.clear();
    // The caller's pointer keeps the object alive after the clear, so its own signals still fire.
    // The manager must have dropped its connection, or notificationChanged would be counted here.
    held->setTitle(QStringLiteral("changed after clear"));
    EXPECT_EQ(notificationChanged.count(), 0);
    EXPECT_EQ(added.count(), 0);
}

TEST(NotificationManager, ClearedNotificationStaysClearedAfterItsDeferredHandOver) {
    NotificationManagerImpl manager;
    const auto held = manager.createNotification(Type::ErrorMessage, QStringLiteral("held by caller"));
    // The returned shared pointer dies at the end of this statement, which leaves the manager's
    // list as the only owner. QPointer watches the object without keeping it alive, so it turns
    // null once clear() lets go.
    QPointer<Notification> unheld = manager.createNotification(Type::ErrorMessage, QStringLiteral("unheld")).data();
    manager.clear();
    EXPECT_TRUE(unheld.isNull()) << "nothing else held it";
    QSignalSpy added(&manager, &NotificationManager::notificationAdded);
    // The hand-over of the held notification is still pending after the clear. It must not put the
    // notification back in the list.
    nextPass();
    EXPECT_TRUE(manager.notifications().isEmpty());
    EXPECT_EQ(added.count(), 0);
}

TEST(NotificationManager, DirectlyMadeNotificationJoinsOnTheNextPass) {
    NotificationManagerImpl manager;
    // The constructor runs before the QSharedPointer exists, so the notification can't be listed
    // yet. Putting the hand-over off to the next pass gives the caller time to wrap it.
    QSharedPointer<Notification> made(new Notification(&manager, Type::WarningMessage, QStringLiteral("t"), QStringLiteral("d")));
    EXPECT_TRUE(manager.notifications().isEmpty());
    nextPass();
    EXPECT_EQ(manager.notifications(), NotificationList{made});

    // Without a shared pointer, or without a manager, the hand-over does nothing.
    auto* bare = new Notification(&manager);
    QSharedPointer<Notification> orphan(new Notification(nullptr));
    nextPass();
    EXPECT_EQ(manager.notifications().size(), 1);
    // No shared pointer owns this one, so the test deletes it itself.
    delete bare;
}

TEST(NotificationManager, DebugForm) {
    Notification notification(nullptr, Notification::MessageType(7), QStringLiteral("T"), QStringLiteral("D"));
    notification.setDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123)));
    QString text;
    QDebug(&text) << notification;
    EXPECT_EQ(text, QStringLiteral("<Notification ???: \"T\" - \"D\", \"14:07:09.123\"> ")) << "the restored spacing adds the usual space";
    // The stream appends to the string, so the first text has to go before the second is compared.
    text.clear();
    QDebug(&text) << Type::CheckedMessage << Type::InfoMessage;
    EXPECT_EQ(text, QStringLiteral("CHECKED INFO "));
}

TEST(NotificationManager, OutsideTextIsShownAsPlainText) {
    NotificationManagerImpl manager;
    const auto made = manager.createPlainTextNotification(
        Type::ErrorMessage, QStringLiteral("<img src=x>"), QStringLiteral("<a href='file:///etc'>click</a> & more"));
    // The characters <, > and & are escaped, while the single quotes in the details stay as they
    // are.
    EXPECT_EQ(made->title(), QStringLiteral("&lt;img src=x&gt;"));
    EXPECT_EQ(made->details(), QStringLiteral("&lt;a href='file:///etc'&gt;click&lt;/a&gt; &amp; more"));
    const auto own = manager.createNotification(Type::InfoMessage, QStringLiteral("<b>Saved</b>"));
    EXPECT_EQ(own->title(), QStringLiteral("<b>Saved</b>")) << "the program's own texts keep their markup";
}

TEST(NotificationManager, ProcessWideInstanceIsOne) {
    NotificationManagerImpl* manager = NotificationManagerImpl::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, NotificationManagerImpl::instance());
    EXPECT_NE(qobject_cast<NotificationManager*>(manager), nullptr);
    // With no parent, no other QObject deletes the shared instance.
    EXPECT_EQ(manager->parent(), nullptr);
}

} // namespace
