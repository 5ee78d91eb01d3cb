#pragma once
// The session's one line of media library requests: each command's redo and undo patch is
// sent only once the request before it has been answered, so the server applies them in the
// order the undo stack made them. A refused request, or one that could not be sent, is told to
// the operator and the requests behind it are dropped (they assumed it had been applied). Only
// the library commands of those steps are put back to what the server holds; every other step of
// the history stays as it is. A request whose answer never came (the link ended under it, say)
// may have been applied all the same: the line waits for the server's library, read anew, and
// tells a failure only when the library does not hold the edit.
#include "common/commands/abstractdiffapicommand.h"

#include "glimvane/core/patch.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <deque>
#include <vector>

class QNetworkReply;

namespace tessarine {

class Session;

class LibraryRequestQueue : public QObject {
public:
    // The queue of the session, made on first use as the session's child.
    static LibraryRequestQueue* of(Session* session);

    // inverse is the patch that takes the edit back (the undo patch of a redo): what the
    // server's library must give back to when the edit is in it.
    void enqueue(AbstractDiffApiCommand* command, const Patch& patch, const Patch& inverse,
                 bool redoing);
    // True while the stack is being put back: the commands' redo and undo then send nothing.
    bool isRewinding() const { return rewinding_; }
    // Requests sent or waiting.
    size_t pending() const { return waiting_.size() + (inFlight_ ? 1 : 0); }

private:
    struct Step {
        QPointer<AbstractDiffApiCommand> command;
        Patch patch;
        Patch inverse;
        bool redoing = true;
        QString text;
        // The request was written to a connection at least once.
        bool sent = false;
    };

    explicit LibraryRequestQueue(Session* session);
    void sendNext();
    void onFinished(QNetworkReply* reply);
    // The request got no answer: its verdict waits for the server's library.
    void awaitLibrary(const DiffApiError& error, bool linkEnded);
    // The server's library has been read: the unanswered request is settled by what it holds.
    void onLibraryRead();
    // Whether the library holds the step's edit: taking it back and doing it again gives the
    // library as it is.
    bool holdsEdit(const Step& step) const;
    // Tells the operator and puts the stack back; linkEnded: the request was aborted because
    // the link to the server ended before an answer came.
    void refuse(const Step& step, const DiffApiError& error, bool linkEnded, bool notHeld = false);
    void rewind(const Step& step);
    // Drops the commands taken out of the history that sit next to the stack's index.
    void dropObsoleteNeighbours();

    Session* session_;
    std::deque<Step> waiting_;
    Step current_;
    bool inFlight_ = false;
    bool rewinding_ = false;
    // current_ got no answer and waits for the server's library.
    bool unsettled_ = false;
    DiffApiError unsettledError_;
    bool unsettledByLinkEnd_ = false;
};

} // namespace tessarine
