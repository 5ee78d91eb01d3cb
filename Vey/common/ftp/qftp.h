#pragma once
// The FTP protocol engine's public face: every request (connect, login, list, get, put,
// remove, mkdir, rmdir, rename, noop, close) becomes a queued command with an id; commands run
// one after another on the control and data connections, and report through signals.
#include "common/ftp/qurlinfo.h"
#include "common/vey_export.h"

#include <QtCore/QObject>

class QIODevice;
class QFtpPrivate;

class VEY_EXPORT QFtp : public QObject {
    Q_OBJECT
public:
    enum State {
        Unconnected = 0,
        HostLookup = 1,
        Connecting = 2,
        Connected = 3,
        LoggedIn = 4,
        Closing = 5
    };
    Q_ENUM(State)
    enum Error {
        NoError = 0,
        UnknownError = 1,
        HostNotFound = 2,
        ConnectionRefused = 3,
        NotConnected = 4
    };
    Q_ENUM(Error)
    enum Command {
        None = 0,
        SetTransferMode = 1,
        SetProxy = 2,
        ConnectToHost = 3,
        Login = 4,
        Close = 5,
        List = 6,
        Cd = 7,
        Get = 8,
        Put = 9,
        Remove = 10,
        Mkdir = 11,
        Rmdir = 12,
        Rename = 13,
        Noop = 14,
        RawCommand = 15
    };
    Q_ENUM(Command)
    enum TransferType { Binary = 0, Ascii = 1 };
    Q_ENUM(TransferType)
    enum TransferMode { Active = 0, Passive = 1 };

    explicit QFtp(QObject* parent = nullptr);
    ~QFtp() override;

    int setProxy(const QString& host, quint16 port);
    int connectToHost(const QString& host, quint16 port = 21);
    int login(const QString& user = QString(), const QString& password = QString());
    int close();
    int setTransferMode(TransferMode mode);
    // Paths holding a control character (a line break, say) are refused: their command fails
    // when it starts, and nothing is sent.
    int list(const QString& dir = QString());
    int cd(const QString& dir);
    int get(const QString& file, QIODevice* dev = nullptr, TransferType type = Binary);
    int put(const QByteArray& data, const QString& file, TransferType type = Binary);
    int put(QIODevice* dev, const QString& file, TransferType type = Binary);
    int remove(const QString& file);
    int mkdir(const QString& dir);
    int rmdir(const QString& dir);
    int rename(const QString& oldname, const QString& newname);
    int noop();
    int rawCommand(const QString& command);

    qint64 bytesAvailable() const;
    qint64 read(char* data, qint64 maxlen);
    QByteArray readAll();

    int currentId() const;
    QIODevice* currentDevice() const;
    Command currentCommand() const;
    bool hasPendingCommands() const;
    // The state once the connects and closes queued have started: the last one's (HostLookup
    // for a connect, Closing for a close), the present state when none waits to start.
    State queuedState() const;
    void clearPendingCommands();

    State state() const;
    Error error() const;
    QString errorString() const;

    // How long a data connection may take to open (30 s unless set).
    void setDataConnectionTimeout(int milliseconds);

public Q_SLOTS:
    void abort();

Q_SIGNALS:
    void stateChanged(int state);
    void listInfo(const QUrlInfo& info);
    void readyRead();
    void dataTransferProgress(qint64 done, qint64 total);
    void rawCommandReply(int code, const QString& text);
    void commandStarted(int id);
    void commandFinished(int id, bool error);
    void done(bool error);

private:
    friend class QFtpPrivate;
    QFtpPrivate* d;
};
