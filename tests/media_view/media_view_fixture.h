#pragma once
// The media view in a main window against a real server side: the loopback server (with its
// demo library: collection 1 "Demo clips" of four slots, collection 2 "Stills" of two) and
// pure-ftpd on its media folder, in the program's own network namespace. The view is made
// before the session connects, or (viewAfterConnecting) once the library has arrived, as the
// main window makes its pages after its start.
#include "support/patience.h"
#include "common/config/configuration.h"
#include "common/filesystem/filesystem.h"
#include "common/media/medialibraryprovider.h"
#include "common/mediaview/mediaview.h"
#include "common/mediaview/mediaview_p.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"

#include "support/namespaced_servers.h"
#include "support/quick_widget_driver.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>

namespace tessarine::test {

inline const int kPatienceMs = tessarine::testing::patienceMs(30000);

inline bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kPatienceMs);
}

class MediaViewTest : public ::testing::Test, protected testing::QuickWidgetDriver {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        servers_ = std::make_unique<testing::NamespacedServers>(tempDir_.file("side"));
        ASSERT_TRUE(servers_->ready()) << "no loopback server and FTP server";
        beforeView();
        if (viewAfterConnecting()) {
            ASSERT_NO_FATAL_FAILURE(connectSession());
            ASSERT_TRUE(waitFor([&] { return library()->collection(2) != nullptr; }))
                << "the demo library never arrived";
            makeView();
        } else {
            makeView();
            ASSERT_NO_FATAL_FAILURE(connectSession());
        }
        // The first collection is chosen once the library is read.
        ASSERT_TRUE(waitFor([&] { return slotName(1) == QStringLiteral("Countdown"); }))
            << "the slot list never showed collection 1: collection "
            << (browser() ? browser()->property("collectionNumber").toInt() : -2) << ", "
            << (browser() ? browser()->property("collectionCount").toInt() : -2) << " collections, "
            << (item("collectionList") ? "a list" : "no list") << ", slot 1 "
            << (slotRow(1) ? "shown" : "not shown") << " named " << slotName(1).toStdString();
    }
    void TearDown() override {
        // Dialogs left open by a failed test go before the window.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != window_.get() && widget->inherits("tessarine::ZvDialog"))
                widget->close();
        window_.reset();
        MediaViewPrivate::dropHandlerFactory() = savedFactory_;
        Session* session = Session::instance();
        if (!session || !session->isConnected())
            return;
        QSignalSpy gone(session, &Session::disconnected);
        session->connectionProvider()->disconnectServer();
        EXPECT_TRUE(waitFor([&] { return !gone.isEmpty(); }));
    }
    // Runs before the view is made (stored settings, a drop handler of the test's own).
    virtual void beforeView() {}
    virtual bool viewAfterConnecting() const { return false; }

    void makeView() {
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1400, 800);
        view_ = new MediaView(window_.get());
        window_->setCentralWidget(view_);
        window_->show();
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* root = this->root();
            return root && root->width() > 0 && item("collections-browser");
        }));
    }
    void connectSession() {
        Session* session = Session::instance();
        QSignalSpy connected(session, &Session::connected);
        session->connectionProvider()->connectServer({QStringLiteral("127.0.0.1")});
        ASSERT_TRUE(waitFor([&] { return !connected.isEmpty(); })) << "never connected";
        FileSystem* files = session->serverFileSystem();
        ASSERT_TRUE(files);
        ASSERT_TRUE(waitFor([&] { return files->isReady() && !files->isLoading(); }));
    }

    QQuickWidget* quick() const override { return view_->quickWidget(); }
    QObject* browser() const { return item("collections-browser"); }

    // The header's New button appends collection 3 to the demo's two on the server, and the
    // page selects it.
    void addCollectionWithNewButton() {
        QQuickItem* button = item("newCollectionButton");
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled());
        click(button);
        ASSERT_TRUE(waitFor([&] { return library()->collection(3) != nullptr; }));
        EXPECT_TRUE(waitFor([&] { return browser()->property("collectionNumber").toInt() == 3; }));
    }

    QQuickItem* slotRow(int slot) const {
        QQuickItem* list = item("collectionList");
        return list ? item("slotRow-" + QString::number(slot), list) : nullptr;
    }
    QString slotName(int slot) const {
        QQuickItem* row = slotRow(slot);
        QQuickItem* name = row ? item("slotName", row) : nullptr;
        return name ? name->property("text").toString() : QString();
    }
    QQuickItem* fileRow(const QString& name) const {
        QQuickItem* list = item("mediaServerFilesBrowser");
        return list ? item("fileRow-" + name, list) : nullptr;
    }
    static void press(QWidget* dialog, const char* button) {
        auto* found = dialog->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_TRUE(found) << button;
        found->click();
    }
    static MediaLibraryProvider* library() { return Session::instance()->mediaLibraryProvider(); }
    static Configuration* configuration() { return Session::instance()->configuration(); }

    testing::TempDir tempDir_;
    std::unique_ptr<testing::NamespacedServers> servers_;
    std::unique_ptr<QMainWindow> window_;
    MediaView* view_ = nullptr;
    MediaViewPrivate::DropHandlerFactory savedFactory_ = MediaViewPrivate::dropHandlerFactory();
};

} // namespace tessarine::test
