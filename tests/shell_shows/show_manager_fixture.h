#pragma once
// A show manager on a session linked to the loopback server, with the server's record of the
// HTTP requests it received and the notifications the operator was shown.
#include "support/own_notifications.h"
#include "commands/command_fixture.h"
#include "file_chooser_answer.h"
#include "traffic_record.h"

#include "common/config/serverconfigurationmodel.h"
#include "common/models/objecttreemodel.h"
#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/session/sceneobjectprovider.h"
#include "common/shell/showmanager.h"

#include <QtCore/QFile>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>

namespace tessarine::test {

// How many top-level widgets carry the name.
inline int topLevelCount(const QString& name) {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += int(widget->objectName() == name);
    return count;
}

template <typename Dialog>
Dialog* topLevelDialog(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name)
            return qobject_cast<Dialog*>(widget);
    return nullptr;
}

class ShowManagerTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        objects = std::make_unique<SceneObjectProvider>(scene, session->objectTreeModel(), nullptr,
                                                        nullptr);
        configuration = std::make_shared<ServerConfigurationModel>();
        configuration->setShowConfiguration(objects->showConfiguration());
        manager = std::make_unique<ShowManager>();
        manager->setServerConfigurationModel(configuration);
        // Made up front, as the main window does in its start: the tests look them up first.
        manager->makeDialogs();
        notificationsBefore = NotificationManagerImpl::instance()->notifications().size();
        // The session's own requests (library, events, system) share the manager: only the
        // show's replies count.
        replies = std::make_unique<QStringList>();
        replyWatch = QObject::connect(
            session->getQNetworkAccessManager(), &QNetworkAccessManager::finished,
            [this](QNetworkReply* reply) {
                if (reply->url().path().contains(QLatin1String("/api/core/v1/show/")))
                    replies->append(reply->url().path());
            });
    }
    void TearDown() override {
        QObject::disconnect(replyWatch);
        replies.reset();
        manager.reset();
        configuration.reset();
        objects.reset();
        CommandTest::TearDown();
    }

    // Every HTTP request the server received so far, as "METHOD target body", followed by
    // "\ntype <content type>" when it had one.
    std::vector<std::string> httpLines() const {
        std::vector<std::string> lines;
        std::ifstream record(recordFile());
        for (std::string line; std::getline(record, line);) {
            if (line.rfind("http ", 0) == 0)
                lines.push_back(line.substr(5));
            else if (line.rfind("type ", 0) == 0 && !lines.empty())
                lines.back() += "\n" + line;
        }
        return lines;
    }
    // The show requests among them since markShowLines().
    std::vector<std::string> showLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : httpLines())
            if (line.find(" /api/core/v1/show/") != std::string::npos)
                lines.push_back(line);
        lines.erase(lines.begin(), lines.begin() + std::min(showLinesBefore_, lines.size()));
        return lines;
    }
    void markShowLines() {
        showLinesBefore_ = 0;
        showLinesBefore_ = showLines().size();
    }
    // The server's working show as it exports it, fetched past the session.
    QByteArray serverShow() {
        const HttpAnswer answer = rawRequest(80, "GET", "/api/core/v1/show/current");
        EXPECT_EQ(answer.status, 200);
        markShowLines();
        return QByteArray::fromStdString(answer.body);
    }
    // Waits until the session's network access manager has finished count replies of the show.
    bool waitForReplies(qsizetype count) {
        return waitFor([&] { return replies->size() >= count; });
    }
    QList<QSharedPointer<Notification>> newNotifications() const {
        return NotificationManagerImpl::instance()->notifications().mid(notificationsBefore);
    }
    // "title: details" of each of the show manager's new notices.
    QStringList told() const {
        QStringList texts;
        for (const auto& notification : tessarine::testing::ownNotifications(notificationsBefore))
            texts << notification->title() + ": " + notification->details();
        return texts;
    }
    QString writeFile(const char* name, const QByteArray& bytes) {
        const QString path = QString::fromStdString(folder.file(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    std::unique_ptr<SceneObjectProvider> objects;
    std::shared_ptr<ServerConfigurationModel> configuration;
    std::unique_ptr<ShowManager> manager;
    std::unique_ptr<QStringList> replies;
    QMetaObject::Connection replyWatch;
    qsizetype notificationsBefore = 0;

private:
    size_t showLinesBefore_ = 0;
};

} // namespace tessarine::test
