#pragma once
// The data connection of the FTP engine: it opens the one data connection of a control
// connection (passive: to the port the server names; active: on a listener), moves the bytes
// of a transfer between it and a byte array or device, reports progress, and turns listing
// lines into directory entries.
#include "common/ftp/qurlinfo.h"
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

class QFtpPI;

class VEY_EXPORT QFtpDTP : public QObject {
    Q_OBJECT
public:
    enum ConnectState {
        DataConnected = 1,
        DataClosed = 2,
        DataHostNotFound = 3,
        DataConnectionRefused = 4,
        // Timed out or broken before it connected.
        DataConnectionFailed = 5
    };

    explicit QFtpDTP(QFtpPI* pi, QObject* parent = nullptr);

    void setData(QByteArray* data);
    void setDevice(QIODevice* device);
    void clearData();
    void setBytesTotal(qint64 bytes);

    void connectToHost(const QString& host, quint16 port);
    int setupListener(const QHostAddress& address);
    void waitForConnection();

    QAbstractSocket::SocketState state() const;
    qint64 bytesAvailable() const;
    qint64 read(char* data, qint64 maxlen);
    QByteArray readAll();
    void writeData();
    void abortConnection();

    // Set by the listing reader; read and cleared by the control connection.
    QString errorMessage() const { return errorText_; }
    void clearError() { errorText_.clear(); }

    // How long a passive data connection may take to open.
    void setConnectTimeout(int milliseconds) { connectTimeoutMs_ = milliseconds; }

    // A listing line as a directory entry. examined, when given, is set to the count of the
    // line's characters the reading examined (some more than once): a few times its length.
    static bool parseDir(const QByteArray& buffer, const QString& userName, QUrlInfo* info,
                         qint64* examined = nullptr);

    // A listing is read up to these bounds and cut there: a longer line is no directory entry
    // (a name has at most 255 bytes), and a server that lists on and on must not fill memory.
    static constexpr qint64 kMaxListingLineBytes = 4096;
    static constexpr int kMaxListedEntries = 50000;
    static constexpr qint64 kMaxListingBytes = 16 << 20;
    // Names that lead out of the folder are each logged up to this count per listing.
    static constexpr int kReportedEscapingNames = 10;

Q_SIGNALS:
    void listInfo(const QUrlInfo& info);
    void readyRead();
    void dataTransferProgress(qint64 done, qint64 total);
    void connectState(int state);

private Q_SLOTS:
    void socketConnected();
    void socketReadyRead();
    void socketError(QAbstractSocket::SocketError error);
    void socketConnectionClosed();
    void socketBytesWritten(qint64 bytes);
    void setupSocket();
    void dataReadyRead();
    void connectTimedOut();

private:
    void connectSocket();
    void readListing();
    void cutListing(const char* reason);

    QTcpSocket* socket_ = nullptr;
    QTcpServer listener_;
    QFtpPI* pi_;
    QString errorText_;
    qint64 bytesDone_ = 0;
    qint64 bytesTotal_ = 0;
    bool callWriteData_ = false;
    union {
        QByteArray* ba;
        QIODevice* dev;
    } data_{nullptr};
    bool isByteArray_ = false;
    QByteArray bytesFromSocket_;
    QByteArray uploadBlock_;
    QTimer connectTimer_;
    int connectTimeoutMs_ = 30000;
    // The current data connection's listing so far.
    int listedEntries_ = 0;
    qint64 listingBytes_ = 0;
    int escapingNames_ = 0;
    bool listingCut_ = false;
};
