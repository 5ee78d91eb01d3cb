#pragma once
// The PLAYER page as the main window makes it, on a session of the test's own linked to the
// loopback server (two players, "0" and "1"), with the program's QML engine for its QML views.
#include "take_controls/take_settings_file.h"

#include "commands/command_fixture.h"

#include "common/models/objecttreemodel.h"
#include "common/player/playerplaybackview.h"
#include "common/player/playerwidget.h"
#include "common/player/takecontrols.h"
#include "common/shell/qmlmanager.h"
#include "common/widgets/zvsplitter.h"

#include "glimvane/object/scene.h"

#include <QtTest/QTest>

#include <memory>
#include <string>
#include <vector>

namespace tessarine::test {

class PlayerPageTest : public SessionLinkTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(writeSettingsFile(""));
        SessionLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The timecode view is QML in the program's one engine.
        QMLManager::instance()->initialize();
    }
    void TearDown() override {
        page.reset();
        if (session)
            QMLManager::instance()->deinitialize();
        SessionLinkTest::TearDown();
    }
    // The page as the main window makes it: before the server's scene arrives.
    void makePage(int width = 1600, int height = 900) {
        page = std::make_unique<PlayerPlaybackView>();
        page->resize(width, height);
        page->setModel(session->objectTreeModel()->index(QStringLiteral("/device/players")));
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    // The player each pane after the library is bound to (null for a pane bound to none).
    std::vector<Object*> panePlayers() const {
        std::vector<Object*> players;
        for (int i = 1; i < page->count(); ++i) {
            auto* pane = page->widget(i)->findChild<PlayerWidget*>();
            players.push_back(pane ? pane->takeControls()->player() : nullptr);
        }
        return players;
    }
    // Every pane has made its columns (once shown, a turn of the event loop later) and laid
    // them out.
    bool columnsMade() const {
        for (int i = 1; i < page->count(); ++i) {
            auto* pane = page->widget(i)->findChild<PlayerWidget*>();
            if (!pane || !pane->hasColumns())
                return false;
            for (ZvSplitter* column : {pane->previewSplitter(), pane->programSplitter()})
                for (int size : column->sizes())
                    if (size <= 0)
                        return false;
        }
        return true;
    }
    std::vector<Object*> serverPlayers(int count) {
        std::vector<Object*> players;
        for (int i = 0; i < count; ++i)
            players.push_back(scene->findObject("/device/players/" + std::to_string(i)));
        return players;
    }
    std::string property(const std::string& path) {
        Variant value;
        scene->getProperty(path, value);
        return value.asString();
    }
    bool send(const std::string& patch) {
        SceneReplica peer;
        return peer.connect(kLinkPort) && peer.send(patch);
    }

    std::unique_ptr<PlayerPlaybackView> page;
    QtWarnings warnings;
};

} // namespace tessarine::test
