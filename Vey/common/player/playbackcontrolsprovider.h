#pragma once
// Plays a playlist, a playlist entry or a collection slot directly on the preview or the program
// feed of player 0. The play command goes out through executeCommand; the provider never runs
// one itself.
#include "common/vey_export.h"

#ifndef Q_MOC_RUN
#include "glimvane/media/media_identifiers.h"
#endif

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace tessarine {

class AbstractPlaylistProvider;
class AbstractSessionCommand;
class Session;
enum class FeedType : int32_t;

class VEY_EXPORT PlaybackControlsProvider : public QObject {
    Q_OBJECT
public:
    explicit PlaybackControlsProvider(const QPointer<AbstractPlaylistProvider>& playlistProvider);
    ~PlaybackControlsProvider() override;

    void setPlaylistProvider(const QPointer<AbstractPlaylistProvider>& playlistProvider);

    // Preview exactly for FeedType::preview; any other value plays on the program feed.
    void directPlay(FeedType feed, const MediaItemIdentifier& id);

    // A playlist plays its first entry.
    void directPlayPrivate(FeedType feed, const PlaylistIdentifier& playlist);
    void directPlayPrivate(FeedType feed, const EntryIdentifier& entry);
    void directPlayPrivate(FeedType feed, const SlotIdentifier& slot);

    // Every command emitted from here on is pushed on the session's undo stack, which runs it
    // and owns it; once the session is gone, commands are deleted unrun.
    void handCommandsTo(Session* session);

Q_SIGNALS:
    // Carries an initialised command and its ownership. A command that no receiver would take
    // is deleted instead of being emitted.
    void executeCommand(tessarine::AbstractSessionCommand* command);

private:
    void emitCommand(AbstractSessionCommand* command);

    QPointer<AbstractPlaylistProvider> playlistProvider_;
};

} // namespace tessarine
