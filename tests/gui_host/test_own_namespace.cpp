// The whole test program, its Qt application's threads and the servers it starts share a
// network namespace of their own, so that copies of it hold the same fixed ports at once.
#include "ftp_control.h"
#include "server_side_fixture.h"

#include "support/peer_process.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QSignalSpy>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

namespace tessarine::test {
namespace {

// The link's text names the namespace by its inode, in the form "net:[number]", so equal texts
// mean the same namespace. A failed read gives an empty string instead of throwing.
std::string namespaceOf(const std::string& procEntry) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + procEntry + "/ns/net", error).string();
}

using OwnNamespaceTest = ServerSideTest;

TEST_F(OwnNamespaceTest, HoldsEveryThreadAndServerOfTheProgram) {
    const std::string own = namespaceOf("self");
    // Rules out that two failed reads pass for the same namespace further down.
    ASSERT_FALSE(own.empty());
    EXPECT_NE(own, namespaceOf(std::to_string(getppid())))
        << "the program shares its starter's namespace";
    // "self" stands for the process and "thread-self" for the calling thread; a network namespace
    // belongs to each thread, so the two could differ.
    EXPECT_EQ(namespaceOf("thread-self"), own) << "the Qt application's thread";
    // Every thread running now, those that started before the tests among them.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        EXPECT_EQ(namespaceOf("self/task/" + task.path().filename().string()), own)
            << "thread " << task.path().filename();
    std::string qtThread;
    QThread* thread = QThread::create([&] { qtThread = namespaceOf("thread-self"); });
    thread->start();
    // The lambda writes to a local variable by reference, so the thread has to finish before that
    // is read, and before the thread object is deleted.
    ASSERT_TRUE(thread->wait());
    delete thread;
    EXPECT_EQ(qtThread, own) << "a thread started by Qt";
    EXPECT_EQ(namespaceOf(std::to_string(servers->server().pid())), own) << "the loopback server";
    EXPECT_EQ(namespaceOf(std::to_string(servers->ftp().pid())), own) << "the FTP server's script";
    // The daemon is a process apart from the script that was checked above, so its id comes from
    // its pid file.
    const std::string ftpd = testing::readFile(folder.file("side/ftp/pure-ftpd.pid"));
    // std::stoi throws on empty text; a newline after the number does no harm.
    ASSERT_FALSE(ftpd.empty());
    EXPECT_EQ(namespaceOf(std::to_string(std::stoi(ftpd))), own) << "pure-ftpd";
}

// The loopback server's name as its HTTP port on 127.0.0.1 tells it.
QString serverName() {
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* reply =
        manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1/api/core/v1/system"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The result is not checked: without an answer the JSON has no name, the function returns an
    // empty string, and the callers' comparisons fail.
    finished.wait(kPatienceMs);
    const QString name =
        QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("name")).toString();
    delete reply;
    return name;
}

// Gives the reply code to PASS, 230 for an accepted login, or 0 when an earlier step went wrong.
// The conditions run left to right, so the greeting is read before USER is sent.
int ftpLogin(const StorageLogin& login) {
    FtpControl control;
    if (!control.connectTo(21) || control.reply() != 220 ||
        control.command("USER " + login.user.toUtf8()) != 331)
        return 0;
    return control.command("PASS " + login.password.toUtf8());
}

const char* const kCopyOption = "--side-by-side-copy=";

// The name given to this copy by TwoCopiesHoldTheFixedPortsAtOnce, "" when not one.
QString copyName() {
    // "--side-by-side-copy=first" gives "first": the text after the 20 characters of the option.
    for (const QString& argument : QCoreApplication::arguments())
        if (argument.startsWith(QLatin1String(kCopyOption)))
            return argument.mid(static_cast<int>(std::strlen(kCopyOption)));
    return {};
}

// The child's half of TwoCopiesHoldTheFixedPortsAtOnce. It starts its servers, reports that it
// holds the ports, waits for "go", and then checks that its own servers still answer. In an
// ordinary run there is no copy option and it is skipped.
TEST(SideBySide, CopyHoldingTheFixedPorts) {
    const QString name = copyName();
    if (name.isEmpty())
        GTEST_SKIP() << "runs as a copy started by SideBySide.TwoCopiesHoldTheFixedPortsAtOnce";
    REQUIRE_PROCESS_NETWORK_NAMESPACE();
    testing::TempDir folder;
    // The name lets the HTTP answer tell this copy's server from the other's.
    testing::NamespacedServers servers(folder.file("side"), {"--name", name.toStdString()});
    ASSERT_TRUE(servers.ready());
    ASSERT_EQ(serverName(), name);
    std::printf("holding %s\n", name.toUtf8().constData());
    // Output that does not go to a terminal is buffered, so without the flush the parent would
    // wait for a line still held here.
    std::fflush(stdout);
    // Until the other copy holds the same ports too.
    std::string go;
    // If the parent goes away, the read ends with an empty string and the check below fails
    // instead of hanging.
    std::getline(std::cin, go);
    EXPECT_EQ(go, "go");
    EXPECT_EQ(serverName(), name) << "another copy's server answered";
    EXPECT_EQ(ftpLogin(defaultStorageLogin()), 230);
}

TEST(SideBySide, TwoCopiesHoldTheFixedPortsAtOnce) {
    // Keeps a copy from starting further copies, should this test ever be selected in one.
    if (!copyName().isEmpty())
        GTEST_SKIP() << "a copy starts no copies";
    char self[4096] = {};
    // readlink writes no terminating zero. The buffer starts zeroed and its last byte is held
    // back, so the path is always terminated.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string filter = "--gtest_filter=SideBySide.CopyHoldingTheFixedPorts";
    testing::PeerProcess first({self, filter, std::string(kCopyOption) + "first"});
    testing::PeerProcess second({self, filter, std::string(kCopyOption) + "second"});
    ASSERT_TRUE(first.started() && second.started());
    const auto patience = std::chrono::minutes(2);
    // Both copies are already running. "go" is sent only after both have reported, so there is a
    // moment when both hold the same port numbers.
    const std::string firstHolds = first.readUntil("holding first\n", patience);
    ASSERT_NE(firstHolds.find("holding first\n"), std::string::npos) << firstHolds;
    const std::string secondHolds = second.readUntil("holding second\n", patience);
    ASSERT_NE(secondHolds.find("holding second\n"), std::string::npos) << secondHolds;
    ASSERT_TRUE(first.write("go\n") && second.write("go\n"));
    // Collected before the exit codes are checked, so a failing copy's own log appears in the
    // message.
    const std::string firstOutput = first.readAll(patience);
    const std::string secondOutput = second.readAll(patience);
    EXPECT_EQ(first.wait(), 0) << firstOutput;
    EXPECT_EQ(second.wait(), 0) << secondOutput;
    // A skipped test also exits with 0, but then GoogleTest counts 0 passed tests; this shows that
    // the copy really ran.
    EXPECT_NE(firstOutput.find("[  PASSED  ] 1 test"), std::string::npos) << firstOutput;
    EXPECT_NE(secondOutput.find("[  PASSED  ] 1 test"), std::string::npos) << secondOutput;
}

} // namespace
} // namespace tessarine::test
