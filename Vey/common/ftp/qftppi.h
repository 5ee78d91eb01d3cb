#pragma once
// The protocol interpreter on the FTP control connection: sends one raw command line at a
// time, reads the server's replies (multi-line ones included), judges each reply, carries out
// the special ones (passive address, size, login without password, start of an upload),
// falls back from EPSV and EPRT, and writes ABOR.
#include "common/ftp/qftpdtp.h"

#include <QtCore/QStringList>

class VEY_EXPORT QFtpPI : public QObject {
    Q_OBJECT
public:
    enum AbortState { NotAborting = 0, AbortSent = 1, AwaitingAbortReply = 2 };

    explicit QFtpPI(QObject* parent = nullptr);
    ~QFtpPI() override;

    void connectToHost(const QString& host, quint16 port);
    bool sendCommands(const QStringList& commands);
    void clearPendingCommands();
    void abort();

    QString currentCommand() const { return currentCmd_; }
    AbortState abortState() const { return abortState_; }
    void setIsRawCommand(bool raw) { rawCommand_ = raw; }
    void setIsTransferConnectionExtended(bool extended) { transferConnectionExtended_ = extended; }

    QFtpDTP dtp;

Q_SIGNALS:
    void connectState(int state);
    void finished(const QString& text);
    void error(int code, const QString& text);
    void rawFtpReply(int code, const QString& text);

private Q_SLOTS:
    void hostFound();
    void connected();
    void connectionClosed();
    void delayedCloseFinished();
    void readyRead();
    void error(QAbstractSocket::SocketError error);
    void dtpConnectState(int state);

public:
    // A reply is a few lines; a server whose reply goes on past this is cut off.
    static constexpr qint64 kMaxReplyBytes = 64 * 1024;

private:
    enum ReplyState {
        AwaitingGreeting = 0,
        Ready = 1,
        AwaitingReply = 2,
        ReplySucceeded = 3,
        ReplyFailed = 4
    };

    bool processReply();
    bool readReplyLine(QString* line);
    void clearReply();
    bool startNextCmd();

    bool rawCommand_ = false;
    bool transferConnectionExtended_ = true;
    QTcpSocket commandSocket_;
    QString replyText_;
    // Bytes of the reply's lines read so far, line ends included.
    qint64 replyBytes_ = 0;
    // A reply's first line was read and its last one not yet.
    bool readingReply_ = false;
    // Replies held by the socket are being read.
    bool readingReplies_ = false;
    signed char replyCode_[3] = {0, 0, 0};
    ReplyState state_ = AwaitingGreeting;
    AbortState abortState_ = NotAborting;
    QStringList pendingCommands_;
    QString currentCmd_;
    bool waitForDtpToConnect_ = false;
    bool waitForDtpToClose_ = false;
};
