#pragma once
// The FILES tab against a real server side: the loopback server with one USB storage ("STICK",
// read slowly, so that an import runs long enough to be seen) and pure-ftpd on its media
// folder, in the program's own network namespace. The session connects to it; its server file
// system logs in to pure-ftpd.
#include "support/patience.h"
#include "lftp_client.h"

#include "common/files/filesystemoperations.h"
#include "common/filesystem/defaultfilesystemprovider.h"
#include "common/filesystem/filesystem.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"

#include "support/namespaced_servers.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstdlib>
#include <functional>

namespace tessarine::test {

inline const int kPatienceMs = tessarine::testing::patienceMs(30000);

inline bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kPatienceMs);
}

inline void writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

using testing::readFile;

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

class FilesTabServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        // The storage's content, in the folder the loopback server plugs in as "STICK".
        writeFile(tempDir_.file("side/server/usb/STICK/stick-a.mov"), std::string(4000, 'a'));
        writeFile(tempDir_.file("side/server/usb/STICK/stick-b.mov"), std::string(4000, 'b'));
        servers_ = std::make_unique<testing::NamespacedServers>(
            tempDir_.file("side"),
            std::vector<std::string>{"--usb", "STICK", "--usb-read-rate", readRate()});
        ASSERT_TRUE(servers_->ready()) << "no loopback server and FTP server";
        // Made through the FTP server, as folders made on its disk behind its back are not
        // always seen by it; not empty, as the FTP client takes pure-ftpd's answer for an
        // empty folder as a failure.
        writeFile(tempDir_.file("keep.mov"), "keep");
        const LftpRun made =
            runLftp("lorbanet", "galvorin", "mkdir /inbox; put '" + tempDir_.file("keep.mov") + "' -o /inbox/keep.mov");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        connectSession();
    }
    void TearDown() override {
        if (!session() || !session()->isConnected())
            return;
        QSignalSpy gone(session(), &Session::disconnected);
        session()->connectionProvider()->disconnectServer();
        EXPECT_TRUE(waitFor([&] { return !gone.isEmpty(); }));
    }
    // Bytes a second read from the storage during an import.
    virtual std::string readRate() const { return "1000000"; }

    void connectSession() {
        QSignalSpy connected(session(), &Session::connected);
        session()->connectionProvider()->connectServer({QStringLiteral("127.0.0.1")});
        ASSERT_TRUE(waitFor([&] { return !connected.isEmpty(); })) << "never connected";
        FileSystem* files = session()->serverFileSystem();
        ASSERT_TRUE(files);
        ASSERT_TRUE(waitFor([&] { return files->isReady() && !files->isLoading(); }));
    }

    static Session* session() { return Session::instance(); }
    static FileSystem* localFiles() { return Session::fileSystemProvider()->getLocalFileSystem(); }
    static FileSystem* serverFiles() { return session()->serverFileSystem(); }
    static FileSystemOperations* operations() { return Session::fileSystemOperations(); }
    std::string media(const std::string& below = {}) const {
        return servers_->mediaFolder() + below;
    }
    // Puts a file on the server through its FTP server (folders on the way are made): the
    // FTP server does not always see what is written on its disk behind its back.
    void writeMedia(const std::string& below, const std::string& content) {
        const std::string local = tempDir_.file("to-put" + std::to_string(++puts_));
        writeFile(local, content);
        const std::string folder = std::filesystem::path(below).parent_path().string();
        const LftpRun put = runLftp("lorbanet", "galvorin",
                                    "mkdir -p -f '" + folder + "'; put '" + local + "' -o '" + below + "'");
        ASSERT_EQ(put.exitCode, 0) << put.output;
    }
    int puts_ = 0;
    // The server side's own listing of a folder, through lftp.
    static std::string lftpList(const std::string& folder) {
        const LftpRun run = runLftp("lorbanet", "galvorin", "cls -1 '" + folder + "'");
        return run.exitCode == 0 ? run.output : "lftp failed: " + run.output;
    }
    // Waits until the operations queue holds no unfinished operation.
    static bool waitForQueue() {
        return waitFor([] {
            return operations()->activeOperations().isEmpty() &&
                   operations()->pendingOperations().isEmpty();
        });
    }

    testing::TempDir tempDir_;
    std::unique_ptr<testing::NamespacedServers> servers_;
};

} // namespace tessarine::test
