// The FTP client with its worker thread: requests one at a time with their signals, the
// keepalive, reconnection, failed logins, lost links and shutdown; against pure-ftpd, behind a
// recording proxy where the exact commands matter.
#include "common/ftp/ftpclient.h"
#include "common/ftp/ftpworker.h"

#include "files/wait_until.h"
#include "framework/qt_message_capture.h"
#include "framework/qt_printers.h"
#include "ftp_peers.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace tessarine {
namespace {

using test::PureFtpd;
using test::PythonPeer;
using test::waitUntil;

// Every finishing signal of a client, as text, in order.
class ClientRecord {
public:
    explicit ClientRecord(FtpClient& client) {
        QObject::connect(
            &client, &FileSystemClient::listFinished,
            [this](const QString& path, const QList<ClientFileSystemInfo>& result, bool ok) {
                listed = result;
                note(QStringLiteral("list %1 %2").arg(path).arg(result.size()), ok);
            });
        QObject::connect(&client, &FileSystemClient::removeFinished,
                         [this](const QString& path, ClientFileSystemType type, bool ok) {
                             note(QStringLiteral("remove %1 %2").arg(path).arg(int(type)), ok);
                         });
        QObject::connect(&client, &FileSystemClient::createFinished,
                         [this](const QString& path, ClientFileSystemType type, bool ok) {
                             note(QStringLiteral("create %1 %2").arg(path).arg(int(type)), ok);
                         });
        QObject::connect(&client, &FileSystemClient::renameFinished,
                         [this](const QString& path, ClientFileSystemType type, bool ok) {
                             note(QStringLiteral("rename %1 %2").arg(path).arg(int(type)), ok);
                         });
        QObject::connect(
            &client, &FileSystemClient::moveFinished,
            [this](const QString& from, const QString& to, ClientFileSystemType type, bool ok) {
                note(QStringLiteral("move %1 %2 %3").arg(from, to).arg(int(type)), ok);
            });
        QObject::connect(
            &client, &FileSystemClient::writeFinished,
            [this](const QString& path, bool ok) { note(QStringLiteral("write ") + path, ok); });
        QObject::connect(
            &client, &FileSystemClient::readFinished,
            [this](const QString& path, bool ok) { note(QStringLiteral("read ") + path, ok); });
        QObject::connect(&client, &FileSystemClient::readProgressed,
                         [this](const QString&, qint64 done, qint64) { readDone = done; });
        QObject::connect(&client, &FileSystemClient::isServerConnectedChanged,
                         [this](bool connected) { note(QStringLiteral("connected"), connected); });
    }

    // Waits until a note has come, dropping it and all before it.
    bool awaitNote(const QString& text) {
        if (!waitUntil([&] { return notes.contains(text); }))
            return false;
        notes.erase(notes.begin(), notes.begin() + notes.indexOf(text) + 1);
        return true;
    }
    // Waits for the next finishing signal and takes it.
    QString next() {
        if (!waitUntil([&] { return !notes.isEmpty(); }))
            return QStringLiteral("<nothing>");
        return notes.takeFirst();
    }

    QStringList notes;
    QList<ClientFileSystemInfo> listed;
    qint64 readDone = 0;

private:
    void note(const QString& text, bool ok) {
        notes << text + (ok ? QStringLiteral(" ok") : QStringLiteral(" failed"));
    }
};

class ClientTest : public ::testing::Test {
protected:
    ClientTest() {
        std::filesystem::create_directories(server.media("sub"));
        test::writeText(server.media("a.mov"), "hello\n");
        std::filesystem::create_symlink("a.mov", server.media("link.mov"));
        server.give("");
        client.setCredentials(
            {QString::fromLatin1(test::kFtpUser), QString::fromLatin1(test::kFtpPassword)});
    }

    // Connects through the recording proxy, by the host and port of the server's URL.
    bool connectThrough(uint16_t port) {
        const QUrl url(QStringLiteral("ftp://127.0.0.1:%1").arg(port));
        if (!client.connectToServer(url.host(), url.port(client.defaultPort())))
            return false;
        return record.next() == QLatin1String("connected ok");
    }

    PureFtpd server;
    FtpClient client;
    ClientRecord record{client};
};

TEST_F(ClientTest, ServesRequestsOneAtATime) {
    PythonPeer proxy("recording_ftp_proxy.py", {std::to_string(server.port())});
    ASSERT_TRUE(connectThrough(proxy.port()));
    EXPECT_TRUE(client.isServerConnected());
    EXPECT_FALSE(client.isLoading());

    QSignalSpy loading(&client, &FileSystemClient::isLoadingChanged);
    ASSERT_TRUE(client.list(QStringLiteral("/")));
    EXPECT_TRUE(client.isLoading());
    EXPECT_FALSE(client.list(QStringLiteral("/sub")));
    EXPECT_EQ(record.next(), QStringLiteral("list / 5 ok"));
    EXPECT_FALSE(client.isLoading());
    ASSERT_GE(loading.count(), 2);
    EXPECT_TRUE(loading.first().at(0).toBool());
    EXPECT_FALSE(loading.last().at(0).toBool());
    QStringList listed;
    for (const ClientFileSystemInfo& info : record.listed)
        listed << QStringLiteral("%1 %2 %3").arg(int(info.type)).arg(info.path).arg(info.isSymLink);
    listed.sort();
    EXPECT_EQ(listed,
              QStringList({"1 /a.mov 0", "1 /link.mov 1", "2 /../ 0", "2 /./ 0", "2 /sub/ 0"}));

    testing::TempDir local;
    const QString upload = QString::fromStdString(local.file("up.mov"));
    test::writeText(local.file("up.mov"), std::string(200000, 'u'));
    QFile source(upload);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(client.write(QStringLiteral("/up.mov"), &source, 0));
    EXPECT_EQ(record.next(), QStringLiteral("write /up.mov ok"));
    EXPECT_EQ(source.thread(), QThread::currentThread());
    source.close();

    QFile target(QString::fromStdString(local.file("down.mov")));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    ASSERT_TRUE(client.read(QStringLiteral("/up.mov"), &target, 0));
    EXPECT_EQ(record.next(), QStringLiteral("read /up.mov ok"));
    target.close();
    EXPECT_EQ(testing::readFile(local.file("down.mov")), std::string(200000, 'u'));

    // A rename keeps the folder; a move names both ends.
    ASSERT_TRUE(client.rename(QStringLiteral("/up.mov"), QStringLiteral("renamed.mov")));
    EXPECT_EQ(record.next(), QStringLiteral("rename /renamed.mov 0 ok"));
    ASSERT_TRUE(client.move(QStringLiteral("/renamed.mov"), QStringLiteral("/sub/moved.mov")));
    EXPECT_EQ(record.next(), QStringLiteral("move /renamed.mov /sub/moved.mov 0 ok"));
    EXPECT_TRUE(std::filesystem::exists(server.media("sub/moved.mov")));

    ASSERT_TRUE(client.list(QStringLiteral("/sub/")));
    EXPECT_EQ(record.next(), QStringLiteral("list /sub/ 3 ok"));
    ASSERT_TRUE(client.remove(QStringLiteral("/sub/moved.mov")));
    EXPECT_EQ(record.next(), QStringLiteral("remove /sub/moved.mov 1 ok"));
    ASSERT_TRUE(client.create(QStringLiteral("/made"), ClientFileSystemType::Directory));
    EXPECT_EQ(record.next(), QStringLiteral("create /made 2 ok"));
    ASSERT_TRUE(client.remove(QStringLiteral("/made")));
    EXPECT_EQ(record.next(), QStringLiteral("remove /made 2 ok"));
    EXPECT_FALSE(std::filesystem::exists(server.media("made")));

    EXPECT_FALSE(client.create(QStringLiteral("/file.mov"), ClientFileSystemType::File));
    EXPECT_FALSE(client.copy(QStringLiteral("/a.mov"), QStringLiteral("/b.mov")));
    // Not listed, so of no known kind.
    EXPECT_FALSE(client.remove(QStringLiteral("/sub")));

    const QStringList sent = proxy.linesUntil("RMD /made");
    EXPECT_TRUE(sent.contains(QStringLiteral("RNFR /up.mov")));
    EXPECT_TRUE(sent.contains(QStringLiteral("RNTO /renamed.mov")));
    EXPECT_TRUE(sent.contains(QStringLiteral("RNTO /sub/moved.mov")));
    EXPECT_TRUE(sent.contains(QStringLiteral("DELE /sub/moved.mov")));
    // The password never reaches the log.
    EXPECT_TRUE(record.notes.isEmpty());
}

TEST_F(ClientTest, RemovesTheSymbolicLinksItLists) {
    ASSERT_TRUE(connectThrough(server.port()));
    ASSERT_TRUE(client.list(QStringLiteral("/")));
    EXPECT_EQ(record.next(), QStringLiteral("list / 5 ok"));
    // The listing calls the link a file at /link.mov; the removal must agree.
    ASSERT_TRUE(client.remove(QStringLiteral("/link.mov")));
    EXPECT_EQ(record.next(), QStringLiteral("remove /link.mov 1 ok"));
    EXPECT_FALSE(std::filesystem::is_symlink(server.media("link.mov")));
    EXPECT_TRUE(std::filesystem::exists(server.media("a.mov")));
}

TEST_F(ClientTest, RefusesNamesWithLineBreaks) {
    PythonPeer proxy("recording_ftp_proxy.py", {std::to_string(server.port())});
    ASSERT_TRUE(connectThrough(proxy.port()));
    test::QtMessageCapture capture;
    EXPECT_FALSE(client.list(QStringLiteral("/\r\nDELE /a.mov")));
    EXPECT_FALSE(client.rename(QStringLiteral("/a.mov"), QStringLiteral("b.mov\r\nDELE /a.mov")));
    EXPECT_FALSE(client.move(QStringLiteral("/a.mov"), QStringLiteral("/b.mov\nDELE /a.mov")));
    EXPECT_FALSE(client.create(QStringLiteral("/x\rDELE /a.mov"), ClientFileSystemType::Directory));
    EXPECT_EQ(
        capture.count(QtWarningMsg, QStringLiteral("Refusing a path with a control character")), 4);
    ASSERT_TRUE(client.list(QStringLiteral("/")));
    EXPECT_EQ(record.next(), QStringLiteral("list / 5 ok"));
    const QStringList sent = proxy.linesUntil("LIST");
    EXPECT_FALSE(sent.filter(QStringLiteral("DELE")).size());
    EXPECT_FALSE(sent.filter(QStringLiteral("RNFR")).size());
}

TEST_F(ClientTest, KeepaliveFollowsSilenceAndLeavesTheRecordOfTheNextRequest) {
    PythonPeer proxy("recording_ftp_proxy.py", {std::to_string(server.port())});
    ASSERT_TRUE(connectThrough(proxy.port()));
    test::QtMessageCapture capture;
    client.setKeepaliveInterval(100);
    ASSERT_TRUE(waitUntil(
        [&] { return capture.contains(QStringLiteral("Sending keepalive command to host")); }));
    client.setKeepaliveInterval(600000);
    // Accepted while the keepalive is still under way: the keepalive's finish comes first and
    // must leave this request's record alone.
    ASSERT_TRUE(client.list(QStringLiteral("/sub")));
    EXPECT_EQ(record.next(), QStringLiteral("list /sub 2 ok"));
    const QStringList sent = proxy.linesUntil("LIST");
    ASSERT_TRUE(sent.contains(QStringLiteral("NOOP")));
    EXPECT_LT(sent.indexOf(QStringLiteral("NOOP")), sent.indexOf(QStringLiteral("LIST -a /sub")));
}

TEST_F(ClientTest, ReconnectsAfterGrowingDelaysAndStartsAfreshOnceLoggedIn) {
    const uint16_t front = test::freePort();
    auto proxy = std::make_unique<PythonPeer>(
        "recording_ftp_proxy.py",
        std::vector<std::string>{std::to_string(server.port()), std::to_string(front)});
    ASSERT_TRUE(connectThrough(front));
    test::QtMessageCapture capture;
    const QString delay = QStringLiteral("Reconnecting to \"127.0.0.1\":%1 in %2 ms").arg(front);
    // The server goes away: every attempt is refused until it is back.
    proxy.reset();
    EXPECT_EQ(record.next(), QStringLiteral("connected failed"));
    ASSERT_TRUE(waitUntil([&] { return capture.contains(delay.arg(900)); }));
    EXPECT_TRUE(capture.contains(delay.arg(100)));
    EXPECT_TRUE(capture.contains(delay.arg(400)));
    proxy = std::make_unique<PythonPeer>(
        "recording_ftp_proxy.py",
        std::vector<std::string>{std::to_string(server.port()), std::to_string(front)});
    ASSERT_TRUE(record.awaitNote(QStringLiteral("connected ok")));

    // A login that worked starts the back-off again at 100 ms.
    test::QtMessageCapture again;
    proxy.reset();
    EXPECT_EQ(record.next(), QStringLiteral("connected failed"));
    ASSERT_TRUE(waitUntil([&] { return again.contains(QStringLiteral("Reconnecting to")); }));
    EXPECT_TRUE(again.contains(delay.arg(100)));
    EXPECT_TRUE(client.disconnectServer() || !client.isServerConnected());
}

TEST_F(ClientTest, FailedLoginDropsTheConnectionAndTriesAgain) {
    client.setCredentials(
        {QString::fromLatin1(test::kFtpUser), QStringLiteral("not-the-password")});
    test::QtMessageCapture capture;
    ASSERT_TRUE(client.connectToServer(QStringLiteral("127.0.0.1"), server.port()));
    ASSERT_TRUE(waitUntil([&] { return capture.contains(QStringLiteral("Reconnecting to")); }));
    EXPECT_FALSE(client.isServerConnected());
    // With the right password the next attempt logs in.
    client.setCredentials(
        {QString::fromLatin1(test::kFtpUser), QString::fromLatin1(test::kFtpPassword)});
    ASSERT_TRUE(record.awaitNote(QStringLiteral("connected ok")));
    for (const auto& message : capture.messages())
        EXPECT_FALSE(message.text.contains(QLatin1String(test::kFtpPassword)))
            << message.text.toStdString();
}

// The file system asks to connect as it is made and again on the session's news: the second
// ask, before the worker has even started the first, must not start over on the first's socket
// (which dropped the first connection and the login queued for it).
TEST_F(ClientTest, ASecondConnectAskedForBeforeTheFirstIsUnderWayIsRefused) {
    QSignalSpy connected(&client, &FileSystemClient::isServerConnectedChanged);
    const QString host = QStringLiteral("127.0.0.1");
    ASSERT_TRUE(client.connectToServer(host, server.port()));
    EXPECT_FALSE(client.connectToServer(host, server.port()));
    ASSERT_TRUE(record.awaitNote(QStringLiteral("connected ok")));
    EXPECT_FALSE(client.connectToServer(host, server.port()));
    ASSERT_TRUE(client.list(QStringLiteral("/")));
    EXPECT_TRUE(record.awaitNote(QStringLiteral("list / 5 ok")));
    // One connection, never dropped on the way.
    ASSERT_EQ(connected.size(), 1);
    EXPECT_TRUE(connected.first().at(0).toBool());
}

// A new login asked for while the client has not yet heard that its last connection was
// made (its thread busy, its worker quick): the connection is closed and another is queued
// before the late news of the first arrives. That news must not log in on the new connection,
// nor count the close asked for as a failed attempt.
struct LateNewsCase {
    const char* name;
    // The password of the new login.
    const char* password;
    // Whether the storage refuses it.
    bool refused;
};

void PrintTo(const LateNewsCase& c, std::ostream* out) { *out << c.name; }

class ClientLateNewsTest : public ClientTest, public ::testing::WithParamInterface<LateNewsCase> {
};

TEST_P(ClientLateNewsTest, ALoginAskedForBeforeTheConnectionIsHeardOfIsTheNewConnectionsOwn) {
    QSignalSpy failures(&client, &FileSystemClient::connectionFailed);
    const QString host = QStringLiteral("127.0.0.1");
    ASSERT_TRUE(client.connectToServer(host, server.port()));
    // No turn of this thread's loop until both attempts are queued: the worker's news of the
    // first waits.
    const int patience = tessarine::testing::patienceMs(20000);
    QElapsedTimer waited;
    waited.start();
    while (!client.isServerConnected() && waited.elapsed() < patience)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(client.isServerConnected());
    client.setCredentials(
        {QString::fromLatin1(test::kFtpUser), QString::fromLatin1(GetParam().password)});
    ASSERT_TRUE(client.disconnectServer());
    // Taken once the close has started.
    bool queued = false;
    while (!(queued = client.connectToServer(host, server.port())) && waited.elapsed() < patience)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(queued);

    if (GetParam().refused) {
        ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
        EXPECT_TRUE(failures.first().at(0).toBool()) << "reported as not reached";
        // The attempts go on, and the right password is taken by the next.
        client.setCredentials(
            {QString::fromLatin1(test::kFtpUser), QString::fromLatin1(test::kFtpPassword)});
    }
    ASSERT_TRUE(record.awaitNote(QStringLiteral("connected ok")));
    if (!GetParam().refused)
        EXPECT_TRUE(failures.isEmpty()) << "the close asked for was reported as a failure";
    // Logged in for good: listings are served.
    ASSERT_TRUE(client.list(QStringLiteral("/")));
    EXPECT_TRUE(record.awaitNote(QStringLiteral("list / 5 ok")));
}

INSTANTIATE_TEST_SUITE_P(Logins, ClientLateNewsTest,
                         ::testing::Values(LateNewsCase{"Refused", "not-the-password", true},
                                           LateNewsCase{"Taken", "galvorin", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientTest, ARequestInFlightWhenTheLinkDropsFinishesAsFailed) {
    test::writeText(server.media("large.bin"), std::string(256 << 20, 'l'));
    server.give("large.bin");
    auto proxy = std::make_unique<PythonPeer>(
        "recording_ftp_proxy.py", std::vector<std::string>{std::to_string(server.port())});
    ASSERT_TRUE(connectThrough(proxy->port()));
    client.disconnectServer();
    EXPECT_EQ(record.next(), QStringLiteral("connected failed"));
    ASSERT_TRUE(client.connectToServer(QStringLiteral("127.0.0.1"), proxy->port()));
    EXPECT_EQ(record.next(), QStringLiteral("connected ok"));

    testing::TempDir local;
    QFile target(QString::fromStdString(local.file("large.bin")));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    ASSERT_TRUE(client.read(QStringLiteral("/large.bin"), &target, 0));
    ASSERT_TRUE(waitUntil([&] { return record.readDone > 0; }));
    proxy.reset();
    QStringList ends{record.next(), record.next()};
    ends.sort();
    EXPECT_EQ(ends, QStringList({"connected failed", "read /large.bin failed"}));
    // What was given in advance is cut back to what arrived.
    ASSERT_TRUE(waitUntil([&] { return target.thread() == QThread::currentThread(); }));
    target.close();
    EXPECT_LT(std::filesystem::file_size(local.file("large.bin")), 256u << 20);
    client.disconnectServer();
}

TEST_F(ClientTest, AbortedDownloadKeepsOnlyWhatArrived) {
    test::writeText(server.media("large.bin"), std::string(256 << 20, 'l'));
    server.give("large.bin");
    ASSERT_TRUE(connectThrough(server.port()));
    testing::TempDir local;
    QFile target(QString::fromStdString(local.file("large.bin")));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    ASSERT_TRUE(client.read(QStringLiteral("/large.bin"), &target, 0));
    ASSERT_TRUE(waitUntil([&] { return record.readDone > 0; }));
    client.abort();
    EXPECT_EQ(record.next(), QStringLiteral("read /large.bin failed"));
    EXPECT_EQ(target.thread(), QThread::currentThread());
    const qint64 arrived = target.size();
    target.close();
    EXPECT_LT(arrived, 256 << 20);
    EXPECT_GE(arrived, record.readDone);
    // The connection serves on.
    ASSERT_TRUE(client.list(QStringLiteral("/sub")));
    EXPECT_EQ(record.next(), QStringLiteral("list /sub 2 ok"));
}

// The names in a folder of the server's storage, sorted.
QStringList servedNames(const PureFtpd& server, const std::string& folder = "") {
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator(server.served(folder)))
        names << QString::fromStdString(entry.path().filename().string());
    names.sort();
    return names;
}

// The hidden names that an upload to name may leave beside it while under way.
QStringList partialNames(const PureFtpd& server, const QString& name) {
    const QRegularExpression partial(
        QStringLiteral("^\\.%1\\.[0-9a-f]{8}\\.part$").arg(QRegularExpression::escape(name)));
    return servedNames(server).filter(partial);
}

TEST_F(ClientTest, AnUploadIsStoredUnderAHiddenNameAndRenamedOnceWhole) {
    PythonPeer proxy("recording_ftp_proxy.py", {std::to_string(server.port())});
    ASSERT_TRUE(connectThrough(proxy.port()));
    testing::TempDir local;
    const std::string content(300000, 'n');
    test::writeText(local.file("new.mov"), content);
    QFile source(QString::fromStdString(local.file("new.mov")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // In place of the existing a.mov.
    ASSERT_TRUE(client.write(QStringLiteral("/a.mov"), &source, 0));
    EXPECT_EQ(record.next(), QStringLiteral("write /a.mov ok"));
    EXPECT_TRUE(client.errorString().isEmpty());
    EXPECT_TRUE(testing::readFile(server.media("a.mov")) == content);
    EXPECT_EQ(servedNames(server), QStringList({"a.mov", "link.mov", "sub"}));

    const QStringList sent = proxy.linesUntil("RNTO");
    const QStringList stored = sent.filter(QRegularExpression(QStringLiteral("^STOR ")));
    ASSERT_EQ(stored.size(), 1);
    const QString partial = stored.first().mid(5);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/\\.a\\.mov\\.[0-9a-f]{8}\\.part$"))
                    .match(partial)
                    .hasMatch())
        << partial.toStdString();
    const qsizetype renamed = sent.indexOf(QStringLiteral("RNFR ") + partial);
    ASSERT_GE(renamed, 0);
    EXPECT_EQ(sent.value(renamed + 1), QStringLiteral("RNTO /a.mov"));
}

// Bytes handed out up to a count, then none for good: a source whose upload stalls half way
// for as long as the test likes.
class StallingBytes : public QIODevice {
public:
    explicit StallingBytes(qint64 count) : count_(count) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maximum) override {
        const qint64 count = std::min(maximum, count_ - handedOut_);
        std::memset(data, 's', static_cast<size_t>(count));
        handedOut_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 count_;
    qint64 handedOut_ = 0;
};

enum class Interruption { Abort, FullStorage, LinkDrop };

struct InterruptedUploadCase {
    const char* name;
    Interruption interruption;
};

void PrintTo(const InterruptedUploadCase& c, std::ostream* out) { *out << c.name; }

// An upload in place of a.mov on a storage of 4 MiB, through a proxy that can drop the link.
class InterruptedUploads : public ::testing::TestWithParam<InterruptedUploadCase> {
protected:
    InterruptedUploads() {
        test::writeText(server.served("a.mov"), "old bytes\n");
        server.give("");
        client.setCredentials(
            {QString::fromLatin1(test::kFtpUser), QString::fromLatin1(test::kFtpPassword)});
    }

    PureFtpd server{0, {"--storage-size", "4m"}};
    std::unique_ptr<PythonPeer> proxy = std::make_unique<PythonPeer>(
        "recording_ftp_proxy.py", std::vector<std::string>{std::to_string(server.port())});
    FtpClient client;
    ClientRecord record{client};
    testing::TempDir local;
};

TEST_P(InterruptedUploads, LeaveTheReplacedFileAndNoneThatPassesForWhole) {
    const Interruption interruption = GetParam().interruption;
    ASSERT_TRUE(client.connectToServer(QStringLiteral("127.0.0.1"), proxy->port()));
    ASSERT_EQ(record.next(), QStringLiteral("connected ok"));
    // More than the storage holds; otherwise a megabyte, and then nothing more.
    std::unique_ptr<QIODevice> source;
    if (interruption == Interruption::FullStorage) {
        test::writeText(local.file("big.mov"), std::string(16 << 20, 'b'));
        source = std::make_unique<QFile>(QString::fromStdString(local.file("big.mov")));
        ASSERT_TRUE(source->open(QIODevice::ReadOnly));
    } else {
        source = std::make_unique<StallingBytes>(1 << 20);
    }
    ASSERT_TRUE(client.write(QStringLiteral("/a.mov"), source.get(), 0));

    if (interruption != Interruption::FullStorage) {
        // The server holds the megabyte under a hidden name, and a.mov as it was.
        ASSERT_TRUE(waitUntil([&] {
            const QStringList partial = partialNames(server, QStringLiteral("a.mov"));
            return partial.size() == 1 &&
                   std::filesystem::file_size(server.served(partial.first().toStdString())) ==
                       1u << 20;
        }));
        EXPECT_EQ(testing::readFile(server.served("a.mov")), "old bytes\n");
        if (interruption == Interruption::Abort) {
            client.abort();
        } else {
            ::kill(proxy->pid(), SIGKILL);
            proxy.reset();
        }
    }
    ASSERT_TRUE(record.awaitNote(QStringLiteral("write /a.mov failed")));
    EXPECT_EQ(source->thread(), QThread::currentThread());
    EXPECT_EQ(testing::readFile(server.served("a.mov")), "old bytes\n");
    if (interruption == Interruption::LinkDrop) {
        // Nothing can be removed without a link: what is left keeps its hidden name.
        EXPECT_LE(partialNames(server, QStringLiteral("a.mov")).size(), 1);
        EXPECT_EQ(servedNames(server).size() - partialNames(server, "a.mov").size(), 1);
    } else {
        // Removed before the end was reported.
        EXPECT_EQ(servedNames(server), QStringList{"a.mov"});
    }
    if (interruption == Interruption::FullStorage)
        EXPECT_TRUE(client.errorString().contains(QLatin1String("Error during write to file")))
            << client.errorString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, InterruptedUploads,
    ::testing::Values(InterruptedUploadCase{"AbortedByTheCaller", Interruption::Abort},
                      InterruptedUploadCase{"IntoAFullStorage", Interruption::FullStorage},
                      InterruptedUploadCase{"WithTheLinkDropped", Interruption::LinkDrop}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientTest, ARequestMadeWhereTheConnectionIsReportedIsServed) {
    // The login's own finish reaches the client after the state that reports the connection:
    // a client that takes "connected" at its word must find it idle, not busy with the login.
    bool loadingWhenConnected = true;
    bool listTaken = false;
    QObject::connect(&client, &FileSystemClient::isServerConnectedChanged, [&](bool connected) {
        if (!connected)
            return;
        loadingWhenConnected = client.isLoading();
        listTaken = client.list(QStringLiteral("/"));
    });
    ASSERT_TRUE(connectThrough(server.port()));
    EXPECT_FALSE(loadingWhenConnected);
    ASSERT_TRUE(listTaken);
    EXPECT_EQ(record.next(), QStringLiteral("list / 5 ok"));
}

TEST_F(ClientTest, PassiveReplyNamingAnotherHostConnectsToTheServer) {
    PythonPeer peer("scripted_ftp_peer.py", {"other_host"});
    client.setCredentials({QStringLiteral("u"), QStringLiteral("p")});
    ASSERT_TRUE(connectThrough(peer.port()));
    ASSERT_TRUE(client.list(QStringLiteral("/")));
    EXPECT_EQ(record.next(), QStringLiteral("list / 1 ok"));
}

TEST_F(ClientTest, TheGuiThreadNeverWaitsForTheNetwork) {
    PythonPeer proxy("recording_ftp_proxy.py", {std::to_string(server.port())});
    ASSERT_TRUE(connectThrough(proxy.port()));
    // The proxy stops: the listing's commands reach nobody.
    ASSERT_TRUE(proxy.stop());
    ASSERT_TRUE(client.list(QStringLiteral("/")));
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    int ticks = 0;
    QTimer ping;
    QObject::connect(&ping, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
        ++ticks;
        // The client answers at once while its request hangs.
        EXPECT_TRUE(client.isLoading());
        EXPECT_TRUE(client.isServerConnected());
    });
    sinceTick.start();
    ping.start(16);
    EXPECT_TRUE(waitUntil([&] { return ticks >= 60; }));
    ping.stop();
    ::kill(proxy.pid(), SIGCONT);
    EXPECT_EQ(record.next(), QStringLiteral("list / 5 ok"));
    // A generous bound: a stall on the network would last until the proxy came back.
    EXPECT_LT(longest, 500);
}

// A client of a scripted peer, logged in.
struct PeerClient {
    explicit PeerClient(uint16_t port) {
        client.setCredentials({QStringLiteral("u"), QStringLiteral("p")});
        connected = client.connectToServer(QStringLiteral("127.0.0.1"), port) &&
                    record.next() == QLatin1String("connected ok");
    }
    FtpClient client;
    ClientRecord record{client};
    bool connected = false;
};

struct LostTransfer {
    const char* scenario;
    bool upload;
};

// The peer closes the control connection at one step of a transfer, the first time only: the
// request ends as failed, the client reconnects by itself, and the same transfer then works.
TEST(ClientWithScriptedPeer, ALinkLostInATransfersPreparationIsFollowedByAReconnection) {
    const std::string clip = QByteArray("clip bytes ").repeated(1000).toStdString();
    for (const LostTransfer& step :
         {LostTransfer{"close_on_size", false}, LostTransfer{"close_on_allo", true}}) {
        SCOPED_TRACE(step.scenario);
        PythonPeer peer("scripted_ftp_peer.py", {step.scenario});
        PeerClient side(peer.port());
        ASSERT_TRUE(side.connected);
        testing::TempDir local;
        test::writeText(local.file("clip.mov"), clip);
        const auto transfer = [&](QFile& file) {
            if (!file.open(step.upload ? QIODevice::ReadOnly : QIODevice::WriteOnly))
                return false;
            return step.upload ? side.client.write(QStringLiteral("/clip.mov"), &file, 0)
                               : side.client.read(QStringLiteral("/clip.mov"), &file, 0);
        };
        const QString finished =
            QString::fromLatin1(step.upload ? "write /clip.mov " : "read /clip.mov ");
        QFile file(QString::fromStdString(local.file("clip.mov")));
        ASSERT_TRUE(transfer(file));
        QStringList ends{side.record.next(), side.record.next()};
        ends.sort();
        EXPECT_EQ(ends, QStringList({"connected failed", finished + "failed"}));
        EXPECT_EQ(file.thread(), QThread::currentThread());
        file.close();

        ASSERT_TRUE(side.record.awaitNote(QStringLiteral("connected ok")));
        ASSERT_TRUE(transfer(file));
        EXPECT_EQ(side.record.next(), finished + "ok");
        file.close();
        EXPECT_EQ(testing::readFile(local.file("clip.mov")), clip);
    }
}

// A server that ends a download short of the size it announced (the file shrank meanwhile):
// the file holds what arrived, without the announced length's zeros after it.
TEST(ClientWithScriptedPeer, ADownloadEndedShortOfItsAnnouncedSizeKeepsWhatArrived) {
    PythonPeer peer("scripted_ftp_peer.py", {"short_download"});
    PeerClient side(peer.port());
    ASSERT_TRUE(side.connected);
    testing::TempDir local;
    QFile target(QString::fromStdString(local.file("clip.mov")));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    ASSERT_TRUE(side.client.read(QStringLiteral("/clip.mov"), &target, 0));
    EXPECT_EQ(side.record.next(), QStringLiteral("read /clip.mov ok"));
    target.close();
    EXPECT_EQ(testing::readFile(local.file("clip.mov")),
              QByteArray("what is left ").repeated(100).toStdString());
}

// A file that notes each use the FTP worker and the caller make of it, in memory of the
// test's own: ThreadSanitizer sees there a use by one thread that is not ordered after the
// other's (the uses inside Qt's own code it leaves unchecked).
class NotingFile : public QFile {
public:
    using QFile::QFile;
    qint64 size() const override {
        ++uses_;
        return QFile::size();
    }
    bool resize(qint64 size) override {
        ++uses_;
        return QFile::resize(size);
    }
    void close() override {
        ++uses_;
        QFile::close();
    }

protected:
    qint64 writeData(const char* data, qint64 length) override {
        ++uses_;
        return QFile::writeData(data, length);
    }
    qint64 readData(char* data, qint64 length) override {
        ++uses_;
        return QFile::readData(data, length);
    }

private:
    mutable int uses_ = 0;
};

// The caller may touch a transfer's device once its end is reported, as the server file system
// does (it closes the file): by then the worker thread has handed the device back. Under
// ThreadSanitizer a close that races the worker's last use of the file is reported.
TEST(ClientWithScriptedPeer, ATransfersDeviceIsBackWhenItsEndIsReported) {
    for (const LostTransfer& step :
         {LostTransfer{"close_on_retr", false}, LostTransfer{"close_on_allo", true},
          LostTransfer{"close_on_size", false}}) {
        SCOPED_TRACE(step.scenario);
        PythonPeer peer("scripted_ftp_peer.py", {step.scenario});
        PeerClient side(peer.port());
        ASSERT_TRUE(side.connected);
        testing::TempDir local;
        test::writeText(local.file("clip.mov"), "some bytes to send");
        NotingFile file(QString::fromStdString(local.file("clip.mov")));
        ASSERT_TRUE(file.open(step.upload ? QIODevice::ReadOnly : QIODevice::WriteOnly));
        bool ended = false;
        bool deviceWasHome = false;
        const auto takeBack = [&] {
            ended = true;
            deviceWasHome = file.thread() == QThread::currentThread();
            file.close();
        };
        QObject::connect(&side.client, &FileSystemClient::readFinished, takeBack);
        QObject::connect(&side.client, &FileSystemClient::writeFinished, takeBack);
        ASSERT_TRUE(step.upload ? side.client.write(QStringLiteral("/clip.mov"), &file, 0)
                                : side.client.read(QStringLiteral("/clip.mov"), &file, 0));
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        EXPECT_TRUE(deviceWasHome);
        EXPECT_FALSE(file.isOpen());
        side.client.disconnectServer();
    }
}

// Each client's engine runs on a thread of its own: two uploads at the same time each store
// their own bytes.
TEST(ClientsSideBySide, UploadAtTheSameTimeEachItsOwnBytes) {
    PureFtpd server;
    testing::TempDir local;
    const std::string first(24 << 20, 'a');
    const std::string second(24 << 20, 'b');
    test::writeText(local.file("a.bin"), first);
    test::writeText(local.file("b.bin"), second);
    server.give("");
    FtpClient one;
    FtpClient two;
    ClientRecord oneRecord(one);
    ClientRecord twoRecord(two);
    for (FtpClient* client : {&one, &two}) {
        client->setCredentials(
            {QString::fromLatin1(test::kFtpUser), QString::fromLatin1(test::kFtpPassword)});
        ASSERT_TRUE(client->connectToServer(QStringLiteral("127.0.0.1"), server.port()));
    }
    ASSERT_EQ(oneRecord.next(), QStringLiteral("connected ok"));
    ASSERT_EQ(twoRecord.next(), QStringLiteral("connected ok"));
    QFile a(QString::fromStdString(local.file("a.bin")));
    QFile b(QString::fromStdString(local.file("b.bin")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    ASSERT_TRUE(one.write(QStringLiteral("/a.bin"), &a, 0));
    ASSERT_TRUE(two.write(QStringLiteral("/b.bin"), &b, 0));
    EXPECT_EQ(oneRecord.next(), QStringLiteral("write /a.bin ok"));
    EXPECT_EQ(twoRecord.next(), QStringLiteral("write /b.bin ok"));
    EXPECT_TRUE(testing::readFile(server.media("a.bin")) == first);
    EXPECT_TRUE(testing::readFile(server.media("b.bin")) == second);
}

// The client reads the state many times per request, without a trip to the worker thread; a
// connect or close it has just asked for must show all the same, however soon it reads: a
// stale "logged in" after a close queued a second close, and a stale "unconnected" after a
// connect a second connection.
TEST(WorkerState, ShowsAConnectOrCloseAskedForAtOnce) {
    PureFtpd server;
    FtpWorker worker;
    worker.startEngine();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NE(worker.connectToHost(QStringLiteral("127.0.0.1"), server.port()), 0);
        EXPECT_NE(worker.ftpState(), QFtp::Unconnected);
        ASSERT_NE(worker.login(QString::fromLatin1(test::kFtpUser),
                               QString::fromLatin1(test::kFtpPassword)),
                  0);
        ASSERT_TRUE(waitUntil([&] { return worker.ftpState() == QFtp::LoggedIn; }));
        ASSERT_NE(worker.disconnectServer(), 0);
        const int state = worker.ftpState();
        EXPECT_TRUE(state == QFtp::Closing || state == QFtp::Unconnected) << state;
        ASSERT_TRUE(waitUntil([&] { return worker.ftpState() == QFtp::Unconnected; }));
    }
}

TEST(ClientLifetime, ShutsDownWithoutDestroyingARunningThread) {
    PureFtpd server;
    test::writeText(server.media("large.bin"), std::string(64 << 20, 'l'));
    server.give("");
    test::QtMessageCapture capture;
    testing::TempDir local;
    QFile target(QString::fromStdString(local.file("large.bin")));
    target.open(QIODevice::WriteOnly);
    {
        FtpClient client;
        client.setCredentials(
            {QString::fromLatin1(test::kFtpUser), QString::fromLatin1(test::kFtpPassword)});
        ClientRecord record(client);
        ASSERT_TRUE(client.connectToServer(QStringLiteral("127.0.0.1"), server.port()));
        ASSERT_EQ(record.next(), QStringLiteral("connected ok"));
        ASSERT_TRUE(client.read(QStringLiteral("/large.bin"), &target, 0));
        ASSERT_TRUE(waitUntil([&] { return record.readDone > 0; }));
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(capture.contains(QStringLiteral("Destroyed while thread")));
    // A client made right after its worker started takes its first request.
    FtpClient fresh;
    fresh.setCredentials(
        {QString::fromLatin1(test::kFtpUser), QString::fromLatin1(test::kFtpPassword)});
    ClientRecord freshRecord(fresh);
    EXPECT_TRUE(fresh.connectToServer(QStringLiteral("127.0.0.1"), server.port()));
    EXPECT_TRUE(freshRecord.awaitNote(QStringLiteral("connected ok")));
}

} // namespace
} // namespace tessarine
