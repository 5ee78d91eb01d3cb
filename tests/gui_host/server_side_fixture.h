#pragma once
// A test with the server side running beside it in the program's namespace, on a data folder
// of its own, and the storage login the desktop program uses unless its settings say
// otherwise.
#include "support/namespaced_servers.h"
#include "support/temp_dir.h"

#include "common/config/configuration.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <memory>

namespace tessarine::test {

struct StorageLogin {
    QString user;
    QString password;
};

inline StorageLogin defaultStorageLogin() {
    static const StorageLogin login = [] {
        Configuration configuration;
        configuration.useTemporaryStorage(true);
        return StorageLogin{configuration.value(SERVER_CREDENTIALS_USERNAME).toString(),
                            configuration.value(SERVER_CREDENTIALS_PASSWORD).toString()};
    }();
    return login;
}

class ServerSideTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        servers = std::make_unique<testing::NamespacedServers>(folder.file("side"));
        ASSERT_TRUE(servers->ready())
            << "the server side did not start; see " << folder.file("side");
    }

    testing::TempDir folder;
    std::unique_ptr<testing::NamespacedServers> servers;
    const StorageLogin login = defaultStorageLogin();
};

} // namespace tessarine::test
