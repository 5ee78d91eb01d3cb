// The FTP engine alone, on the test's thread: against pure-ftpd with lftp and curl as the
// reference clients, and against the scripted peer for what real servers do not send.
#include "engine_run.h"
#include "ftp_peers.h"

#include "framework/qt_message_capture.h"
#include "framework/qt_printers.h"

#include "common/ftp/qftpdtp.h"
#include "common/ftp/qftppi.h"
#include "support/tcp_bytes_taken.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtNetwork/QTcpServer>

#include <fstream>
#include <iterator>

namespace tessarine {
namespace {

using test::EngineRun;
using test::PureFtpd;
using test::PythonPeer;
using test::waitUntil;

// Hashes through the sha256sum program and keeps the first 64 characters, the hex digest, so the
// file name printed after it does not enter a comparison. The path goes to the shell in single
// quotes and so must hold none itself. Without output the result is a marker that equals no
// digest.
std::string sha256(const std::string& path) {
    const auto output = testing::commandOutput("sha256sum '" + path + "'");
    return output ? output->substr(0, 64) : std::string("<none>");
}

// The block is filled as 32-bit words, size / 4 of them, so size has to be a multiple of 4 or the
// last bytes stay uninitialized: 3 << 20 bytes are 786432 words. The whole content is held in
// memory before it is written.
void writeRandom(const std::string& path, qsizetype size) {
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::WriteOnly);
    QByteArray block(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), size / 4);
    file.write(block);
}

// Downloads remotePath with the engine into local/ours.bin and with curl into
// local/curl.bin; both must hold the same bytes.
void expectDownloadLikeCurl(EngineRun& run, const QString& remotePath, const std::string& curlUrl,
                            const testing::TempDir& local) {
    // A failed ASSERT in this helper returns from the helper alone; the test that called it goes
    // on.
    QFile downloaded(QString::fromStdString(local.file("ours.bin")));
    ASSERT_TRUE(downloaded.open(QIODevice::WriteOnly));
    ASSERT_TRUE(run.await(run.ftp.get(remotePath, &downloaded)));
    // Closed before hashing: QFile buffers its writes, and sha256sum, another process, would
    // otherwise read a file whose tail is still missing.
    downloaded.close();
    // The URL stands unquoted in the shell command, so it must hold no spaces or shell characters.
    ASSERT_EQ(testing::runCommand("curl -s -o '" + local.file("curl.bin") + "' " + curlUrl).status, 0);
    EXPECT_EQ(sha256(local.file("ours.bin")), sha256(local.file("curl.bin")));
}

// "type size name" lines of a listing by lftp's cls -l, "." and ".." left out.
QStringList lftpListing(const PureFtpd& server, const std::string& path) {
    // The quotes nest: double ones hand the whole script to lftp's -c, single ones keep a path
    // with spaces together inside it. The retry limit makes an unreachable server fail the command
    // instead of being tried over and over.
    const auto output = testing::commandOutput(
        "lftp -c \"set net:max-retries 1; open -u lorbanet,galvorin ftp://127.0.0.1:" +
        std::to_string(server.port()) + "; cls -l '" + path + "'\"");
    QStringList lines;
    // A failed lftp gives one line that no engine listing can equal. An empty list would pass for
    // a match with an empty folder.
    if (!output)
        return {"<lftp failed>"};
    for (QString line :
         QString::fromStdString(*output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // simplified() folds the column padding into single spaces, so the fields can be taken by
        // position: 0 holds the permissions, 4 the size. The name is cut from the unfolded line
        // instead, since it may hold spaces of its own.
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // permissions, links, owner, group, size, month, day, time, then the path.
        const qsizetype nameAt =
            line.indexOf(QString::fromStdString(path == "/" ? "/" : path + "/"));
        // Keeps the last two slash-separated sections, because a folder ends in a slash and its
        // last section is empty. "/a.mov" stays "/a.mov", while "/sub/" becomes "sub/"; the steps
        // below reduce these to "a.mov" and "sub".
        QString name = line.mid(nameAt).section(QLatin1Char('/'), -2);
        // A link shown with its target loses the target: "/link.mov@ -> a.mov" becomes
        // "/link.mov".
        name = name.section(QStringLiteral("@ -> "), 0, 0);
        // The folder's slash has to go before the last section is taken below, which would
        // otherwise be empty for "sub/".
        if (name.endsWith(QLatin1Char('/')))
            name.chop(1);
        // Covers a link marked with "@" but shown without an arrow, which the cut at "@ -> "
        // leaves as it is.
        if (name.endsWith(QLatin1Char('@')))
            name.chop(1);
        name = name.section(QLatin1Char('/'), -1);
        // The first character of the permissions is the type: "d" for a folder, "l" for a link,
        // "-" for a plain file. The format has to stay the same as in engineListing, as the two
        // lists are compared as text.
        lines << QStringLiteral("%1 %2 %3").arg(fields.at(0).left(1), fields.at(4), name);
    }
    // Sorted as whole lines, so type first and then size as text. The order means nothing by
    // itself; it makes the comparison independent of the order in which each client lists.
    lines.sort();
    return lines;
}

// Brings the engine's entries into the lines lftpListing builds, sorted the same way, so that the
// two can be compared directly.
QStringList engineListing(const QList<QUrlInfo>& entries) {
    QStringList lines;
    for (const QUrlInfo& entry : entries) {
        if (entry.name() == QLatin1String(".") || entry.name() == QLatin1String(".."))
            continue;
        // The link is asked for first, so an entry that is also reported as a folder still counts
        // as "l", as it does in lftp's permissions column.
        const char* type = entry.isSymLink() ? "l" : entry.isDir() ? "d" : "-";
        lines << QStringLiteral("%1 %2 %3")
                     .arg(QLatin1String(type))
                     .arg(entry.size())
                     .arg(entry.name());
    }
    lines.sort();
    return lines;
}

// googletest builds the fixture anew for each test, so files a test adds or removes and the
// engine's recorded results do not reach the next one.
class EngineWithPureFtpd : public ::testing::Test {
protected:
    EngineWithPureFtpd() {
        std::filesystem::create_directories(server.media("sub"));
        std::filesystem::create_directories(server.media("My Clips [2021]"));
        test::writeText(server.media("a.mov"), "hello\n");
        test::writeText(server.media("My Clips [2021]/take.mov"), "take one\n");
        // The targets are relative, so the links resolve within the folder they stand in, wherever
        // the server's files are kept.
        std::filesystem::create_symlink("a.mov", server.media("link.mov"));
        std::filesystem::create_symlink("sub", server.media("sublink"));
        // Comes after the tree is complete. A test that creates another file for the server, such
        // as big.bin, calls give() again with that file's name.
        server.give("");
    }
    // Declared before the engine's run and so destroyed after it: the engine goes away while its
    // server still exists.
    PureFtpd server;
    EngineRun run;
};

TEST_F(EngineWithPureFtpd, ListsFoldersAsLftpDoes) {
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(run.logIn(server.port()));
    EXPECT_EQ(run.ftp.state(), QFtp::LoggedIn);
    ASSERT_TRUE(run.await(run.ftp.list(QStringLiteral("/"))));
    // The engine does report "." as an entry, which is why engineListing leaves the dot entries
    // out before the comparison.
    EXPECT_TRUE(run.names().contains(QStringLiteral(".")));
    EXPECT_EQ(engineListing(run.entries), lftpListing(server, "/"));

    // Emptied so that the second comparison holds the entries of this folder and none of the
    // root's.
    run.entries.clear();
    ASSERT_TRUE(run.await(run.ftp.list(QStringLiteral("/My Clips [2021]"))));
    // The folder's name holds spaces and brackets, which a server could read as a pattern. The
    // answer must be the folder's content: one plain file of 9 bytes, "take one" and its newline.
    EXPECT_EQ(engineListing(run.entries), QStringList({"- 9 take.mov"}));
}

TEST_F(EngineWithPureFtpd, DownloadsAndUploadsTheBytesCurlDoes) {
    writeRandom(server.media("big.bin"), 3 << 20);
    server.give("big.bin");
    testing::TempDir local;
    ASSERT_TRUE(run.logIn(server.port()));

    expectDownloadLikeCurl(run, QStringLiteral("/big.bin"), server.curlUrl("big.bin"), local);
    // The total reported with the progress must be the file's true size, 3145728 bytes.
    EXPECT_EQ(run.lastTotal, 3 << 20);

    // The copy curl fetched is the source of both uploads, so a difference between the stored
    // files can come from the uploading alone.
    QFile upload(QString::fromStdString(local.file("curl.bin")));
    ASSERT_TRUE(upload.open(QIODevice::ReadOnly));
    ASSERT_TRUE(run.await(run.ftp.put(&upload, QStringLiteral("/ours_up.bin"))));
    ASSERT_EQ(testing::runCommand("curl -s -T '" + local.file("curl.bin") + "' " +
                                  server.curlUrl("curl_up.bin"))
                  .status,
              0);
    EXPECT_EQ(sha256(server.media("ours_up.bin")), sha256(server.media("curl_up.bin")));
    // Compared with the original as well: two uploads that both went missing would have equal
    // results from sha256() and pass the check above.
    EXPECT_EQ(sha256(server.media("ours_up.bin")), sha256(server.media("big.bin")));
}

TEST_F(EngineWithPureFtpd, FailsCleanlyOnMissingPaths) {
    ASSERT_TRUE(run.logIn(server.port()));
    const int list = run.ftp.list(QStringLiteral("/missing"));
    ASSERT_TRUE(run.awaitFailure(list));
    // Errors are kept by command id. The first line is the engine's own wording; what follows
    // depends on the server, so the start alone is compared.
    EXPECT_TRUE(run.errors.value(list).startsWith(QStringLiteral("Listing directory failed:\n")));
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    // A second failure of another kind on the same connection: the failed listing must not have
    // left it unable to take a download.
    const int get = run.ftp.get(QStringLiteral("/missing.mov"), &sink);
    ASSERT_TRUE(run.awaitFailure(get));
    EXPECT_TRUE(run.errors.value(get).startsWith(QStringLiteral("Downloading file failed:\n")));
    EXPECT_EQ(run.ftp.error(), QFtp::UnknownError);
    // The connection serves on.
    EXPECT_TRUE(run.await(run.ftp.list(QStringLiteral("/sub"))));
}

TEST_F(EngineWithPureFtpd, AbortedDownloadFailsAndTheConnectionServesOn) {
    // 64 MiB, so that plenty is still to come when the first progress report triggers the abort; a
    // small file could be complete by then.
    writeRandom(server.media("large.bin"), 64 << 20);
    server.give("large.bin");
    ASSERT_TRUE(run.logIn(server.port()));
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    // Aborts from inside the engine's own progress report, once bytes have arrived and while the
    // download is the current command. Progress of another command does not set it off.
    run.onProgress = [&](qint64 done, qint64) {
        if (done > 0 && run.ftp.currentCommand() == QFtp::Get)
            run.ftp.abort();
    };
    const int get = run.ftp.get(QStringLiteral("/large.bin"), &sink);
    ASSERT_TRUE(run.awaitFailure(get));
    EXPECT_TRUE(run.errors.value(get).startsWith(QStringLiteral("Downloading file failed:\n")));
    // Taken away before the next command, so that no later progress report runs the aborting
    // callback.
    run.onProgress = nullptr;
    // Fewer bytes than the file holds show that the transfer was really cut short and not merely
    // reported as failed at its end.
    EXPECT_LT(sink.size(), 64 << 20);
    EXPECT_TRUE(run.await(run.ftp.list(QStringLiteral("/"))));
    EXPECT_EQ(run.ftp.state(), QFtp::LoggedIn);
}

// A disconnection asked for while the connection still awaits the server's greeting: nothing
// is in flight to abort, so no ABOR goes out whose reply the QUIT would take for its own (the
// close would fail, the link stay open, and the next connect find its socket busy).
TEST_F(EngineWithPureFtpd, AnAbortBeforeTheGreetingSendsNothingAndTheCloseCloses) {
    PythonPeer proxy("recording_ftp_proxy.py", {std::to_string(server.port())});
    const int connect = run.ftp.connectToHost(QStringLiteral("127.0.0.1"), proxy.port());
    // Waits until the connection is under way. Aborting right after connectToHost() could come
    // before the command has started and would test another case.
    ASSERT_TRUE(waitUntil([&] { return run.states.contains(QFtp::Connecting); }));
    run.ftp.abort();
    const int close = run.ftp.close();
    // Waits for the id to be present and does not just read its value: value() gives false for an
    // unknown id, which would look like a close that succeeded.
    ASSERT_TRUE(waitUntil([&] { return run.finished.contains(close); }));
    EXPECT_FALSE(run.finished.value(close)) << run.errors.value(close).toStdString();
    // The connect must have ended, but how it ended is left open: the abort may come before or
    // after the greeting.
    EXPECT_TRUE(run.finished.contains(connect));
    EXPECT_EQ(run.ftp.state(), QFtp::Unconnected);
    // The whole record up to QUIT is compared, so an ABOR, or anything else sent before it, fails
    // the test.
    EXPECT_EQ(proxy.linesUntil("QUIT"), QStringList{"QUIT"});
    // The engine connects and logs in afresh.
    EXPECT_TRUE(run.logIn(server.port()));
}

TEST_F(EngineWithPureFtpd, RefusesPathsWithControlCharacters) {
    PythonPeer proxy("recording_ftp_proxy.py", {std::to_string(server.port())});
    ASSERT_TRUE(run.logIn(proxy.port()));
    // FTP commands end at a line break. Sent as it stands, this path would end the first command
    // at "/a.mov" and make "DELE /a.mov" a command of its own, which the server would carry out.
    const QString injected = QStringLiteral("/a.mov\r\nDELE /a.mov");
    QBuffer device;
    device.open(QIODevice::ReadWrite);
    // Held as functions, so that a request is issued when the loop below reaches it and its
    // failure is awaited before the next. The labels name the request in a failure message.
    const std::vector<std::pair<const char*, std::function<int()>>> requests = {
        {"list",
         [&] {
             return run.ftp.list(injected);
         }},
        {"cd",
         [&] {
             return run.ftp.cd(injected);
         }},
        {"get",
         [&] {
             return run.ftp.get(injected, &device);
         }},
        {"put",
         [&] {
             return run.ftp.put(&device, injected);
         }},
        {"put bytes",
         [&] {
             return run.ftp.put(QByteArray("x"), injected);
         }},
        {"remove",
         [&] {
             return run.ftp.remove(injected);
         }},
        {"mkdir",
         [&] {
             // A bare line feed here, and a bare carriage return in "rename to" below: one of the
             // two characters is enough for a path to be refused, not just the pair.
             return run.ftp.mkdir(QStringLiteral("/new\nDELE /a.mov"));
         }},
        {"rmdir",
         [&] {
             return run.ftp.rmdir(injected);
         }},
        {"rename from",
         [&] {
             return run.ftp.rename(injected, QStringLiteral("/b.mov"));
         }},
        {"rename to",
         [&] {
             // The first path is a good one. The rename must still be refused before RNFR goes
             // out, or the record checked below would hold it.
             return run.ftp.rename(QStringLiteral("/a.mov"), QStringLiteral("/b.mov\rDELE /a.mov"));
         }},
    };
    for (const auto& [name, request] : requests)
        EXPECT_TRUE(run.awaitFailure(request())) << name;
    // Marks the end of the record: once NOOP has been answered, whatever the requests above sent
    // has already passed the proxy.
    ASSERT_TRUE(run.await(run.ftp.noop()));
    const QStringList sent = proxy.linesUntil("NOOP");
    // The login is followed directly by NOOP, so the refusals happened in the engine and not by an
    // answer of the server.
    EXPECT_EQ(sent, QStringList({"USER lorbanet", "PASS galvorin", "NOOP"}));
    EXPECT_TRUE(std::filesystem::exists(server.media("a.mov")));
}

// Every transfer and listing says its type first, whatever the connection had: a server may
// reset it between commands, and a caller's own TYPE is not taken for the engine's.
TEST_F(EngineWithPureFtpd, SendsTheTransferTypeBeforeEveryTransferAndListing) {
    PythonPeer proxy("recording_ftp_proxy.py", {std::to_string(server.port())});
    ASSERT_TRUE(run.logIn(proxy.port()));
    QBuffer first;
    QBuffer second;
    first.open(QIODevice::WriteOnly);
    second.open(QIODevice::WriteOnly);
    // The order mixes listings, downloads and uploads, so that the type has to change at some
    // steps and merely be repeated at others, as between the two downloads.
    ASSERT_TRUE(run.await(run.ftp.list(QStringLiteral("/"))));
    ASSERT_TRUE(run.await(run.ftp.get(QStringLiteral("/a.mov"), &first)));
    ASSERT_TRUE(run.await(run.ftp.get(QStringLiteral("/a.mov"), &second)));
    ASSERT_TRUE(run.await(run.ftp.put(QByteArray("new\n"), QStringLiteral("/b.mov"))));
    ASSERT_TRUE(run.await(run.ftp.list(QStringLiteral("/"))));
    // A type set by the caller's own command counts as well.
    ASSERT_TRUE(run.await(run.ftp.rawCommand(QStringLiteral("TYPE I"))));
    ASSERT_TRUE(run.await(run.ftp.put(QByteArray("again\n"), QStringLiteral("/c.mov"))));
    EXPECT_EQ(first.data(), QByteArray("hello\n"));
    EXPECT_EQ(second.data(), QByteArray("hello\n"));
    // A new login through the same proxy: the record runs on across both connections, and the
    // listing must state its type on the second one too.
    ASSERT_TRUE(run.await(run.ftp.close()));
    ASSERT_TRUE(run.logIn(proxy.port()));
    ASSERT_TRUE(run.await(run.ftp.list(QStringLiteral("/"))));
    ASSERT_TRUE(run.await(run.ftp.noop()));
    // The two "TYPE I" in a row are the caller's own and the one the engine sends before its
    // upload. ALLO carries the length of the data: 4 for "new\n" and 6 for "again\n". Downloads
    // ask for SIZE first, uploads do not.
    EXPECT_EQ(proxy.linesUntil("NOOP"),
              QStringList({"USER lorbanet", "PASS galvorin", "TYPE A",        "PASV",
                           "LIST -a /",     "TYPE I",        "SIZE /a.mov",   "PASV",
                           "RETR /a.mov",   "TYPE I",        "SIZE /a.mov",   "PASV",
                           "RETR /a.mov",   "TYPE I",        "PASV",          "ALLO 4",
                           "STOR /b.mov",   "TYPE A",        "PASV",          "LIST -a /",
                           "TYPE I",        "TYPE I",        "PASV",          "ALLO 6",
                           "STOR /c.mov",   "QUIT",          "USER lorbanet", "PASS galvorin",
                           "TYPE A",        "PASV",          "LIST -a /",     "NOOP"}));
    // Read from the server's disk, which shows that the upload after the caller's own TYPE stored
    // its bytes unchanged, newline included.
    std::ifstream stored(server.media("c.mov"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), "again\n");
}

// One exchange with the scripted peer. The scenario is both the script's argument and the name
// shown in failures; ipv6 adds the script's --ipv6 option, and the check then has to connect to an
// IPv6 address itself.
struct PeerCase {
    const char* scenario;
    bool ipv6;
    // Runs the exchange; true when it went as the peer demands.
    std::function<void(EngineRun&, PythonPeer&)> check;
};

// The checks are functions of their own, so an ASSERT that fails in one ends that check and the
// loop goes on with the next scenario.
TEST(EngineWithScriptedPeer, Table) {
    const PeerCase cases[] = {
        {"greeting120", false,
         [](EngineRun& run, PythonPeer& peer) {
             EXPECT_TRUE(run.logIn(peer.port(), "u", "p"));
             // A further command after the login shows that replies and commands are still in
             // step: a reply left over from the greeting would be taken for this one's.
             EXPECT_TRUE(run.await(run.ftp.noop()));
         }},
        {"multiline", false,
         [](EngineRun& run, PythonPeer& peer) {
             EXPECT_TRUE(run.logIn(peer.port(), "u", "p"));
             EXPECT_EQ(run.ftp.state(), QFtp::LoggedIn);
         }},
        {"epsv_refused", true,
         [](EngineRun& run, PythonPeer& peer) {
             ASSERT_TRUE(run.logIn(peer.port(), "u", "p", "::1"));
             EXPECT_TRUE(run.await(run.ftp.list(QStringLiteral("/"))));
             EXPECT_EQ(run.names(), QStringList({"a.mov"}));
             const QStringList sent = peer.linesUntil("LIST");
             // Needed before the positions are compared: a missing EPSV has index -1, and -1 + 1 =
             // 0 could match a PASV at the start.
             ASSERT_TRUE(sent.contains(QStringLiteral("EPSV")));
             // PASV has to follow the refused EPSV directly, on the same connection, with no new
             // login between them.
             EXPECT_EQ(sent.indexOf(QStringLiteral("PASV")),
                       sent.indexOf(QStringLiteral("EPSV")) + 1);
         }},
        {"dos", false,
         [](EngineRun& run, PythonPeer& peer) {
             ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
             EXPECT_TRUE(run.await(run.ftp.list(QStringLiteral("/"))));
             // Asserted, because the at() calls below must not reach past the end of a shorter
             // list.
             ASSERT_EQ(run.entries.size(), 2);
             EXPECT_TRUE(run.entries.at(0).isDir());
             EXPECT_EQ(run.entries.at(0).name(), QStringLiteral("Media"));
             EXPECT_EQ(run.entries.at(1).size(), 1024);
             EXPECT_EQ(run.entries.at(1).lastModified(),
                       QDateTime(QDate(1999, 12, 31), QTime(11, 59)));
         }},
        {"no_such_file", false,
         [](EngineRun& run, PythonPeer& peer) {
             ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
             const int list = run.ftp.list(QStringLiteral("/missing"));
             EXPECT_TRUE(run.awaitFailure(list));
             EXPECT_TRUE(
                 run.errors.value(list).contains(QStringLiteral("No such file or directory")));
         }},
        {"abort", false,
         [](EngineRun& run, PythonPeer& peer) {
             ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
             QBuffer sink;
             sink.open(QIODevice::WriteOnly);
             run.onProgress = [&](qint64 done, qint64) {
                 if (done > 0 && run.ftp.currentCommand() == QFtp::Get)
                     run.ftp.abort();
             };
             const int get = run.ftp.get(QStringLiteral("/big.mov"), &sink);
             EXPECT_TRUE(run.awaitFailure(get));
             // The whole text is compared, unlike in the test against pure-ftpd, because the
             // scripted peer always answers in the same words.
             EXPECT_EQ(run.errors.value(get),
                       QStringLiteral("Downloading file failed:\nTransfer aborted"));
             run.onProgress = nullptr;
             // The 226 that follows the 426 belongs to the abort: the next command is answered
             // by its own reply.
             EXPECT_TRUE(run.await(run.ftp.noop()));
         }},
        {"close_with_queue", false,
         [](EngineRun& run, PythonPeer& peer) {
             ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
             const int list = run.ftp.list(QStringLiteral("/"));
             // Queued behind the listing, so it is still waiting when the connection goes.
             const int noop = run.ftp.noop();
             EXPECT_TRUE(run.awaitFailure(list));
             EXPECT_EQ(run.errors.value(list),
                       QStringLiteral("Listing directory failed:\nServer disconnected"));
             // The queued command is dropped with the connection: it is not reported as finished,
             // neither as done nor as failed. A caller that waits for its id alone would wait in
             // vain.
             EXPECT_FALSE(run.finished.contains(noop));
             EXPECT_EQ(run.ftp.state(), QFtp::Unconnected);
         }},
        {"data_never_opens", false,
         [](EngineRun& run, PythonPeer& peer) {
             // Set before the listing starts. With no data connection to report on, this limit is
             // what ends the wait.
             run.ftp.setDataConnectionTimeout(300);
             ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
             const int list = run.ftp.list(QStringLiteral("/"));
             EXPECT_TRUE(run.awaitFailure(list));
             EXPECT_TRUE(
                 run.errors.value(list).startsWith(QStringLiteral("Listing directory failed:\n")));
         }},
        {"other_host", false,
         [](EngineRun& run, PythonPeer& peer) {
             ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
             EXPECT_TRUE(run.await(run.ftp.list(QStringLiteral("/"))));
             EXPECT_EQ(run.names(), QStringList({"a.mov"}));
         }},
        {"escaping_names", false,
         [](EngineRun& run, PythonPeer& peer) {
             ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
             // Starts after the login, so that the counts below cover the listing's warnings
             // alone.
             test::QtMessageCapture capture;
             EXPECT_TRUE(run.await(run.ftp.list(QStringLiteral("/"))));
             // ".." is a regular entry and stays listed, though names that lead out of the folder
             // are dropped. The listing as a whole still succeeds, with one warning for each of
             // the two names left out.
             EXPECT_EQ(run.names(), QStringList({"..", "fine.mov"}));
             EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Leaving out a listed name")), 2);
         }},
        // Listings a server never ends: what was read within the bounds stays listed, the
        // listing ends with one warning, and the connection serves on.
        {"endless_listing", false,
         [](EngineRun& run, PythonPeer& peer) {
             ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
             test::QtMessageCapture capture;
             // A cut listing ends as a failure, so a caller can tell it from a complete one even
             // though the entries read so far are kept.
             EXPECT_TRUE(run.awaitFailure(run.ftp.list(QStringLiteral("/"))));
             EXPECT_EQ(run.entries.size(), QFtpDTP::kMaxListedEntries);
             // The clips are numbered from 0, so the last one kept is one below the bound: with a
             // bound of 3 they would be clip0, clip1 and clip2.
             EXPECT_EQ(run.entries.last().name(),
                       QStringLiteral("clip%1.mov").arg(QFtpDTP::kMaxListedEntries - 1));
             EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Listing cut after")), 1);
             EXPECT_TRUE(run.await(run.ftp.noop()));
         }},
        // A folder of exactly as many files as the bound: "." and ".." are no entries of it.
        {"full_folder", false,
         [](EngineRun& run, PythonPeer& peer) {
             ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
             test::QtMessageCapture capture;
             EXPECT_TRUE(run.await(run.ftp.list(QStringLiteral("/"))));
             // Two more than the bound, for "." and "..", which are reported but not counted. The
             // last clip has the same number as in the endless listing, but here nothing is cut,
             // so the listing succeeds without a warning.
             EXPECT_EQ(run.entries.size(), QFtpDTP::kMaxListedEntries + 2);
             EXPECT_EQ(run.entries.last().name(),
                       QStringLiteral("clip%1.mov").arg(QFtpDTP::kMaxListedEntries - 1));
             EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Listing cut after")), 0);
         }},
        {"endless_line", false,
         [](EngineRun& run, PythonPeer& peer) {
             ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
             test::QtMessageCapture capture;
             EXPECT_TRUE(run.awaitFailure(run.ftp.list(QStringLiteral("/"))));
             // The complete line before the endless one stays listed; the unfinished line adds no
             // entry, not even a shortened one.
             EXPECT_EQ(run.names(), QStringList({"a.mov"}));
             EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Listing cut after")), 1);
             EXPECT_TRUE(run.await(run.ftp.noop()));
         }},
        // Replies a server never ends: the connection is closed with one warning, and the
        // connection waiting on it fails.
        {"endless_reply_line", false,
         [](EngineRun& run, PythonPeer& peer) {
             test::QtMessageCapture capture;
             // Connects by hand and not through logIn(), which is used where the login is to
             // succeed. Here the connect itself has to fail while the login is still queued behind
             // it.
             const int connect = run.ftp.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
             run.ftp.login(QStringLiteral("u"), QStringLiteral("p"));
             EXPECT_TRUE(run.awaitFailure(connect));
             EXPECT_EQ(run.ftp.state(), QFtp::Unconnected);
             EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("FTP reply of")), 1);
         }},
        {"endless_reply_lines", false,
         [](EngineRun& run, PythonPeer& peer) {
             test::QtMessageCapture capture;
             const int connect = run.ftp.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
             run.ftp.login(QStringLiteral("u"), QStringLiteral("p"));
             EXPECT_TRUE(run.awaitFailure(connect));
             EXPECT_EQ(run.ftp.state(), QFtp::Unconnected);
             EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("FTP reply of")), 1);
         }},
        {"many_escaping_names", false,
         [](EngineRun& run, PythonPeer& peer) {
             ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
             test::QtMessageCapture capture;
             EXPECT_TRUE(run.await(run.ftp.list(QStringLiteral("/"))));
             EXPECT_EQ(run.names(), QStringList({"fine.mov"}));
             // The warnings stop at a fixed number, so a hostile listing cannot flood the log.
             // Names beyond that number are still left out, as the single name above shows.
             EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Leaving out a listed name")),
                       QFtpDTP::kReportedEscapingNames);
         }},
    };
    for (const PeerCase& c : cases) {
        // Names the scenario in failures raised inside the check too, since they occur within this
        // scope.
        SCOPED_TRACE(c.scenario);
        std::vector<std::string> arguments{c.scenario};
        if (c.ipv6)
            arguments.push_back("--ipv6");
        PythonPeer peer("scripted_ftp_peer.py", arguments);
        // Without a port there is nothing to connect to, and the ASSERT, standing in the test
        // itself, ends the whole table.
        ASSERT_NE(peer.port(), 0);
        EngineRun run;
        c.check(run, peer);
    }
}

// The peer closes the control connection, without a reply, at one step of a transfer (the
// first time only): the transfer fails as disconnected, and the engine connects, logs in and
// transfers again.
TEST(EngineWithScriptedPeer, ALinkLostInATransfersPreparationFailsItAndTheEngineServesOn) {
    // 11 bytes repeated 1000 times, 11000 in all. The download is compared with it, so the peer
    // script must serve exactly these bytes.
    const QByteArray clip = QByteArray("clip bytes ").repeated(1000);
    struct LostStep {
        const char* scenario;
        bool upload;
        const char* error;
    };
    // SIZE comes before a download's RETR and ALLO before an upload's STOR, so in both cases the
    // link goes before the transfer command itself is sent.
    const LostStep steps[] = {
        {"close_on_size", false, "Downloading file failed:\nServer disconnected"},
        {"close_on_allo", true, "Uploading file failed:\nServer disconnected"},
    };
    for (const LostStep& step : steps) {
        SCOPED_TRACE(step.scenario);
        PythonPeer peer("scripted_ftp_peer.py", {step.scenario});
        ASSERT_NE(peer.port(), 0);
        EngineRun run;
        ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
        QBuffer device;
        // Used for the lost attempt and again for the repeated one, so it resets the device each
        // time. The close comes first because QBuffer ignores setData() while it is open. An
        // upload starts from the clip, a download from an empty buffer.
        const auto transfer = [&] {
            device.close();
            device.setData(step.upload ? clip : QByteArray());
            device.open(step.upload ? QIODevice::ReadOnly : QIODevice::WriteOnly);
            return step.upload ? run.ftp.put(&device, QStringLiteral("/clip.mov"))
                               : run.ftp.get(QStringLiteral("/clip.mov"), &device);
        };
        const int lost = transfer();
        ASSERT_TRUE(run.awaitFailure(lost));
        EXPECT_EQ(run.errors.value(lost), QString::fromLatin1(step.error));
        EXPECT_EQ(run.ftp.state(), QFtp::Unconnected);
        // Nothing of the lost transfer may stay queued, or it would run ahead of the login that
        // follows.
        EXPECT_FALSE(run.ftp.hasPendingCommands());

        ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
        ASSERT_TRUE(run.await(transfer()));
        if (!step.upload)
            EXPECT_EQ(device.data(), clip);
        // The first attempt was lost before STOR or RETR, so the record up to that command reaches
        // into the second connection. It therefore holds both logins, one USER for each.
        const QStringList sent = peer.linesUntil(step.upload ? "STOR" : "RETR");
        EXPECT_EQ(sent.count(QStringLiteral("USER u")), 2);
    }
}

// The link is lost while the engine waits for a data connection to open: the listing fails,
// and the next connection does not wait for that data connection any more.
TEST(EngineWithScriptedPeer, ALinkLostWhileADataConnectionOpensLeavesTheNextConnectionFree) {
    PythonPeer peer("scripted_ftp_peer.py", {"close_in_passive"});
    ASSERT_NE(peer.port(), 0);
    EngineRun run;
    ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
    const int lost = run.ftp.list(QStringLiteral("/"));
    ASSERT_TRUE(run.awaitFailure(lost));
    EXPECT_EQ(run.errors.value(lost),
              QStringLiteral("Listing directory failed:\nServer disconnected"));
    ASSERT_TRUE(run.logIn(peer.port(), "u", "p"));
    // Needs a data connection of its own, which shows that the one lost while opening has been
    // given up and no longer blocks the engine.
    ASSERT_TRUE(run.await(run.ftp.list(QStringLiteral("/"))));
    EXPECT_EQ(run.names(), QStringList({"a.mov"}));
}

// A reply as the control connection reports it: the code as a number, the text without it. The
// comparison lets whole lists of replies be checked at once.
struct Reply {
    int code;
    QString text;
    bool operator==(const Reply&) const = default;
};

// googletest finds this by its name and argument when a comparison fails. The text is cut to 40
// characters and its length added, because some replies are as long as the engine's bound.
void PrintTo(const Reply& reply, std::ostream* out) {
    *out << reply.code << " " << reply.text.left(40).toStdString() << " (" << reply.text.size()
         << " characters)";
}

// The control connection's replies, as it reports them, to a peer that writes the given pieces
// the moment it is connected, each once the engine has read the last, and closes as soon as
// it has written the last: it has said all it has to say. The engine logs in and asks for a
// size as soon as it is greeted; what the peer wrote answers it.
std::vector<Reply> repliesToPieces(const std::vector<QByteArray>& pieces) {
    QTcpServer peer;
    EXPECT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    // Runs on the same thread as the engine. The wait between pieces therefore has to let events
    // run, so that the engine can read while this handler is still in its loop.
    QObject::connect(&peer, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = peer.nextPendingConnection();
        // Turns off the gathering of small writes, so that a piece of a single byte leaves at
        // once.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                EXPECT_TRUE(waitUntil([&] {
                    // Both conditions are needed: the first says that Qt has handed the bytes to
                    // the system, the second that the engine has taken them from its socket.
                    // Otherwise two pieces could arrive in one read and the cut between them would
                    // not be tested.
                    return socket->bytesToWrite() == 0 &&
                           testing::tcpBytesTaken(int(socket->socketDescriptor()));
                }));
            // The commands it got are read, so that its close is an orderly one.
            socket->readAll();
            socket->write(pieces[i]);
            socket->flush();
        }
        socket->disconnectFromHost();
    });
    QFtpPI pi;
    std::vector<Reply> replies;
    bool sent = false;
    bool ended = false;
    // finished comes twice. The first follows the greeting and sends the commands, as exchange()
    // returns the old false and leaves true behind; the second says that all four are answered and
    // ends the wait.
    QObject::connect(&pi, &QFtpPI::finished, [&] {
        if (!std::exchange(sent, true))
            pi.sendCommands({"USER a\r\n", "PASS b\r\n", "SIZE f\r\n", "QUIT\r\n"});
        else
            ended = true;
    });
    QObject::connect(&pi, &QFtpPI::rawFtpReply, [&](int code, const QString& text) {
        replies.push_back({code, text});
    });
    // The second way to end: when a reply exceeds the bound the connection is dropped and the
    // commands never finish, so waiting for finished alone would run into the time limit.
    QObject::connect(&pi, &QFtpPI::connectState, [&](int state) {
        if (state == QFtp::Unconnected)
            ended = true;
    });
    pi.connectToHost(QStringLiteral("127.0.0.1"), peer.serverPort());
    EXPECT_TRUE(waitUntil([&] { return ended; }));
    return replies;
}

// Replies cut anywhere read as the same replies sent whole, a line that starts no reply is
// skipped, and a reply longer than the bound is not read, however it arrives.
TEST(EngineWithPiecewisePeer, RepliesReadTheSameInAnyPieces) {
    // Six bytes short of the bound, for the "331 " before it and the line break after it: 4 + 2.
    // The complete line is then exactly as long as the bound allows.
    const QByteArray longText(QFtpPI::kMaxReplyBytes - 6, 'a');
    // One reply for each of the four commands sent. The greeting's 220 is not among them: it is
    // consumed by the connecting and not reported as a reply.
    const std::vector<Reply> loggedIn = {{331, "pw"}, {230, "in"}, {213, "5"}, {221, "bye"}};
    struct Case {
        const char* name;
        std::vector<QByteArray> pieces;
        std::vector<Reply> replies;
    };
    // In the multi-line case the code and its separator are dropped from the first and last lines
    // and the lines between are kept as sent, giving "first\r\n  middle\r\nlast". In the cases
    // beyond the bound no reply is expected at all, not even the 230 that follows the long one,
    // because the connection ends there.
    const Case cases[] = {
        {"a blank line before the greeting",
         {"\r\n220 ready\r\n331 pw\r\n230 in\r\n213 5\r\n221 bye\r\n"},
         loggedIn},
        {"a blank line in a piece of its own",
         {"\r\n", "220 ready\r\n331 pw\r\n230 in\r\n213 5\r\n221 bye\r\n"},
         loggedIn},
        {"lines without a code between the replies",
         {"220 ready\r\n", "hello\r\n331 pw\r\n12\r\n230 in\r\n", "x\n213 5\r\n\n221 bye\r\n"},
         loggedIn},
        {"a reply cut inside its line",
         {"220 ready\r\n", "331 pass", "word\r\n230 in\r\n213 1234\r\n221 bye\r\n"},
         {{331, "password"}, {230, "in"}, {213, "1234"}, {221, "bye"}}},
        {"a reply cut inside its code and line end",
         {"220 ready\r\n33", "1 pw\r", "\n230 in\r\n213 5\r\n2", "21 bye\r\n"},
         loggedIn},
        {"a multi-line reply cut between its lines",
         {"220 ready\r\n331-first\r\n", "  middle\r\n331 last\r\n230 in\r\n213 5\r\n221 bye\r\n"},
         {{331, "first\r\n  middle\r\nlast"}, {230, "in"}, {213, "5"}, {221, "bye"}}},
        {"a reply as long as the bound",
         {"220 ok\r\n331 " + longText + "\r\n230 in\r\n213 5\r\n221 bye\r\n"},
         {{331, QString::fromLatin1(longText)}, {230, "in"}, {213, "5"}, {221, "bye"}}},
        {"a reply a byte longer than the bound",
         {"220 ok\r\n331 a" + longText + "\r\n230 in\r\n"},
         {}},
        {"a long reply line in one read",
         {"220 ok\r\n331 " + QByteArray(100000, 'a') + "\r\n"},
         {}},
        {"a long reply of many lines",
         {"220 ok\r\n331-" + QByteArray("x\r\n").repeated(25000) + "331 end\r\n230 in\r\n"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(repliesToPieces(c.pieces), c.replies);
        QByteArray whole;
        for (const QByteArray& piece : c.pieces)
            whole += piece;
        // All replies now come at once, those to commands the engine has not yet sent included;
        // they must be kept and matched to the commands in order.
        EXPECT_EQ(repliesToPieces({whole}), c.replies) << "sent whole";
        // And one byte at a time.
        std::vector<QByteArray> bytes;
        // Limited to inputs under 200 bytes, because each byte waits until the one before it is
        // read. For longer inputs the list stays empty and this pass is left out.
        for (qsizetype at = 0; at < whole.size() && whole.size() < 200; ++at)
            bytes.push_back(whole.mid(at, 1));
        if (!bytes.empty())
            EXPECT_EQ(repliesToPieces(bytes), c.replies) << "a byte at a time";
    }
}

// The ids come from one count shared by all engines, so an id names one command across the whole
// program. If the first is 5, the others are 6 and 7. They are given when the command is queued;
// no connection is needed.
TEST(EngineIds, RiseByOneAcrossEngines) {
    QFtp first;
    QFtp second;
    const int a = first.noop();
    const int b = second.noop();
    const int c = first.noop();
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
    EXPECT_GE(a, 1);
}

} // namespace
} // namespace tessarine

namespace tessarine {
namespace {

// Runs the main operations against a second real server, to show that the engine does not depend
// on the habits of pure-ftpd. The paths begin with /media here, as the server's root lies above
// that folder.
TEST(EngineWithVsftpd, ListsAndMovesTheBytesOfTheReferenceClients) {
    if (test::Vsftpd::program().empty())
        GTEST_SKIP() << "vsftpd is not unpacked (scripts/install-deps.sh)";
    test::Vsftpd server;
    ASSERT_TRUE(server.ready());
    std::filesystem::create_directories(server.media("sub"));
    test::writeText(server.media("a.mov"), "hello\n");
    writeRandom(server.media("big.bin"), 2 << 20);
    server.give("");
    EngineRun run;
    ASSERT_TRUE(run.logIn(server.port(), QString(), QString()));
    ASSERT_TRUE(run.await(run.ftp.list(QStringLiteral("/media"))));
    // Asks lftp for bare names, one to a line and sorted, so only the names are compared here and
    // not types or sizes.
    const auto lftp = testing::commandOutput(
        "lftp -c \"set net:max-retries 1; open ftp://127.0.0.1:" + std::to_string(server.port()) +
        "; cls -1 --sort=name /media/\"");
    ASSERT_TRUE(lftp.has_value());
    QStringList lftpNames;
    for (QString line :
         QString::fromStdString(*lftp).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Folders end in a slash, which has to go before the last section is taken: "/media/sub/"
        // becomes "/media/sub" and then "sub".
        if (line.endsWith(QLatin1Char('/')))
            line.chop(1);
        lftpNames << line.section(QLatin1Char('/'), -1);
    }
    QStringList names = run.names();
    names.removeAll(QStringLiteral("."));
    names.removeAll(QStringLiteral(".."));
    names.sort();
    EXPECT_EQ(names, lftpNames);
    // Checked against the known content as well, since two listings that are wrong in the same way
    // would agree with each other.
    EXPECT_EQ(names, QStringList({"a.mov", "big.bin", "sub"}));

    testing::TempDir local;
    expectDownloadLikeCurl(run, QStringLiteral("/media/big.bin"), server.curlUrl("big.bin"), local);

    // expectDownloadLikeCurl has left the engine's own download in this file. It is sent back and
    // compared with the original, so the bytes make the full round trip.
    QFile upload(QString::fromStdString(local.file("ours.bin")));
    ASSERT_TRUE(upload.open(QIODevice::ReadOnly));
    ASSERT_TRUE(run.await(run.ftp.put(&upload, QStringLiteral("/media/up.bin"))));
    EXPECT_EQ(sha256(server.media("up.bin")), sha256(server.media("big.bin")));
    // Moves the file into another folder and does not just change its name. The removal that
    // follows uses the new path, so it succeeds only if the move took place.
    ASSERT_TRUE(run.await(
        run.ftp.rename(QStringLiteral("/media/up.bin"), QStringLiteral("/media/sub/up.bin"))));
    ASSERT_TRUE(run.await(run.ftp.remove(QStringLiteral("/media/sub/up.bin"))));
    EXPECT_FALSE(std::filesystem::exists(server.media("sub/up.bin")));

    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    EXPECT_TRUE(run.awaitFailure(run.ftp.get(QStringLiteral("/media/missing.mov"), &sink)));
    // After the failed download the connection must still answer the next command.
    EXPECT_TRUE(run.await(run.ftp.noop()));
}

} // namespace
} // namespace tessarine
