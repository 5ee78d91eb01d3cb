/*
 * Turns a media identifier into an initialised PlayMediaCommand and hands it out through the
 * executeCommand signal. directPlay picks the overload for the identifier's kind; a playlist is
 * first resolved to its first entry through the playlist provider and then takes the same path as
 * an entry. Entries and slots build their command directly, and both leave through emitCommand. A
 * receiver has to be connected before anything is played, for instance with handCommandsTo, or the
 * command is dropped. Each failure on the way logs a warning and ends the request without
 * emitting.
 */
#include "common/player/playbackcontrolsprovider.h"

#include "common/commands/abstractsessioncommand.h"
#include "common/commands/invokecommands.h"
#include "common/media/abstractplaylistprovider.h"
#include "common/media/guiplaylistentry.h"
#include "common/session/session.h"

#include "glimvane/playback/playbackenums.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaMethod>

#include <variant>

namespace tessarine {

namespace {

// The index of the identifier's kind: playlist 0, entry 1, collection 2, slot 3.
int typeOfId(const MediaItemIdentifier& id) { return static_cast<int>(id.index()); }

bool playsOnPreview(FeedType feed) { return feed == FeedType::preview; }

constexpr int kDirectPlayPlayer = 0;

} // namespace

PlaybackControlsProvider::PlaybackControlsProvider(
    const QPointer<AbstractPlaylistProvider>& playlistProvider)
    : playlistProvider_(playlistProvider) {}

PlaybackControlsProvider::~PlaybackControlsProvider() = default;

void PlaybackControlsProvider::setPlaylistProvider(
    const QPointer<AbstractPlaylistProvider>& playlistProvider) {
    // May be null: only playing a playlist reads it, so entries and slots play without one.
    playlistProvider_ = playlistProvider;
}

void PlaybackControlsProvider::directPlay(FeedType feed, const MediaItemIdentifier& id) {
    if (!isValid(id)) {
        qWarning() << "id is not valid";
        return;
    }
    // std::get throws std::bad_variant_access for a kind the variant does not hold, so the case
    // numbers must follow the order of its alternatives.
    switch (typeOfId(id)) {
    case 0: directPlayPrivate(feed, std::get<PlaylistIdentifier>(id)); break;
    case 1: directPlayPrivate(feed, std::get<EntryIdentifier>(id)); break;
    case 2: qWarning() << "Collection type not supported"; break;
    case 3: directPlayPrivate(feed, std::get<SlotIdentifier>(id)); break;
    default: break;
    }
}

void PlaybackControlsProvider::directPlayPrivate(FeedType feed,
                                                 const PlaylistIdentifier& playlist) {
    AbstractPlaylistProvider* const provider = playlistProvider_.data();
    if (!provider) {
        qWarning() << "Missing provider";
        return;
    }
    const auto number = static_cast<unsigned int>(playlist.playlist);
    // The entries are asked for even so: they are what gets played.
    if (!provider->playlist(number))
        qWarning("Invalid playlist number %d", playlist.playlist);
    const auto entries = provider->entries(number);
    if (entries.isEmpty()) {
        qWarning() << "Cannot play empty playlist";
        return;
    }
    const auto& first = entries.constFirst();
    // The playlist index comes from the entry itself, not from the number that was asked for.
    directPlayPrivate(feed, EntryIdentifier(static_cast<int32_t>(first->getPlaylistIndex()),
                                            first->getEntryAddress()));
}

void PlaybackControlsProvider::directPlayPrivate(FeedType feed, const EntryIdentifier& entry) {
    // Owned by this method until emitCommand takes it, so the failure branch has to delete it.
    auto* command = new PlayMediaCommand();
    if (!command->initialize(playsOnPreview(feed), kDirectPlayPlayer, entry.playlist,
                             entry.address)) {
        qWarning() << "Failed to init PlayMediaCommand";
        delete command;
        return;
    }
    qDebug().nospace() << "Direct play for entry: " << entry.playlist << " "
                       << entry.address.toString(true).c_str();
    emitCommand(command);
}

void PlaybackControlsProvider::directPlayPrivate(FeedType feed, const SlotIdentifier& slot) {
    auto* command = new PlayMediaCommand();
    if (!command->initialize(playsOnPreview(feed), kDirectPlayPlayer, slot.collection, slot.slot)) {
        qWarning() << "Failed to init PlayMediaCommand";
        delete command;
        return;
    }
    qDebug().nospace() << "Direct play for slot: " << slot.collection << " " << slot.slot;
    emitCommand(command);
}

void PlaybackControlsProvider::handCommandsTo(Session* session) {
    // The lambda keeps this guarded pointer, which turns null when the session is destroyed.
    const QPointer<Session> receiver(session);
    // The context object is the provider, not the session, so the connection outlives the session
    // and the lambda can still delete what is emitted later.
    connect(this, &PlaybackControlsProvider::executeCommand, this,
            [receiver](AbstractSessionCommand* command) {
                if (receiver)
                    receiver->executeCommand(command);
                else
                    delete command;
            });
}

void PlaybackControlsProvider::emitCommand(AbstractSessionCommand* command) {
    // The signal hands the command over; with nobody to take it, it would leak.
    if (!isSignalConnected(QMetaMethod::fromSignal(&PlaybackControlsProvider::executeCommand))) {
        qWarning() << "No receiver for" << command->text() << "- command dropped";
        delete command;
        return;
    }
    // The receiver may already have deleted the command when this returns, so nothing may touch it
    // afterwards.
    Q_EMIT executeCommand(command);
}

} // namespace tessarine
