#pragma once
// The session's media library model following the loopback server's library (the demo clips
// of the playlist fixture, an empty position at slot 5 and a slot of infinite duration at slot
// 6, which playlist 1 plays as entries 6.0 and 5.0), with slot 2 playing on preview and slot 3 on
// program of player 0 when asked.
#include "playlist_models/playlist_models_fixture.h"

#include "common/media/mediadataaggregator.h"
#include "common/models/medialibrarymodel.h"

#include "util/mediastate.h"
#include "support/patience.h"

#include <QtTest/QTest>

#include <nlohmann/json.hpp>

namespace tessarine::test {

inline constexpr int kInfiniteSlot = 6;
inline constexpr int kEmptySlot = 5;
inline constexpr int kPreviewSlot = 2;
inline constexpr int kProgramSlot = 3;

class MediaViewsTest : public PlaylistModelsTest {
protected:
    void SetUp() override {
        PlaylistModelsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Added as another client would, through the change stream.
        ASSERT_NO_FATAL_FAILURE(serverPatch(R"([
            {"op": "add", "path": "/collections/1/slots/6", "value": {"name": "Loop forever",
             "contentUrl": "file:///loop.y4m", "infiniteDuration": true}},
            {"op": "add", "path": "/playlists/1/entries/5.0",
             "value": {"mediaUrl": "core://collections/1/slots/6"}},
            {"op": "add", "path": "/playlists/1/entries/6.0",
             "value": {"mediaUrl": "core://collections/1/slots/5"}}])"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return replicaLibrary() == serverLibrary(); },
                                    tessarine::testing::patienceMs(10000)));
        model = session->mediaLibraryModel();
        ASSERT_TRUE(model);
        ASSERT_TRUE(QTest::qWaitFor([&] { return slotIndex(kInfiniteSlot, 6).data().toBool(); },
                                    tessarine::testing::patienceMs(10000)));
        // The pictures and records of the clips come first: the views ask for them, and a
        // request still under way when the session ends would outlive it.
        MediaDataAggregator* data = session->mediaDataAggregator();
        QSet<QString> pictures;
        QSet<QString> records;
        QObject::connect(data, &MediaDataAggregator::thumbnailChanged, data,
                         [&](const QUrl& url) { pictures.insert(url.toString()); });
        QObject::connect(data, &MediaDataAggregator::metadataChanged, data,
                         [&](const QUrl& url) { records.insert(url.toString()); });
        const QStringList clips{
            QStringLiteral("file:///countdown.y4m"), QStringLiteral("file:///bars.y4m"),
            QStringLiteral("file:///tone.wav"), QStringLiteral("file:///loop.y4m")};
        for (const QString& clip : clips) {
            data->metadata(QUrl(clip));
            data->thumbnail(QUrl(clip));
        }
        const bool arrived = QTest::qWaitFor(
            [&] {
                return records.size() == clips.size() && pictures.contains(clips[0]) &&
                       pictures.contains(clips[1]) && pictures.contains(clips[3]);
            },
            tessarine::testing::patienceMs(20000));
        QObject::disconnect(data, nullptr, data, nullptr);
        ASSERT_TRUE(arrived) << QStringList(records.values()).join(' ').toStdString() << " / "
                             << QStringList(pictures.values()).join(' ').toStdString();
    }

    QModelIndex collectionIndex() const { return model->index(0, 0); }
    QModelIndex slotIndex(int slot, int column = 0) const {
        return model->index(slot - 1, column, collectionIndex());
    }
    int state(int slot) const {
        const QVariant value = slotIndex(slot, 2).data(MediaLibraryModel::PlayableRole);
        return value.isValid() ? value.toInt() : -1;
    }
    static bool inRange(int value, MediaState from, MediaState to) {
        return value >= static_cast<int>(from) && value <= static_cast<int>(to);
    }
    // Slot 2 on preview and slot 3 on program, as the model reports them.
    void playOnBothFeeds() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !constrained("preview"); },
                                    tessarine::testing::patienceMs(20000)));
        previewEditor()->doDirectPlayWithSlot(true, 0, 1, kPreviewSlot);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return inRange(state(kPreviewSlot), MediaState::PreviewPlay,
                               MediaState::PreviewStop);
            },
            tessarine::testing::patienceMs(20000)))
            << state(kPreviewSlot);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !constrained("program"); },
                                    tessarine::testing::patienceMs(20000)));
        previewEditor()->doDirectPlayWithSlot(false, 0, 1, kProgramSlot);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return inRange(state(kProgramSlot), MediaState::ProgramPlay,
                               MediaState::ProgramStop);
            },
            tessarine::testing::patienceMs(20000)))
            << state(kProgramSlot);
    }

    MediaLibraryModel* model = nullptr;
};

} // namespace tessarine::test
