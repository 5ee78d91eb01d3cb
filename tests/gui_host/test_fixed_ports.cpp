// Qt clients reach the server side on the desktop program's fixed ports of 127.0.0.1, which
// belong to this test program alone.
#include "ftp_control.h"
#include "server_side_fixture.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QSignalSpy>

#include <filesystem>
#include <set>
#include <string>

namespace tessarine::test {
namespace {

using FixedPortsTest = ServerSideTest;

TEST_F(FixedPortsTest, PatchLinkOn11060AnswersAQtSocket) {
    QTcpSocket link;
    link.connectToHost(QHostAddress::LocalHost, 11060);
    ASSERT_TRUE(link.waitForConnected(kPatienceMs)) << link.errorString().toStdString();
    // The newline ends the request; the answer is read as one line too.
    link.write("{\"op\":\"get\",\"path\":\"/device/system\"}\n");
    // Data may arrive in pieces, so this waits until a whole line is buffered. The time limit
    // applies to each wait, not to the whole answer.
    while (!link.canReadLine())
        ASSERT_TRUE(link.waitForReadyRead(kPatienceMs)) << "no answer on the patch link";
    EXPECT_TRUE(link.readLine().contains("/device/system/properties/hostname"));
}

TEST_F(FixedPortsTest, HttpOn80AnswersQNetworkAccessManager) {
    QNetworkAccessManager manager;
    // Keeps the request away from any proxy set for the application or the system, which could not
    // reach this 127.0.0.1.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* reply =
        manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1/api/core/v1/system"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Waiting runs the event loop, which the request needs to make progress. The spy is connected
    // before that, so it cannot miss the signal.
    ASSERT_TRUE(finished.wait(kPatienceMs));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(
        QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("name")).toString(),
        QStringLiteral("loopback"));
    reply->deleteLater();
}

TEST_F(FixedPortsTest, PreviewOn11061AcceptsAQtSocket) {
    QTcpSocket preview;
    preview.connectToHost(QHostAddress::LocalHost, 11061);
    EXPECT_TRUE(preview.waitForConnected(kPatienceMs)) << preview.errorString().toStdString();
}

TEST_F(FixedPortsTest, FtpOn21TakesOnlyTheProgramsDefaultLogin) {
    // The code is the reply that settles the login, whether it comes after USER or already instead
    // of the password prompt.
    struct Case {
        const char* what;
        QByteArray user;
        QByteArray password;
        int code;
    };
    const Case cases[] = {
        {"the program's default login", login.user.toUtf8(), login.password.toUtf8(), 230},
        {"a wrong password", login.user.toUtf8(), "wrong", 530},
        {"an anonymous login", "anonymous", "guest@example.invalid", 530},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new connection for each case, so no login state carries over from the one before.
        FtpControl control;
        ASSERT_TRUE(control.connectTo(21));
        // The greeting has to be read first; otherwise its 220 would be taken for the reply to
        // USER.
        ASSERT_EQ(control.reply(), 220);
        const int user = control.command("USER " + c.user);
        // pure-ftpd refuses an anonymous login at once, or asks for the password.
        if (user == 331)
            EXPECT_EQ(control.command("PASS " + c.password), c.code);
        else
            EXPECT_EQ(user, c.code);
    }
}

TEST_F(FixedPortsTest, FtpOn21ListsTheMediaFolderOverAPassiveDataConnection) {
    FtpControl control;
    ASSERT_TRUE(control.connectTo(21));
    ASSERT_EQ(control.reply(), 220);
    ASSERT_EQ(control.command("USER " + login.user.toUtf8()), 331);
    ASSERT_EQ(control.command("PASS " + login.password.toUtf8()), 230);
    // The port is built from the last two numbers of the PASV reply: 117 and 48 would give 117 *
    // 256 + 48 = 30000. A result of 0 means there is no data connection to use.
    const quint16 port = control.passivePort();
    ASSERT_NE(port, 0);
    QTcpSocket data;
    // The data connection is opened before NLST, since the listing travels over it while the
    // control connection carries only the reply codes 150 and 226.
    data.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(data.waitForConnected(kPatienceMs));
    ASSERT_EQ(control.command("NLST"), 150);
    // The server marks the end of the listing by closing the data connection; the closing 226 is
    // read after that.
    const QByteArray listing = readUntilClosed(data);
    EXPECT_EQ(control.reply(), 226);

    // NLST names the folder's entries, "." and ".." among them.
    std::set<std::string> listed;
    // Trimming removes the carriage return that splitting at "\n" leaves behind, and the empty
    // piece after the last line is dropped.
    for (const QByteArray& line : listing.split('\n'))
        if (const QByteArray name = line.trimmed(); !name.isEmpty() && name != "." && name != "..")
            listed.insert(name.toStdString());
    std::set<std::string> onDisk;
    for (const auto& entry : std::filesystem::directory_iterator(servers->mediaFolder()))
        if (entry.path().filename().string().front() != '.')
            onDisk.insert(entry.path().filename().string());
    // Without this, an empty folder and an empty listing would agree and the test would prove
    // nothing.
    EXPECT_FALSE(onDisk.empty()) << "the server wrote no demo media";
    EXPECT_EQ(listed, onDisk);
}

} // namespace
} // namespace tessarine::test
