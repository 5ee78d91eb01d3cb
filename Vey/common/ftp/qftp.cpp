/*
 * Turns FTP requests into protocol lines and runs them one command at a time. A request is
 * appended to the pending list with its lines already built, and its id is returned before it
 * starts. startNextCommand() hands the head's lines to the control connection, whose signals come
 * back through piFinished(), piError() and piConnectState(). The head leaves the list only once
 * its end has been signalled, and then the next one starts. A failure drops what was queued behind
 * it, and a close ends only when the link is gone.
 */
#include "common/ftp/qftp.h"

#include "common/ftp/qftppi.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace {

const char kAnonymousPassword[] = "guest@none";

// A carriage return or line feed inside a path would end the command line early and let the rest
// pass as a second command. Empty text passes.
bool hasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

} // namespace

// One queued request. The byte array of an upload is the command's own copy and dies with it; a
// device stays the caller's and must live until the command has ended.
class QFtpCommand {
public:
    QFtpCommand(QFtp::Command command, const QStringList& rawCommands, const QByteArray& data)
        : id(idCounter.fetchAndAddRelaxed(1)), command(command), rawCmds(rawCommands),
          isByteArray(true) {
        this->data.ba = new QByteArray(data);
    }
    QFtpCommand(QFtp::Command command, const QStringList& rawCommands, QIODevice* device = nullptr)
        : id(idCounter.fetchAndAddRelaxed(1)), command(command), rawCmds(rawCommands),
          isByteArray(false) {
        data.dev = device;
    }
    ~QFtpCommand() {
        if (isByteArray)
            delete data.ba;
    }

    int id;
    QFtp::Command command;
    QStringList rawCmds;
    // isByteArray tells which member is valid, and the destructor deletes ba by it, so it must
    // never be changed after construction.
    union {
        QByteArray* ba;
        QIODevice* dev;
    } data;
    bool isByteArray;
    // Why the command may not run (a path with a control character); empty when it may.
    QString refusal;

    // Shared by every engine in the process, so ids do not repeat between them. It starts at 1,
    // which leaves 0 free for currentId() to mean that nothing is pending.
    static QAtomicInt idCounter;
};

QAtomicInt QFtpCommand::idCounter = 1;

class QFtpPrivate {
public:
    explicit QFtpPrivate(QFtp* owner) : q(owner) {}
    ~QFtpPrivate() { qDeleteAll(pending); }

    int addCommand(QFtpCommand* command);
    // A command over a path: refused when the path holds a control character.
    int addPathCommand(QFtp::Command command, const QStringList& lines, const QStringList& paths,
                       QIODevice* device = nullptr);

    void startNextCommand();
    void piFinished(const QString& text);
    void piError(int code, const QString& text);
    void piConnectState(int state);
    void piFtpReply(int code, const QString& text);
    // After the control connection closed silently with commands queued.
    void failCommandLostWithConnection(int id);

    QFtp* q;
    QFtpPI pi;
    QList<QFtpCommand*> pending;
    // Whether the first pending command has started (its start waits for the event loop).
    bool firstStarted = false;
    // Set when a close has only the loss of the link left to wait for; piConnectState() then
    // finishes the command.
    bool closeWaitForStateChange = false;
    QFtp::State state = QFtp::Unconnected;
    QFtp::TransferMode transferMode = QFtp::Passive;
    QFtp::Error error = QFtp::NoError;
    QString errorString = QCoreApplication::translate("QFtp", "Unknown error");
    QString host;
    quint16 port = 21;
    QString proxyHost;
    quint16 proxyPort = 0;
};

// Only a command entering an empty list schedules a start; later ones are started by piFinished()
// or piError(). The zero timer lets the caller receive the id before commandStarted is emitted
// with it.
int QFtpPrivate::addCommand(QFtpCommand* command) {
    pending.append(command);
    if (pending.size() == 1)
        QTimer::singleShot(0, q, [this] { startNextCommand(); });
    return command->id;
}

// A refused command is queued all the same, so the caller gets an id and learns of the failure
// through commandFinished, in its turn.
int QFtpPrivate::addPathCommand(QFtp::Command command, const QStringList& lines,
                                const QStringList& paths, QIODevice* device) {
    auto* queued = new QFtpCommand(command, lines, device);
    for (const QString& path : paths)
        if (hasControlCharacter(path))
            queued->refusal = QStringLiteral("Refused a path with a control character");
    return addCommand(queued);
}

void QFtpPrivate::startNextCommand() {
    if (pending.isEmpty())
        return;
    QFtpCommand* c = pending.first();
    error = QFtp::NoError;
    errorString = QCoreApplication::translate("QFtp", "Unknown error");
    // Bytes the previous transfer left unread are dropped here, so they cannot be taken for the
    // next command's data.
    if (q->bytesAvailable())
        q->readAll();
    // Set before the signal, so that a slot calling queuedState() no longer counts this command as
    // waiting.
    firstStarted = true;
    Q_EMIT q->commandStarted(c->id);

    if (!c->refusal.isEmpty()) {
        piError(QFtp::UnknownError, c->refusal);
        return;
    }
    // Behind a proxy the control connection leads to the proxy, so the real target travels in the
    // user name. With user bob, host h and port 2121, "USER bob" becomes "USER bob@h:2121"; for
    // port 21 the suffix is left out.
    if (c->command == QFtp::Login && !proxyHost.isEmpty()) {
        QString login = c->rawCmds.first().trimmed() + QLatin1Char('@') + host;
        if (port && port != 21)
            login += QLatin1Char(':') + QString::number(port);
        login += QLatin1String("\r\n");
        c->rawCmds[0] = login;
    }

    switch (c->command) {
    // Nothing goes to the server for this command or SetProxy, so they finish on the spot.
    // piFinished() deletes c, hence the immediate return.
    case QFtp::SetTransferMode: piFinished(QStringLiteral("Transfer mode set")); return;
    case QFtp::SetProxy:
        proxyHost = c->rawCmds.at(0);
        proxyPort = static_cast<quint16>(c->rawCmds.at(1).toUInt());
        c->rawCmds.clear();
        piFinished(QStringLiteral("Proxy set to %1:%2").arg(proxyHost).arg(proxyPort));
        return;
    case QFtp::ConnectToHost:
        // The target is kept for the login line, while the connection itself goes to the proxy.
        if (!proxyHost.isEmpty()) {
            host = c->rawCmds.at(0);
            port = static_cast<quint16>(c->rawCmds.at(1).toUInt());
            pi.connectToHost(proxyHost, proxyPort);
        } else {
            pi.connectToHost(c->rawCmds.at(0), static_cast<quint16>(c->rawCmds.at(1).toUInt()));
        }
        return;
    default: break;
    }
    if (c->command == QFtp::Put) {
        if (c->isByteArray) {
            pi.dtp.setData(c->data.ba);
            pi.dtp.setBytesTotal(c->data.ba->size());
        } else if (c->data.dev &&
                   (c->data.dev->isOpen() || c->data.dev->open(QIODevice::ReadOnly))) {
            pi.dtp.setDevice(c->data.dev);
            // A sequential device has no known size, so the total is 0 and its own signals drive
            // the writing as data arrives. The end of its channel triggers one more write call,
            // since no further readyRead would.
            if (c->data.dev->isSequential()) {
                pi.dtp.setBytesTotal(0);
                QObject::connect(c->data.dev, &QIODevice::readyRead, &pi.dtp,
                                 [this] { pi.dtp.writeData(); });
                QObject::connect(c->data.dev, &QIODevice::readChannelFinished, &pi.dtp,
                                 [this] { pi.dtp.writeData(); });
            } else {
                pi.dtp.setBytesTotal(c->data.dev->size());
            }
        }
    } else if (c->command == QFtp::Get) {
        if (!c->isByteArray && c->data.dev)
            pi.dtp.setDevice(c->data.dev);
    } else if (c->command == QFtp::Close) {
        // Announced before QUIT is sent, so listeners see Closing ahead of the disconnect.
        state = QFtp::Closing;
        Q_EMIT q->stateChanged(state);
    }
    pi.sendCommands(c->rawCmds);
}

// Ends the head command and starts the next. Does nothing on an empty list, as a late answer may
// find no command left.
void QFtpPrivate::piFinished(const QString& text) {
    if (pending.isEmpty())
        return;
    QFtpCommand* c = pending.first();
    bool failed = false;
    // The reply counts as success for the protocol, so only its text shows the failure. Unlike
    // piError(), this path keeps the commands queued behind.
    if (c->command == QFtp::List && text.endsWith(QLatin1String("\r\n0 matches total"))) {
        // pure-ftpd's answer to the listing of a missing folder.
        error = QFtp::UnknownError;
        errorString = QStringLiteral("Listing directory failed:\n%1").arg(text);
        failed = true;
    }
    // QUIT was answered but the link is still up. The command stays at the head until
    // piConnectState() reports Unconnected and calls here again.
    if (c->command == QFtp::Close && state != QFtp::Unconnected) {
        closeWaitForStateChange = true;
        return;
    }
    // Emitted while the command is still the head, so currentId() and currentDevice() describe it
    // inside the slots. A command queued by such a slot joins a non-empty list and is started
    // below, without a timer.
    Q_EMIT q->commandFinished(c->id, failed);
    pending.removeFirst();
    firstStarted = false;
    delete c;
    if (pending.isEmpty())
        Q_EMIT q->done(failed);
    else
        startNextCommand();
}

// Fails the head command and drops those behind it.
void QFtpPrivate::piError(int code, const QString& text) {
    if (pending.isEmpty()) {
        qWarning("QFtpPrivate::_q_piError was called without pending command!");
        return;
    }
    QFtpCommand* c = pending.first();
    // A refused SIZE or ALLO is no failure of the transfer; a lost connection is, whatever step
    // it cut, or the command would wait for good and every command behind it too.
    const bool connected = state != QFtp::Unconnected;
    if (connected && c->command == QFtp::Get &&
        pi.currentCommand().startsWith(QLatin1String("SIZE "))) {
        // Without an answer to SIZE the total is unknown; 0 stands for that and the download goes
        // on with its next line.
        pi.dtp.setBytesTotal(0);
        return;
    }
    if (connected && c->command == QFtp::Put &&
        pi.currentCommand().startsWith(QLatin1String("ALLO ")))
        return;

    error = static_cast<QFtp::Error>(code);
    switch (c->command) {
    case QFtp::ConnectToHost:
        errorString = QStringLiteral("Connecting to host failed:\n%1").arg(text);
        break;
    case QFtp::Login: errorString = QStringLiteral("Login failed:\n%1").arg(text); break;
    case QFtp::List: errorString = QStringLiteral("Listing directory failed:\n%1").arg(text); break;
    case QFtp::Cd: errorString = QStringLiteral("Changing directory failed:\n%1").arg(text); break;
    case QFtp::Get: errorString = QStringLiteral("Downloading file failed:\n%1").arg(text); break;
    case QFtp::Put: errorString = QStringLiteral("Uploading file failed:\n%1").arg(text); break;
    case QFtp::Remove: errorString = QStringLiteral("Removing file failed:\n%1").arg(text); break;
    case QFtp::Mkdir:
        errorString = QStringLiteral("Creating directory failed:\n%1").arg(text);
        break;
    case QFtp::Rmdir:
        errorString = QStringLiteral("Removing directory failed:\n%1").arg(text);
        break;
    default: errorString = text; break;
    }

    // Both queues are emptied before the signal: the unsent lines of this command, and the
    // commands behind it, which vanish without a commandFinished of their own. Commands that a
    // slot queues in response therefore survive and are started below.
    pi.clearPendingCommands();
    q->clearPendingCommands();
    Q_EMIT q->commandFinished(c->id, true);
    pending.removeFirst();
    firstStarted = false;
    delete c;
    if (pending.isEmpty())
        Q_EMIT q->done(true);
    else
        startNextCommand();
}

// Follows the control connection's state and settles the head command when the link is lost.
void QFtpPrivate::piConnectState(int connectState) {
    state = static_cast<QFtp::State>(connectState);
    Q_EMIT q->stateChanged(state);
    // A close ends as asked once the link is gone, whether or not its QUIT was answered first.
    if (state == QFtp::Unconnected && !pending.isEmpty() && pending.first()->command == QFtp::Close)
        closeWaitForStateChange = true;
    if (state == QFtp::Unconnected && !closeWaitForStateChange) {
        // state is already Unconnected here, so piError() does not excuse a cut SIZE or ALLO step.
        if (pending.size() == 1) {
            piError(QFtp::NotConnected, QStringLiteral("Server disconnected"));
        } else if (pending.size() > 1) {
            qCritical() << "Disconnected while the queue wasn't empty:" << pending.size();
            // A socket error reported with the loss fails the current command at once; a plain
            // close by the server reports nothing, and the command would wait for good for a
            // reply that can no longer come.
            const int id = pending.first()->command == QFtp::Close ? 0 : pending.first()->id;
            if (id)
                QTimer::singleShot(0, q, [this, id] { failCommandLostWithConnection(id); });
        }
    }
    // Cleared first because piFinished() may set it again: while the state is not yet Unconnected,
    // a close goes on waiting.
    if (closeWaitForStateChange) {
        closeWaitForStateChange = false;
        piFinished(QStringLiteral("Connection closed"));
    }
}

// By the time the timer fires, a socket error may have failed that command already, or a new
// connection may have begun. The id and state checks keep the loss from being charged to another
// command.
void QFtpPrivate::failCommandLostWithConnection(int id) {
    if (pending.isEmpty() || pending.first()->id != id || state != QFtp::Unconnected)
        return;
    piError(QFtp::NotConnected, QStringLiteral("Server disconnected"));
}

// Replies are passed on only while a raw command is the head; other commands report through their
// own results.
void QFtpPrivate::piFtpReply(int code, const QString& text) {
    if (q->currentCommand() == QFtp::RawCommand) {
        pi.setIsRawCommand(true);
        Q_EMIT q->rawCommandReply(code, text);
    }
}

QFtp::QFtp(QObject* parent) : QObject(parent), d(new QFtpPrivate(this)) {
    connect(&d->pi, &QFtpPI::connectState, this, [this](int s) { d->piConnectState(s); });
    connect(&d->pi, &QFtpPI::finished, this, [this](const QString& text) { d->piFinished(text); });
    connect(&d->pi, qOverload<int, const QString&>(&QFtpPI::error), this,
            [this](int code, const QString& text) { d->piError(code, text); });
    connect(&d->pi, &QFtpPI::rawFtpReply, this,
            [this](int code, const QString& text) { d->piFtpReply(code, text); });
    connect(&d->pi.dtp, &QFtpDTP::readyRead, this, &QFtp::readyRead);
    connect(&d->pi.dtp, &QFtpDTP::dataTransferProgress, this, &QFtp::dataTransferProgress);
    connect(&d->pi.dtp, &QFtpDTP::listInfo, this, &QFtp::listInfo);
}

// The signals are cut before d is deleted, because the handlers reach into d, which would be half
// destroyed by then.
QFtp::~QFtp() {
    abort();
    close();
    // What the connections signal while they are torn down is no longer this engine's news.
    disconnect(&d->pi, nullptr, this, nullptr);
    disconnect(&d->pi.dtp, nullptr, this, nullptr);
    delete d;
}

int QFtp::setProxy(const QString& host, quint16 port) {
    return d->addCommand(new QFtpCommand(SetProxy, {host, QString::number(port)}));
}

int QFtp::connectToHost(const QString& host, quint16 port) {
    const int id = d->addCommand(new QFtpCommand(ConnectToHost, {host, QString::number(port)}));
    // Takes effect when the request is queued, not when the command runs.
    d->pi.setIsTransferConnectionExtended(true);
    return id;
}

int QFtp::login(const QString& user, const QString& password) {
    // Only a null string selects the anonymous defaults; an empty but non-null name or password is
    // sent as given.
    const QString name = user.isNull() ? QStringLiteral("anonymous") : user;
    const QString secret = password.isNull() ? QString::fromLatin1(kAnonymousPassword) : password;
    return d->addCommand(
        new QFtpCommand(Login, {QStringLiteral("USER ") + name + QLatin1String("\r\n"),
                                QStringLiteral("PASS ") + secret + QLatin1String("\r\n")}));
}

int QFtp::close() { return d->addCommand(new QFtpCommand(Close, {QStringLiteral("QUIT\r\n")})); }

// The mode applies at once to requests made after this call, since they build their PASV or PORT
// line when queued. Transfers already queued keep their old line, and the command itself only
// reports completion.
int QFtp::setTransferMode(TransferMode mode) {
    const int id = d->addCommand(new QFtpCommand(SetTransferMode, {}));
    d->pi.setIsTransferConnectionExtended(true);
    d->transferMode = mode;
    return id;
}

namespace {
QString transferLine(QFtp::TransferMode mode) {
    return mode == QFtp::Passive ? QStringLiteral("PASV\r\n") : QStringLiteral("PORT\r\n");
}
QString typeLine(QFtp::TransferType type) {
    return type == QFtp::Binary ? QStringLiteral("TYPE I\r\n") : QStringLiteral("TYPE A\r\n");
}
} // namespace

int QFtp::list(const QString& dir) {
    QStringList lines{QStringLiteral("TYPE A\r\n"), transferLine(d->transferMode)};
    if (dir.isEmpty()) {
        lines << QStringLiteral("LIST -a\r\n");
    } else {
        QString escaped = dir;
        for (const char* c : {"\\", "[", "]", " "})
            escaped.replace(QLatin1String(c), QLatin1String("\\") + QLatin1String(c));
        lines << QStringLiteral("LIST -a %1\r\n").arg(escaped);
    }
    return d->addPathCommand(List, lines, {dir});
}

int QFtp::cd(const QString& dir) {
    return d->addPathCommand(Cd, {QStringLiteral("CWD ") + dir + QLatin1String("\r\n")}, {dir});
}

// SIZE only supplies the total for progress, and piError() tolerates its refusal. Without a device
// the data is left for read() and readAll(), to be fetched before the next command starts.
int QFtp::get(const QString& file, QIODevice* dev, TransferType type) {
    const QStringList lines{typeLine(type), QStringLiteral("SIZE ") + file + QLatin1String("\r\n"),
                            transferLine(d->transferMode),
                            QStringLiteral("RETR ") + file + QLatin1String("\r\n")};
    return d->addPathCommand(Get, lines, {file}, dev);
}

int QFtp::put(const QByteArray& data, const QString& file, TransferType type) {
    const QStringList lines{typeLine(type), transferLine(d->transferMode),
                            QStringLiteral("ALLO %1\r\n").arg(data.size()),
                            QStringLiteral("STOR ") + file + QLatin1String("\r\n")};
    auto* command = new QFtpCommand(Put, lines, data);
    if (hasControlCharacter(file))
        command->refusal = QStringLiteral("Refused a path with a control character");
    return d->addCommand(command);
}

int QFtp::put(QIODevice* dev, const QString& file, TransferType type) {
    QStringList lines{typeLine(type), transferLine(d->transferMode)};
    // ALLO needs a size, which a sequential device cannot give. The size is taken now, at
    // queueing, while the progress total is read again when the command starts.
    if (dev && !dev->isSequential())
        lines << QStringLiteral("ALLO %1\r\n").arg(dev->size());
    lines << QStringLiteral("STOR ") + file + QLatin1String("\r\n");
    return d->addPathCommand(Put, lines, {file}, dev);
}

int QFtp::remove(const QString& file) {
    return d->addPathCommand(Remove, {QStringLiteral("DELE ") + file + QLatin1String("\r\n")},
                             {file});
}

int QFtp::mkdir(const QString& dir) {
    return d->addPathCommand(Mkdir, {QStringLiteral("MKD ") + dir + QLatin1String("\r\n")}, {dir});
}

int QFtp::rmdir(const QString& dir) {
    return d->addPathCommand(Rmdir, {QStringLiteral("RMD ") + dir + QLatin1String("\r\n")}, {dir});
}

// Both paths are checked, so a bad new name also stops RNFR from being sent.
int QFtp::rename(const QString& oldname, const QString& newname) {
    return d->addPathCommand(Rename,
                             {QStringLiteral("RNFR ") + oldname + QLatin1String("\r\n"),
                              QStringLiteral("RNTO ") + newname + QLatin1String("\r\n")},
                             {oldname, newname});
}

int QFtp::noop() { return d->addCommand(new QFtpCommand(Noop, {QStringLiteral("NOOP\r\n")})); }

int QFtp::rawCommand(const QString& command) {
    // Trimming removes a line end the caller may have supplied, so the line does not finish with
    // two.
    return d->addCommand(new QFtpCommand(RawCommand, {command.trimmed() + QLatin1String("\r\n")}));
}

qint64 QFtp::bytesAvailable() const { return d->pi.dtp.bytesAvailable(); }

qint64 QFtp::read(char* data, qint64 maxlen) { return d->pi.dtp.read(data, maxlen); }

QByteArray QFtp::readAll() { return d->pi.dtp.readAll(); }

// The head command stays in the list, as only piFinished() or piError() takes it out; the ones
// behind it are deleted without a signal.
void QFtp::abort() {
    if (d->pending.isEmpty())
        return;
    clearPendingCommands();
    d->pi.abort();
}

int QFtp::currentId() const { return d->pending.isEmpty() ? 0 : d->pending.first()->id; }

QFtp::Command QFtp::currentCommand() const {
    return d->pending.isEmpty() ? None : d->pending.first()->command;
}

QIODevice* QFtp::currentDevice() const {
    if (d->pending.isEmpty())
        return nullptr;
    QFtpCommand* c = d->pending.first();
    return c->isByteArray ? nullptr : c->data.dev;
}

// The head does not count, even if its start is still waiting for the event loop.
bool QFtp::hasPendingCommands() const { return d->pending.size() > 1; }

// Replays the waiting connects and closes over the present state, the last one winning. With a
// running list followed by a close and a connect, the result goes from Connected to Closing to
// HostLookup. A head that has started is skipped, as its effect shows in state.
QFtp::State QFtp::queuedState() const {
    State queued = d->state;
    for (qsizetype i = d->firstStarted ? 1 : 0; i < d->pending.size(); ++i) {
        if (d->pending.at(i)->command == ConnectToHost)
            queued = HostLookup;
        else if (d->pending.at(i)->command == Close)
            queued = Closing;
    }
    return queued;
}

// Removes from the back and keeps the head, which the handlers may still be using.
void QFtp::clearPendingCommands() {
    while (d->pending.size() > 1)
        delete d->pending.takeLast();
}

QFtp::State QFtp::state() const { return d->state; }

QFtp::Error QFtp::error() const { return d->error; }

QString QFtp::errorString() const { return d->errorString; }

void QFtp::setDataConnectionTimeout(int milliseconds) { d->pi.dtp.setConnectTimeout(milliseconds); }
