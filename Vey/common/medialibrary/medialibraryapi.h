#pragma once
// The client of the server's media library over HTTP: fills the session's replica with the
// whole library, sends the operator's edits, and follows the server's change stream, applying
// each change to the replica and reporting what it touched. The replica is written by this
// client only.
#include "common/vey_export.h"

// moc cannot read the standard library's concepts, which the SDK's address types pull in.
#ifndef Q_MOC_RUN
#include "common/medialibrary/librarymodifications.h"

#include "glimvane/core/refcounted.h"
#include "glimvane/media/entry_address.h"
#include "glimvane/media/media_address.h"
#endif

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class QJsonDocument;
class QNetworkAccessManager;
class QNetworkReply;
class QThreadPool;
class QTimer;

namespace tessarine {

class Json;
class MediaLibrary;
class Patch;
class PatchOp;
class Playlist;
class SseStreamParser;

class VEY_EXPORT MediaLibraryApi : public QObject {
    Q_OBJECT
public:
    // What one change touched; each set ascending, so an item touched twice is reported once.
    struct LibraryChanges {
        std::set<uint32_t> addedPlaylists;
        std::set<uint32_t> changedPlaylists;
        std::set<uint32_t> removedPlaylists;
        std::set<std::tuple<uint32_t, EntryAddress>> addedEntries;
        std::set<std::tuple<uint32_t, EntryAddress>> changedEntries;
        // Target playlist, target address, source playlist, source address: a move between
        // playlists too.
        std::set<std::tuple<uint32_t, EntryAddress, uint32_t, EntryAddress>> movedEntries;
        std::set<std::tuple<uint32_t, EntryAddress>> removedEntries;
        std::set<uint32_t> addedCollections;
        std::set<uint32_t> removedCollections;
        std::set<uint32_t> changedCollections;
        std::set<std::tuple<int32_t, int32_t>> changedMedia;
        std::set<std::tuple<int32_t, int32_t>> addedMedia;
        std::set<std::tuple<int32_t, int32_t>> removedMedia;
        std::set<uint32_t> addedCueGroups;
        std::set<uint32_t> removedCueGroups;
        std::set<uint32_t> changedCueGroups;
        std::set<std::tuple<uint32_t, uint32_t>> addedCues;
        std::set<std::tuple<uint32_t, uint32_t>> removedCues;
        std::set<std::tuple<uint32_t, uint32_t>> changedCues;
    };

    // Bytes of the change stream held unparsed (a cut line plus the event being assembled)
    // before the stream is dropped and opened anew.
    static constexpr qsizetype kMaxHeldStreamBytes = 64 << 20;
    // Streams of one connection that broke that limit before the stream is given up.
    static constexpr int kMaxStreamOverflows = 2;
    // The largest full-library answer read; a larger one is dropped unread. Far above the
    // answer of 255 full collections (some 60 MB).
    static constexpr qint64 kMaxLibraryAnswerBytes = qint64(256) << 20;
    // The start of an answer kept beside its reading, for a text that is read whole after all.
    static constexpr qint64 kKeptAnswerBytes = qint64(4) << 20;

    MediaLibraryApi(const QString& host, QNetworkAccessManager* manager, MediaLibrary* library,
                    QObject* parent = nullptr);
    ~MediaLibraryApi() override;

    // Closes the change stream; opens nothing.
    void setConnection(const QString& host, QNetworkAccessManager* manager);
    // Closes the change stream and forgets host and manager; the replica is not touched.
    void reset();
    void setPort(int port);
    QUrl buildUrl(const QString& path, const QString& query) const;

    // Every request gives null (with a warning) while no network access manager is set.
    QNetworkReply* getMediaLibrary();
    QNetworkReply* getCollections();
    QNetworkReply* getPlaylists();
    QNetworkReply* getCueGroups();
    QNetworkReply* openSSE();
    QNetworkReply* replaceMediaLibrary(const MediaLibrary& library);
    QNetworkReply* replacePlaylists(const QList<Playlist>& playlists);
    QNetworkReply* patchMediaLibrary(const Patch& patch);

    // Replaces the replica with the server's library; changes that arrive on the stream
    // meanwhile are applied after it. The answer is read as it comes, on a thread of the
    // client's own, and the library handed over whole; an answer of a connection that has
    // ended meanwhile is dropped. A long answer that must be read as a whole document (one
    // not written as this program writes it) is asked for a second time.
    void requestMediaLibrary();
    // Work on a library just read, done on the reader's thread before the library is handed
    // over (objects built ahead for it, say); what it gives is held while
    // mediaLibraryReplaced() is emitted for that library.
    using ReadPreparer = std::function<std::shared_ptr<void>(const MediaLibrary& library)>;
    void setReadPreparer(ReadPreparer preparer);
    // While mediaLibraryReplaced() is emitted for a library read: what the preparer gave for
    // it; null otherwise.
    std::shared_ptr<void> preparedReplacement() const;
    // Whether a full-library request has not finished yet (its answer being received or read).
    bool isLoadingLibrary() const;
    // For tests: a lower bound than kMaxLibraryAnswerBytes.
    void setMaxLibraryAnswerBytes(qint64 bytes);

    // Opens the change stream unless one runs. While a host is set, a stream that ends is
    // opened again, and the whole library requested again, since changes may have been missed.
    void listenChanges();
    void stopListening();
    // Whether a change stream is open and running.
    bool isListening() const;
    // Bytes of the change stream held between chunks (a cut line, an unfinished event).
    qsizetype heldStreamBytes() const;

    // Applies one change whole or not at all and reports it; false when it was refused.
    bool applyMediaLibraryPatch(const Patch& patch);
    static void applyPatchOperation(LibraryChanges& changes, const PatchOp& op, long long playlist,
                                    long long collection, long long cueGroup, long long cue,
                                    const EntryAddress& entry, long long slot,
                                    const std::string& lastElement);
    static void applyPlaylistPatchOperation(LibraryChanges& changes, long long playlist,
                                            const PatchOp& op, const EntryAddress& entry);
    static void applyCollectionPatchOperation(long long collection, LibraryChanges& changes,
                                              long long slot, const PatchOp& op,
                                              const std::string& lastElement);
    static void applyCueGroupPatchOperation(LibraryChanges& changes, const PatchOp& op,
                                            long long cueGroup, long long cue);
    static void handleMovePlaylistEntryMove(LibraryChanges& changes, const PatchOp& op,
                                            long long playlist, const EntryAddress& entry);
    // What the patch's operation paths touched.
    static LibraryChanges changesOf(const Patch& patch);
    // One libraryModified, each list in the order its receivers apply it: removals, then
    // additions, then changes.
    void emitLibraryChanges(const LibraryChanges& changes);
    void emitLibraryChangesDeprecated(const LibraryChanges& changes);

    static bool replyToSdkJson(QNetworkReply* reply, Json* json);
    static bool sdkJsonToQJsonDocument(Json* json, QJsonDocument* document);
    static QJsonDocument sdkJsonToQJsonDocument(Json* json);

Q_SIGNALS:
    void mediaLibraryRequestFailed();
    // An answer too large, or cut short, was dropped: reason says which, as logged.
    // mediaLibraryRequestFailed() follows.
    void mediaLibraryAnswerDropped(const QString& reason);
    void mediaLibraryReplaced();
    // The replica holds the library as the server answered a whole-library request, with the
    // changes that came meanwhile (not the empty one of a reset).
    void mediaLibraryRead();
    void mediaLibraryChanged();
    void mediaCollectionChanged(uint collectionIndex);
    void mediaCollectionRemoved(uint collectionIndex);
    void mediaCollectionAdded(uint collectionIndex);
    void playlistAdded(uint playlistNumber);
    void playlistChanged(uint playlistNumber);
    void playlistRemoved(uint playlistNumber);
    void playlistEntryAdded(uint playlistNumber, tessarine::EntryAddress entryAddress);
    void playlistEntryChanged(uint playlistNumber, tessarine::EntryAddress entryAddress);
    void playlistEntryRemoved(uint playlistNumber, tessarine::EntryAddress entryAddress);
    void mediaAdded(tessarine::MediaAddress address);
    void mediaChanged(tessarine::MediaAddress address);
    void mediaRemoved(tessarine::MediaAddress address);
    void libraryModified(const tessarine::LibraryModifications& modifications);
    // The change stream broke its size limit too often and is opened no more until the next
    // connection.
    void changeStreamGivenUp();

private:
    QNetworkReply* get(const QString& base, const QString& suffix);
    QNetworkReply* send(const QByteArray& verb, const QString& suffix, Json json,
                        const char* failure);
    struct AnswerReading;
    struct FullRequest;
    struct LibraryRead;
    // whole: the answer is kept and read as a whole text at its end.
    bool startFullRequest(bool whole);
    FullRequest* findFullRequest(QNetworkReply* reply);
    void onFullLibraryData(QNetworkReply* reply);
    // Gives the reader's thread a piece of the answer (or its end) and queues a turn of it.
    void handOver(const std::shared_ptr<AnswerReading>& reading, QByteArray piece, bool end);
    // On the reader's thread: reads what was handed over; at the end, the library.
    void readHanded(const std::shared_ptr<AnswerReading>& reading);
    static void abandon(AnswerReading& reading);
    void onFullLibraryFinished(QNetworkReply* reply);
    void onLibraryRead(const std::shared_ptr<LibraryRead>& read);
    // Ends the request without reading its answer; logs and reports reason.
    void dropFullRequest(QNetworkReply* reply, const QString& reason);
    // Ends every request of the connection and forgets the answers being read.
    void abandonFullRequests();
    void onStreamData(QNetworkReply* reply);
    void onStreamFinished(QNetworkReply* reply);
    // Applies the change now, or after the whole library when a request for it runs.
    void handleStreamEvent(const QByteArray& data);
    void applyQueuedPatches();

    Ref<MediaLibrary> library_;
    QNetworkAccessManager* manager_ = nullptr;
    QString host_;
    QString scheme_;
    int port_ = 80;
    QNetworkReply* streamReply_ = nullptr;
    std::unique_ptr<SseStreamParser> streamParser_;
    // Requests for the whole library that have not finished yet, their answers being read
    // included.
    int fullRequestsRunning_ = 0;
    std::vector<std::unique_ptr<FullRequest>> fullRequests_;
    // Counts connections, so that an answer read for an ended one is known as such.
    quint64 connectionSerial_ = 0;
    quint64 requestSerial_ = 0;
    // The request whose answer the replica holds: an older answer read later is dropped.
    quint64 appliedRequestSerial_ = 0;
    qint64 maxLibraryAnswerBytes_ = kMaxLibraryAnswerBytes;
    ReadPreparer readPreparer_;
    std::shared_ptr<void> preparedReplacement_;
    std::vector<Patch> queuedPatches_;
    QTimer* reopenTimer_ = nullptr;
    int reopenDelayMs_;
    // Gives the heaps' free pages back once the work that follows a library's arrival is over.
    QTimer* settledTrimTimer_ = nullptr;
    // One thread: answers are read in the order they came.
    std::unique_ptr<QThreadPool> readers_;
    int streamOverflows_ = 0;
    bool streamGivenUp_ = false;
};

} // namespace tessarine
