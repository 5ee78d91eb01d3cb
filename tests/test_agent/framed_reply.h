#pragma once
// Reading the agent's framed replies in the tests that run the agent in their own process.
#include "in_process_patience.h"

#include <QtCore/QtEndian>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

namespace tessarine::test {

// Reads one framed reply: the 8-byte big-endian length and that many bytes.
inline bool readFramed(QTcpSocket& socket, QByteArray& body, quint64* promised = nullptr) {
    QByteArray received;
    quint64 length = 0;
    const bool complete = QTest::qWaitFor(
        [&] {
            received += socket.readAll();
            if (received.size() < 8)
                return false;
            length = qFromBigEndian<quint64>(received.constData());
            return quint64(received.size()) >= 8 + length;
        },
        kPatienceMs);
    if (promised)
        *promised = length;
    body = received.mid(8);
    return complete && quint64(body.size()) == length;
}

} // namespace tessarine::test
