#pragma once
// One session for the whole test program (installed with Session::initializeWith) beside the
// loopback server and pure-ftpd in the program's network namespace. The process-wide
// file-system provider and its file systems live for the process, as in the program, so one
// session serves every test; each test leaves it disconnected.
#include "support/namespaced_servers.h"
#include "support/temp_dir.h"

#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>
#include <string>
#include <vector>

namespace tessarine::testing {

class SessionServersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startSuite(); }
    // The suite's folder, servers (given arguments, which may name files of the folder) and
    // session.
    static void
    startSuite(const std::function<std::vector<std::string>(TempDir&)>& serverArguments = {}) {
        folder_ = new TempDir();
        servers_ = new NamespacedServers(folder_->file("side"), serverArguments
                                                                    ? serverArguments(*folder_)
                                                                    : std::vector<std::string>{});
        session_ = new Session();
        Session::initializeWith(session_);
    }
    static void TearDownTestSuite() {
        delete session_;
        delete servers_;
        delete folder_;
    }
    void SetUp() override {
        if (!servers_->ready())
            GTEST_SKIP() << "no loopback server and FTP server in a namespace of our own";
    }
    void TearDown() override { disconnectSession(); }

    static void disconnectSession() {
        if (!session_->isConnected())
            return;
        QSignalSpy gone(session_, &Session::disconnected);
        session_->connectionProvider()->disconnectServer();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !gone.isEmpty(); },
                                    tessarine::testing::patienceMs(30000)));
    }

    static inline TempDir* folder_ = nullptr;
    static inline NamespacedServers* servers_ = nullptr;
    static inline Session* session_ = nullptr;
};

} // namespace tessarine::testing
