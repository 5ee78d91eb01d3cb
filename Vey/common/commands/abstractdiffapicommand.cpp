/*
 * Turns an edit of one library section into a pair of patches and hands them to the session's
 * request queue. A subclass's init supplies the section before and after through
 * setRedoAndUndoPatches; the undo stack then calls redo or undo, and queueRequest picks which
 * patch to send. Patches must therefore be set before the command is pushed, because pushing runs
 * redo at once. The result hooks here only log, so a subclass overrides them to react to a reply.
 */
#include "common/commands/abstractdiffapicommand.h"

#include "common/commands/libraryrequestqueue.h"
#include "common/session/session.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"

#include <QtCore/QDebug>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkReply>

namespace tessarine {

namespace {

// The difference with the section's name put in front of every path.
bool sectionDiff(const char* section, const Json& from, const Json& to, Patch& out) {
    if (!Patch::diff(from, to, out))
        return false;
    // The difference is taken inside the section, so its paths start below it: a path of 3, name
    // becomes collections, 3, name.
    for (PatchOp& op : out)
        op.path.prepend(PathElement(section));
    return true;
}

} // namespace

AbstractDiffApiCommand::AbstractDiffApiCommand(QObject* parent, QUndoCommand* parentCommand)
    : QObject(parent), AbstractSessionCommand(parentCommand),
      redoPatch_(std::make_unique<Patch>()), undoPatch_(std::make_unique<Patch>()) {}

// Defined here because the unique_ptr members need the complete Patch type, which the header only
// declares.
AbstractDiffApiCommand::~AbstractDiffApiCommand() = default;

bool AbstractDiffApiCommand::isUndoSupported() const { return undoSupported_; }

void AbstractDiffApiCommand::setRedoPatch(Patch patch) { *redoPatch_ = std::move(patch); }

// Storing an undo patch is what makes undo supported, even when that patch is empty.
void AbstractDiffApiCommand::setUndoPatch(Patch patch) {
    *undoPatch_ = std::move(patch);
    undoSupported_ = true;
}

bool AbstractDiffApiCommand::setRedoAndUndoPatches(const char* section, const Json& before,
                                                   const Json& after) {
    // Both directions are built in locals first, so a failure in the second cannot leave a new
    // redo patch beside an old undo patch.
    Patch redo;
    Patch undo;
    if (!sectionDiff(section, before, after, redo) || !sectionDiff(section, after, before, undo)) {
        qWarning() << "Unable to build the patches of section" << section;
        return false;
    }
    setRedoPatch(std::move(redo));
    setUndoPatch(std::move(undo));
    return true;
}

const Patch& AbstractDiffApiCommand::redoPatch() const { return *redoPatch_; }

const Patch& AbstractDiffApiCommand::undoPatch() const { return *undoPatch_; }

void AbstractDiffApiCommand::queueRequest(bool redoing) {
    Session* session = Session::instance();
    if (!session || !session->getMediaLibraryApi()) {
        qWarning() << "No api available, check connection?";
        return;
    }
    LibraryRequestQueue* queue = LibraryRequestQueue::of(session);
    // The stack is being put back after a refusal, or the command left the history after
    // one: the server never took these steps.
    if (queue->isRewinding() || isObsolete())
        return;
    // The first patch is the one to send, the second its reverse; an undo swaps the two.
    queue->enqueue(this, redoing ? *redoPatch_ : *undoPatch_, redoing ? *undoPatch_ : *redoPatch_,
                   redoing);
}

bool AbstractDiffApiCommand::changesNothing() const {
    return redoPatch_->empty() && undoPatch_->empty();
}

void AbstractDiffApiCommand::redo() {
    // An edit that changes nothing has nothing to send and no step to take back: the stack
    // drops it.
    if (changesNothing()) {
        setObsolete(true);
        return;
    }
    queueRequest(true);
}

void AbstractDiffApiCommand::undo() {
    if (!changesNothing())
        queueRequest(false);
}

// Reads the reply's body to its end, so a second call on the same reply would find no error text.
// A body that is not a JSON object counts as an empty one, and a missing status becomes 0, hence
// no success.
DiffApiResult AbstractDiffApiCommand::parseResult(QNetworkReply* reply) {
    DiffApiResult result;
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    result.httpStatus =
        static_cast<int>(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toUInt());
    result.success = result.httpStatus == 200 || result.httpStatus == 204;
    if (!result.success && body.contains(QLatin1String("error")))
        result.errorText = body.value(QLatin1String("error")).toString();
    return result;
}

// The network error is tested first because it also covers statuses of 400 and above. The second
// branch is left with replies such as 201, which is no error to Qt but not a success here.
void AbstractDiffApiCommand::redoResult(DiffApiError error) {
    if (error.networkError)
        qDebug() << "Redo failed due network error " << error.networkErrorText;
    else if (!error.result.success)
        qWarning() << "Redo failed! " << error.result.errorText;
}

void AbstractDiffApiCommand::undoResult(DiffApiError error) {
    if (error.networkError)
        qDebug() << "Undo failed due network error " << error.networkErrorText;
    else if (!error.result.success)
        qWarning() << "Undo failed! " << error.result.errorText;
}

} // namespace tessarine
