// A cue group as the timecode views bind to it: the cue list, the cues' properties and their
// enumerations in QML, and a cue replaced under its number, which the bindings drop before it
// is deleted.
#include "qml_test_support.h"

#include "common/media/guitimecodecue.h"
#include "common/media/guitimecodecuegroup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtQml/QQmlContext>

namespace tessarine {
namespace {

const QByteArray kCueList =
    "import QtQuick\nimport Vey.Models\n"
    "QtObject {\n"
    "  property var cues: group.cues\n"
    "  property string labels: cues.map(c => c.index + '=' + c.label).join(' ')\n"
    "  property bool firstPlays: cues.length > 0 && cues[0].action === TimecodeCue.Play\n"
    "  property string firstTime: cues.length > 0 ? cues[0].timecodeString : ''\n"
    "  property string firstGroup: cues.length > 0 ? cues[0].group.name : ''\n"
    "}\n";

TEST(TimecodeCueBindings, QmlFollowsTheCueListThroughAReplacement) {
    GuiTimecodeCueGroup group(1);
    group.setName(QStringLiteral("Evening"));
    GuiTimecodeCue* doors = group.createCue(1);
    doors->setLabel(QStringLiteral("Doors"));
    doors->setAction(GuiTimecodeCue::Play);
    doors->setTimecode(19 * 3600.0, 25.0, false, true);
    group.createCue(2)->setLabel(QStringLiteral("Close"));

    QQmlContext context(test::engine()->rootContext());
    context.setContextProperty(QStringLiteral("group"), &group);
    auto view = test::createQml(kCueList, &context);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("labels").toString(), QStringLiteral("1=Doors 2=Close"));
    EXPECT_TRUE(view->property("firstPlays").toBool());
    EXPECT_EQ(view->property("firstTime").toString(), QStringLiteral("19:00:00:00"));
    EXPECT_EQ(view->property("firstGroup").toString(), QStringLiteral("Evening"));

    QPointer<GuiTimecodeCue> replaced = doors;
    GuiTimecodeCue* again = group.createCue(1);
    again->setLabel(QStringLiteral("Doors again"));
    again->setTimecode(20 * 3600.0, 25.0, false, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(replaced);
    // The list was read again at the replacement; the labels and times of the new cue follow.
    EXPECT_EQ(view->property("labels").toString(), QStringLiteral("1=Doors again 2=Close"));
    EXPECT_FALSE(view->property("firstPlays").toBool());
    EXPECT_EQ(view->property("firstTime").toString(), QStringLiteral("20:00:00:00"));
}

} // namespace
} // namespace tessarine
