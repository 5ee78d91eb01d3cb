// Names and texts that come from a server are shown as typed: no markup rendered, no image in
// them fetched. A listener on 127.0.0.1 stands for the address such an image names; a request
// of the test's own, sent after the window has drawn, shows when everything asked before it
// has arrived.
#include "qml_test_support.h"

#include "common/widgets/elidedlabel.h"
#include "common/widgets/zvlabel.h"
#include "support/patience.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtQml/QQmlEngine>

namespace tessarine {
namespace {

// Records the request line of every HTTP request it gets, and answers each with 404.
class RequestListener : public QObject {
public:
    RequestListener() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->canReadLine())
                        return;
                    requests.append(socket->readLine().trimmed());
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                                  "Connection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QByteArray url(const char* path) const {
        return "http://127.0.0.1:" + QByteArray::number(server_.serverPort()) + path;
    }
    // Sends a request of its own on the engine's network access manager, after whatever the
    // views asked for, and waits until it has arrived.
    bool settle() {
        QNetworkReply* reply =
            test::engine()->networkAccessManager()->get(QNetworkRequest(QUrl(url("/marker"))));
        const bool arrived =
            QTest::qWaitFor([&] { return requests.contains("GET /marker HTTP/1.1"); },
                            tessarine::testing::patienceMs(60000));
        reply->deleteLater();
        return arrived;
    }

    QList<QByteArray> requests;

private:
    QTcpServer server_;
};

TEST(PlainText, MarkupFromTheServerIsShownAsTypedAndItsImagesAreNotFetched) {
    RequestListener listener;
    const QByteArray typed = "<b>bold</b><img src=\"" + listener.url("/x") + "\">";
    QByteArray quoted = typed;
    quoted.replace("\"", "\\\"");
    auto window = test::showWindow(
        "  property string typed: \"" + quoted + "\"\n"
        "  Column {\n"
        "    ZvLabel { objectName: 'label'; text: typed }\n"
        "    ZvTextInput { objectName: 'input'; width: 300; text: typed }\n"
        "    ZvButton { objectName: 'button'; text: typed }\n"
        "  }\n",
        600, 300);
    ASSERT_TRUE(window);
    // One frame drawn with the texts in it.
    EXPECT_FALSE(window->grabWindow().isNull());
    ASSERT_TRUE(listener.settle());
    EXPECT_EQ(listener.requests, QList<QByteArray>{"GET /marker HTTP/1.1"});

    // Every text item of the controls shows the text as typed, in plain form.
    int texts = 0;
    for (QQuickItem* item : window->findChildren<QQuickItem*>()) {
        if (!item->inherits("QQuickText"))
            continue;
        if (item->property("text").toString() != QString::fromUtf8(typed))
            continue;
        ++texts;
        EXPECT_EQ(item->property("textFormat").toInt(), 0) // Text.PlainText
            << item->objectName().toStdString() << " of "
            << (item->parentItem() ? item->parentItem()->objectName().toStdString() : "");
    }
    EXPECT_GE(texts, 3);
}

TEST(PlainText, WidgetLabelsShowTextAsTyped) {
    const QString typed = QStringLiteral("<b>Studio</b> A");
    ZvLabel label(typed);
    ElidedLabel elided;
    elided.setText(typed);
    for (QLabel* shown : std::initializer_list<QLabel*>{&label, &elided}) {
        EXPECT_EQ(shown->textFormat(), Qt::PlainText);
        EXPECT_EQ(shown->text(), typed);
    }
}

} // namespace
} // namespace tessarine
