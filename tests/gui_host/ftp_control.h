#pragma once
// A Qt client of an FTP control connection, for the tests: one command, its whole reply
// (pure-ftpd's greeting spans many lines), and passive data connections.
#include "support/patience.h"
#include <QtCore/QByteArray>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

namespace tessarine::test {

inline const int kPatienceMs = tessarine::testing::patienceMs(30000);

class FtpControl {
public:
    bool connectTo(quint16 port) {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        return socket_.waitForConnected(kPatienceMs);
    }

    // The reply's code (0 when none came) after its last line; text holds every line.
    int reply(QByteArray* text = nullptr) {
        QByteArray lines;
        for (;;) {
            while (!socket_.canReadLine())
                if (!socket_.waitForReadyRead(kPatienceMs))
                    return 0;
            const QByteArray line = socket_.readLine();
            lines += line;
            // The last line of a reply: three digits and a space.
            if (line.size() >= 4 && line[3] == ' ' && line.left(3).toInt() > 0) {
                if (text)
                    *text = lines;
                return line.left(3).toInt();
            }
        }
    }

    int command(const QByteArray& line, QByteArray* text = nullptr) {
        socket_.write(line + "\r\n");
        if (!socket_.waitForBytesWritten(kPatienceMs))
            return 0;
        return reply(text);
    }

    // The port of a passive data connection, 0 when refused.
    quint16 passivePort() {
        QByteArray text;
        if (command("PASV", &text) != 227)
            return 0;
        const auto match =
            QRegularExpression(QStringLiteral(R"((\d+),(\d+),(\d+),(\d+),(\d+),(\d+))"))
                .match(QString::fromLatin1(text));
        return match.hasMatch() ? static_cast<quint16>(match.captured(5).toInt() * 256 +
                                                       match.captured(6).toInt())
                                : 0;
    }

private:
    QTcpSocket socket_;
};

// Everything a data connection brings until the server closes it.
inline QByteArray readUntilClosed(QTcpSocket& data) {
    QByteArray all;
    while (data.state() == QAbstractSocket::ConnectedState && data.waitForReadyRead(kPatienceMs))
        all += data.readAll();
    return all + data.readAll();
}

} // namespace tessarine::test
