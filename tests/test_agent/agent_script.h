#pragma once
// A UI test script's side of the program's test agent (127.0.0.1:13370), as the Python client
// (agent_client.py, AGENT_CLIENT_SCRIPT) speaks it: requests on one connection, one JSON object
// per reply. The event loop runs while the client does, so that a program started by the test
// is read and never blocks on a full pipe.
#include "support/patience.h"
#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

namespace tessarine::test {

class AgentScript {
public:
    static inline const int kPatienceMs = tessarine::testing::patienceMs(60000);

    static bool agentListens() {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, 13370);
        return probe.waitForConnected(1000);
    }

    // One connection, the requests one after another: one JSON object per reply.
    static QList<QJsonObject> ask(const QStringList& requests, int patienceMs = kPatienceMs) {
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("AGENT_CLIENT_PATIENCE_S"),
                           QString::number(std::max(1, patienceMs / 1000)));
        client.setProcessEnvironment(environment);
        client.start(QStringLiteral("python3"),
                     QStringList{QStringLiteral(AGENT_CLIENT_SCRIPT)} + requests);
        if (!QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, patienceMs) ||
            client.exitCode() != 0) {
            ADD_FAILURE() << client.readAllStandardError().toStdString();
            return {};
        }
        QList<QJsonObject> replies;
        for (const QByteArray& line : client.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                replies.append(QJsonDocument::fromJson(line).object());
        return replies;
    }
    static QJsonObject askOne(const QString& path, int patienceMs = kPatienceMs) {
        const auto replies = ask(
            {QString::fromUtf8(QJsonDocument(QJsonObject{{"path", path}}).toJson())}, patienceMs);
        return replies.isEmpty() ? QJsonObject() : replies.first();
    }
    static const QJsonArray elementsOf(const QJsonObject& reply) {
        return reply["reply"]["elements"].toArray();
    }
};

} // namespace tessarine::test
