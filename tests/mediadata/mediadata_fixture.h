#pragma once
// The loopback server on the program's fixed ports (the test program's own network namespace)
// with image sequences and subfolders in its media folder, and a network access manager that
// counts the requests that reach it.
#include "session/gui_thread_watch.h"

#include "common/network/networkaccessmanager.h"

#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace tessarine::test {

// The server's address: the program's fixed ports on this machine.
inline const QString kHost = QStringLiteral("127.0.0.1");

// A media URL as the program keeps it.
inline QUrl media(const char* url) { return QUrl(QString::fromUtf8(url), QUrl::TolerantMode); }

// The real manager, and a count of the GET requests and of their replies.
class CountingNetworkAccessManager : public AbstractNetworkAccessManager {
public:
    CountingNetworkAccessManager() : real_(&qt_) {}

    NetworkReplyPtr get(const QNetworkRequest& request) override {
        requests.append(request.url());
        NetworkReplyPtr reply = real_.get(request);
        connect(reply.data(), &AbstractNetworkReply::finished, this, [this] { ++finished; });
        return reply;
    }
    NetworkReplyPtr post(const QNetworkRequest& request, const QByteArray& data) override {
        return real_.post(request, data);
    }
    NetworkReplyPtr patch(const QNetworkRequest& request, const QByteArray& data) override {
        return real_.patch(request, data);
    }
    // Requests whose URL holds text.
    int count(const QString& text) const {
        int n = 0;
        for (const QUrl& url : requests)
            n += url.toString(QUrl::FullyEncoded).contains(text) ? 1 : 0;
        return n;
    }

    QList<QUrl> requests;
    int finished = 0;

private:
    QNetworkAccessManager qt_;
    NetworkAccessManager real_;
};

// Numbered pictures prefix0001.png ... into folder.
inline bool writeFrames(const std::string& folder, const std::string& prefix, int count) {
    std::filesystem::create_directories(folder);
    for (int frame = 1; frame <= count; ++frame) {
        QImage picture(16, 9, QImage::Format_RGB32);
        picture.fill(QColor(0, 0, 20 * (frame % 12)));
        char name[64];
        std::snprintf(name, sizeof name, "%s%04d.png", prefix.c_str(), frame);
        if (!picture.save(QString::fromStdString(folder + "/" + name), "PNG"))
            return false;
    }
    return true;
}

class MediaServerTest : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_PROCESS_NETWORK_NAMESPACE(); }

    // The demo media, an image sequence "shots/take_%04d.png", a still in a subfolder and an
    // empty folder "more", watched from the start.
    void startServer() {
        std::filesystem::create_directories(mediaFolder() + "/more");
        ASSERT_TRUE(writeFrames(mediaFolder() + "/shots", "take_", 50));
        ASSERT_TRUE(writeFrames(mediaFolder() + "/stills/night", "frame_", 1));
        server = std::make_unique<testing::LoopbackServerProcess>(
            folder.file("server"), std::vector<std::string>{"--record", folder.file("record")});
        ASSERT_TRUE(server->ready()) << "the loopback server did not start";
        ASSERT_EQ(server->httpPort(), 80);
    }
    std::string mediaFolder() const { return folder.file("server") + "/media"; }

    testing::TempDir folder;
    std::unique_ptr<testing::LoopbackServerProcess> server;
    CountingNetworkAccessManager manager;
};

} // namespace tessarine::test
