#pragma once
// The base of every media library command. A command never edits the session's replica: its
// init copies one section of it, edits the copy and keeps two patches, the one that turns the
// section as it was into the section as it should be (sent by redo) and the reverse (sent by
// undo). The replica follows only what the server reports on its change stream.
//
// Library requests go out one at a time, in the order the undo stack asked for them. When the
// server refuses one (or it cannot be sent), the operator is told with an error notification,
// the requests queued behind it are dropped, and the library commands of those steps are put
// back to what the server holds: moved across the stack's index when they are next to it,
// otherwise taken out of the history. The operator's other edits stay as they are.
#include "common/commands/abstractsessioncommand.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class QNetworkReply;

namespace tessarine {

class Json;
class Patch;

// The parsed reply of one library request.
struct DiffApiResult {
    // The HTTP status is 200 or 204; nothing else is a success.
    bool success = false;
    // 0 when the reply carries none.
    int httpStatus = 0;
    // The reply body's string member "error" when the request did not succeed.
    QString errorText;
};

// What the result hooks are handed once a reply has finished.
struct DiffApiError {
    // The reply reported an error: a failure at network level, or an HTTP status of 400 or
    // above. result then still holds what the server answered, if it answered.
    bool networkError = false;
    QString networkErrorText;
    DiffApiResult result;
};

class VEY_EXPORT AbstractDiffApiCommand : public QObject, public AbstractSessionCommand {
    Q_OBJECT
public:
    explicit AbstractDiffApiCommand(QObject* parent = nullptr,
                                    QUndoCommand* parentCommand = nullptr);
    ~AbstractDiffApiCommand() override;

    bool isUndoSupported() const;
    void setRedoPatch(Patch patch);
    void setUndoPatch(Patch patch);
    // Both patches as the difference of the section's JSON before and after the edit, every
    // path led by the section's name ("playlists", "collections", "cuegroups"). False (logged)
    // when the difference cannot be written as a patch; the patches are then left as they were.
    bool setRedoAndUndoPatches(const char* section, const Json& before, const Json& after);
    const Patch& redoPatch() const;
    const Patch& undoPatch() const;
    // Both patches empty: the edit changes nothing on the server.
    bool changesNothing() const;

    // Queue the request and return at once; an edit that changes nothing sends nothing and
    // leaves the history at once.
    void redo() override;
    void undo() override;

    static DiffApiResult parseResult(QNetworkReply* reply);

    // Called on the GUI thread when the reply of a redo or an undo request has finished.
    virtual void redoResult(DiffApiError error);
    virtual void undoResult(DiffApiError error);

Q_SIGNALS:
    // The server refused the request of a redo or an undo (or it could not be sent).
    void refused();

private:
    void queueRequest(bool redoing);

    std::unique_ptr<Patch> redoPatch_;
    std::unique_ptr<Patch> undoPatch_;
    bool undoSupported_ = false;
};

} // namespace tessarine
