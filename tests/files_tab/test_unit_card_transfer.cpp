// The transfer row of a unit card follows the uploads towards its server.
#include "files_tab_fixture.h"

#include "common/shell/qmlmanager.h"

#include <QtCore/QTimer>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>

namespace tessarine::test {
namespace {

using UnitCardTransferTest = FilesTabServerTest;

TEST_F(UnitCardTransferTest, ShowsTheUploadsTowardsItsHostWhileTheyRun) {
    QQmlComponent component(QMLManager::instance()->engine(),
                            QUrl("qrc:/NetworkDiscovery/qml/UnitCardTransferProgress.qml"));
    std::unique_ptr<QObject> elsewhere(component.createWithInitialProperties({{"hostname", "127.0.0.2"}}));
    std::unique_ptr<QObject> card(component.createWithInitialProperties({{"hostname", "127.0.0.1"}}));
    ASSERT_TRUE(card) << component.errorString().toStdString();
    ASSERT_TRUE(elsewhere);
    EXPECT_FALSE(card->property("isTransferring").toBool());

    for (int i = 0; i < 3; ++i)
        writeFile(tempDir_.file("up/" + std::to_string(i) + ".mov"), std::string(200000, 'u'));
    // Every turn of the loop: the largest count the card showed, and whether the other did.
    int mostShown = 0;
    bool otherShowed = false;
    QTimer sampler;
    // The lambda refers to both cards and both results, which are declared before the timer and so
    // outlive it even if an assertion returns early.
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (card->property("isTransferring").toBool())
            mostShown = std::max(mostShown, card->property("total").toInt());
        otherShowed = otherShowed || elsewhere->property("isTransferring").toBool();
    });
    // Sampling starts before the first copy is queued, so a short peak is not missed.
    sampler.start(0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(operations()->copy(
            localFiles(), QString::fromStdString(tempDir_.file("up/" + std::to_string(i) + ".mov")),
            serverFiles(), QStringLiteral("/")));
    // Seeing the row appear first matters: the wait for it to vanish would otherwise succeed
    // before any upload had shown.
    ASSERT_TRUE(waitFor([&] { return card->property("isTransferring").toBool(); }));
    ASSERT_TRUE(waitForQueue());
    ASSERT_TRUE(waitFor([&] { return !card->property("isTransferring").toBool(); }));
    sampler.stop();
    // One sample must have seen all three uploads together; a card counting them one at a time
    // would leave 1 here.
    EXPECT_EQ(mostShown, 3);
    EXPECT_FALSE(otherShowed);
    EXPECT_EQ(card->property("failureCount").toInt(), 0);
    EXPECT_EQ(readFile(media("/2.mov")).size(), 200000u);
}

} // namespace
} // namespace tessarine::test
