#pragma once
// The session linked to the loopback server with its demo library (see the feed models'
// fixture): two players, "0" (Main) and "1" (Backup), each with a preview and a program feed.
// Panels are made as the player widget makes them, bound to one player's feed object.
#include "feed_models/feed_models_fixture.h"

#include "common/media/mediadataaggregator.h"
#include "common/player/feedwidget.h"
#include "common/player/feedwidgetheader.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/zvlabel.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

namespace tessarine::test {

inline constexpr auto kPreview = PlaybackViewMode::Preview;
inline constexpr auto kProgram = PlaybackViewMode::Program;

inline const char* feedName(PlaybackViewMode mode) {
    return mode == PlaybackViewMode::Preview ? "preview" : "program";
}

class FeedWidgetTest : public FeedModelsTest {
protected:
    void SetUp() override {
        FeedModelsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(feedObject(1, PlaybackViewMode::Preview), nullptr) << "no second player";
        warnings.lines.clear();
    }
    void TearDown() override {
        // Panels ask the server for the metadata of what their feeds play: every such request
        // is answered before the session that made it goes.
        if (!IsSkipped() && session && session->mediaDataAggregator()) {
            MediaDataAggregator* aggregator = session->mediaDataAggregator();
            waitFor([&] {
                bool all = true;
                for (const SlotIdentifier id :
                     {SlotIdentifier{1, 1}, SlotIdentifier{1, 2}, SlotIdentifier{1, 3},
                      SlotIdentifier{1, 4}, SlotIdentifier{2, 1}, SlotIdentifier{2, 2}})
                    if (const auto slot = libraryProvider()->slot(id))
                        all = aggregator->metadata(slot->getUrl()) != nullptr && all;
                return all;
            });
        }
        FeedModelsTest::TearDown();
    }

    Object* feedObject(int player, PlaybackViewMode mode) {
        return scene->findObject("/device/players/" + std::to_string(player) + "/" +
                                 feedName(mode));
    }
    std::string feedPath(int player, PlaybackViewMode mode) {
        return "/device/players/" + std::to_string(player) + "/" + feedName(mode);
    }
    // A panel bound to the player's feed, as the player widget binds it.
    std::unique_ptr<FeedWidget> panel(int player, PlaybackViewMode mode) {
        auto widget = std::make_unique<FeedWidget>(mode);
        widget->setObject(feedObject(player, mode), scene);
        return widget;
    }
    // Plays the slot on the player's feed and waits until the replica shows it there.
    void play(int player, PlaybackViewMode mode, int collection, int slot) {
        auto* command = new PlayMediaCommand();
        ASSERT_TRUE(
            command->initialize(mode == PlaybackViewMode::Preview, player, collection, slot));
        session->executeCommand(command);
        const std::string url =
            "core://collections/" + std::to_string(collection) + "/slots/" + std::to_string(slot);
        ASSERT_TRUE(waitFor([&] {
            return property(feedPath(player, mode) + "/properties/media").asString() == url;
        })) << url
            << " never played on " << feedPath(player, mode);
    }
    static QString addressText(const FeedWidget& widget) {
        return widget.header()->mediaAddressLabel()->text();
    }
    static QString nameText(const FeedWidget& widget) {
        return widget.header()->mediaNameLabel()->fullText();
    }
    // The Qt warnings that start with text.
    QStringList warningsStartingWith(const QString& text) const {
        QStringList found;
        for (const QString& line : warnings.lines)
            if (line.startsWith(text))
                found << line;
        return found;
    }
    static QAbstractButton* button(const FeedWidget& widget, const QString& name) {
        return widget.findChild<QAbstractButton*>(name);
    }
};

} // namespace tessarine::test
