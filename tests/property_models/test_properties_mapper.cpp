// The properties mapper on a scene of the test's own: which mappings it makes, what it writes
// into targets and when, and which target values reach the scene (and so the server).
#include "framework/qt_message_capture.h"
#include "property_models/number_stand_in.h"
#include "property_models/scene_fixture.h"

#include "common/models/objecttreemodel.h"
#include "common/models/propertiesmapper.h"
#include "common/widgets/doubleedit.h"
#include "common/widgets/intedit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <limits>
#include <memory>

namespace tessarine::test {

// A text property without notify signal: only focus-out and the commit keys carry it back.
class SilentText : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    QString text() const { return text_; }
    // Stores the text without telling anyone, so a mapper learns of it only when an event reaches
    // the object.
    void setText(const QString& text) { text_ = text; }

private:
    QString text_;
};

// A share of 0..1 that clamps what it is given, without notify signal.
class ClampedShare : public QObject {
    Q_OBJECT
    Q_PROPERTY(double share READ share WRITE setShare)
public:
    double share() const { return share_; }
    // A value of 4.0 is kept as 1.0, so what is read back can differ from what the mapper wrote.
    void setShare(double share) { share_ = std::clamp(share, 0.0, 1.0); }

private:
    double share_ = 0.0;
};

namespace {

// Delivers the key directly and synchronously, so an event filter on the target sees it without a
// window or keyboard focus. That also makes it work for targets that are plain QObjects.
void press(QObject* target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Stands for the operator leaving the control; like press, it needs no real focus change.
void leave(QObject* target) {
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(target, &event);
}

class PropertiesMapperTest : public LocalSceneTest {
protected:
    // Binds an object and empties the record, so that changes made while preparing it are not
    // counted. It has to come before addMapping, which refuses to map while no object is set.
    void bind(Object* object) {
        mapper.setObject(scene.get(), object);
        announced.clear();
    }

    // As a member of the derived fixture it is destroyed before the base's reference to the scene.
    PropertiesMapper mapper;
};

TEST_F(PropertiesMapperTest, FillsTargetsFromTheObjectAndItsRange) {
    // The value is above 2147483647, the largest 32-bit signed number, so any narrowing on the way
    // to the control would show.
    serverSets(output, "dotClock", Variant(5000000000LL));
    serverSets(feed, "volume", Variant(2.5));
    IntEdit intEdit;
    DoubleEdit doubleEdit;
    NumberStandIn standIn;
    QLineEdit text;
    bind(output);
    mapper.addMapping("dotClock", &intEdit);
    // The third argument names the target property. Without it the mapper takes the one the
    // target's class marks as USER, as for the IntEdit above.
    mapper.addMapping("dotClock", &text, "text");
    // The whole 64-bit range, and the value beyond 32 bits.
    EXPECT_EQ(intEdit.min(), 0);
    EXPECT_EQ(intEdit.max(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(intEdit.value(), 5000000000LL);
    EXPECT_EQ(text.text(), "5000000000");

    bind(feed);
    mapper.addMapping("volume", &doubleEdit);
    mapper.addMapping("volume", &standIn, "value");
    EXPECT_EQ(doubleEdit.min(), 0.0);
    EXPECT_EQ(doubleEdit.max(), 5.0);
    EXPECT_EQ(doubleEdit.def(), 1.0);
    EXPECT_EQ(doubleEdit.value(), 2.5);
    EXPECT_EQ(standIn.min(), QVariant(0.0));
    EXPECT_EQ(standIn.max(), QVariant(5.0));
    EXPECT_EQ(standIn.def(), QVariant(1.0));
    EXPECT_EQ(standIn.value(), QVariant(2.5));
    // Filling the targets sent nothing back.
    EXPECT_TRUE(announced.empty());

    // A property without range leaves the target's own limits, which an empty value would
    // have closed to zero.
    NumberStandIn unbounded;
    bind(scene->findObject("/device/system"));
    mapper.addMapping("uptime", &unbounded, "value");
    EXPECT_EQ(unbounded.min(), QVariant(-7));
    EXPECT_EQ(unbounded.max(), QVariant(7));
    EXPECT_EQ(unbounded.def(), QVariant(0LL));
}

TEST_F(PropertiesMapperTest, TargetsFollowTheSceneWithoutWritingItsValuesBack) {
    IntEdit intEdit;
    NumberStandIn standIn;
    QLineEdit text;
    NumberStandIn echo;
    bind(feed);
    mapper.addMapping("volume", &standIn, "value");
    mapper.addMapping("media", &text);
    // A mapper is bound to one object at a time, so the output needs a second mapper on the same
    // scene.
    PropertiesMapper outputMapper;
    outputMapper.setObject(scene.get(), output);
    outputMapper.addMapping("dotClock", &intEdit);
    outputMapper.addMapping("dotClock", &echo, "value");
    announced.clear();

    serverSets(feed, "volume", Variant(4.0));
    serverSets(feed, "media", Variant("file:///media/clip.mov"));
    serverSets(output, "dotClock", Variant(6000000000LL));
    EXPECT_EQ(standIn.value(), QVariant(4.0));
    EXPECT_EQ(text.text(), "file:///media/clip.mov");
    EXPECT_EQ(intEdit.value(), 6000000000LL);
    EXPECT_EQ(echo.value().toLongLong(), 6000000000LL);
    // Only the three changes made: no target sent one of them back.
    EXPECT_EQ(announced, (std::vector<std::string>{"volume=4.000", "media=file:///media/clip.mov",
                                                   "dotClock=6000000000"}));
    // Leaving a target that shows the object's value sends nothing either.
    leave(&text);
    press(&echo, Qt::Key_Return);
    EXPECT_EQ(announced.size(), 3u);
}

// The feed's 4.0 becomes 1.0 in the target, so the two differ although nobody edited anything.
// Committing then must not overwrite 4.0 with 1.0. A plain comparison of target and object would
// do just that, so the value the target showed after being filled has to count.
TEST_F(PropertiesMapperTest, ATargetThatAdjustsTheObjectsValueSendsNothingBack) {
    ClampedShare share;
    serverSets(feed, "volume", Variant(2.5));
    bind(feed);
    mapper.addMapping("volume", &share, "share");
    serverSets(feed, "volume", Variant(4.0));
    ASSERT_EQ(share.share(), 1.0);
    announced.clear();
    leave(&share);
    press(&share, Qt::Key_Return);
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(value(feed, "volume").asString(3), "4.000");
    // What the operator sets still goes, the value first shown included.
    share.setShare(0.5);
    leave(&share);
    // This equals what the clamp left earlier, but the property is at 0.5 by now, so it is a real
    // change and has to be sent.
    share.setShare(1.0);
    press(&share, Qt::Key_Tab);
    EXPECT_EQ(announced, (std::vector<std::string>{"volume=0.500", "volume=1.000"}));
}

TEST_F(PropertiesMapperTest, TheOperatorsChangesReachTheScene) {
    NumberStandIn standIn;
    QLineEdit text;
    IntEdit intEdit;
    bind(feed);
    mapper.addMapping("volume", &standIn, "value");
    mapper.addMapping("media", &text);
    PropertiesMapper outputMapper;
    outputMapper.setObject(scene.get(), output);
    outputMapper.addMapping("dotClock", &intEdit);
    announced.clear();

    standIn.setValue(3.5);
    // QLineEdit announces its text through textChanged, which setText emits too, so neither a key
    // nor a focus change is needed here.
    text.setText("file:///media/other.mov");
    ASSERT_TRUE(intEdit.setValue(7000000000LL));
    intEdit.commit(true);
    EXPECT_EQ(value(feed, "volume").asString(3), "3.500");
    EXPECT_EQ(value(feed, "media").asString(), "file:///media/other.mov");
    EXPECT_EQ(value(output, "dotClock").as<long long>(), 7000000000LL);
    EXPECT_EQ(announced, (std::vector<std::string>{"volume=3.500", "media=file:///media/other.mov",
                                                   "dotClock=7000000000"}));
}

TEST_F(PropertiesMapperTest, AValueThatDoesNotConvertOrThatTheSceneRefusesChangesNothing) {
    NumberStandIn standIn;
    bind(output);
    mapper.addMapping("dotClock", &standIn, "value");
    announced.clear();
    QtMessageCapture messages;
    // Text that is no number, a fraction for a whole-number property, and an empty variant. Each
    // fails in the conversion with one warning, so 2.5 is not rounded and the property stays 0.
    const QVariant notWhole[] = {QString("fast"), QVariant(2.5), QVariant()};
    for (const QVariant& v : notWhole)
        standIn.setValue(v);
    EXPECT_EQ(messages.count(QtWarningMsg, "Could not convert from QVariant to Variant"), 3);
    EXPECT_EQ(value(output, "dotClock").as<long long>(), 0);
    EXPECT_TRUE(announced.empty());

    // The placeholder takes its properties from the Feed type, so volume can be mapped. The value
    // 3.0 converts, and the failure comes one step later, when the object refuses the write.
    Ref<RefusingObject> refusing(new RefusingObject(TypeInfo::get("Feed")));
    bind(refusing.get());
    mapper.addMapping("volume", &standIn, "value");
    standIn.setValue(3.0);
    EXPECT_EQ(messages.count(QtWarningMsg, "Could not set property"), 1);
    EXPECT_TRUE(announced.empty());
}

TEST_F(PropertiesMapperTest, ATargetWithoutNotifySignalCommitsOnLeavingAndOnCommitKeys) {
    SilentText target;
    bind(scene->findObject("/device/players/0"));
    QtMessageCapture messages;
    mapper.addMapping("name", &target, "text");
    EXPECT_EQ(messages.count(QtWarningMsg, "No notify signal on "), 1);
    // The editing keys Backspace and A must not commit, or half-typed text would reach the scene.
    // Tab, Backtab, both Enter keys and leaving do commit.
    const struct {
        int key; // 0: focus-out
        bool commits;
    } cases[] = {{Qt::Key_Backspace, false},
                 {Qt::Key_A, false},
                 {Qt::Key_Tab, true},
                 {Qt::Key_Backtab, true},
                 {Qt::Key_Return, true},
                 {Qt::Key_Enter, true},
                 {0, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Numbered names make each value a new one, since a value equal to the object's is not
        // sent. Backspace and A leave "Stage 1" and "Stage 2" unsent, and Tab is the first to
        // commit, with "Stage 3".
        const std::string name = "Stage " + std::to_string(++n);
        target.setText(QString::fromStdString(name));
        announced.clear();
        if (c.key)
            press(&target, c.key);
        else
            leave(&target);
        EXPECT_EQ(announced, c.commits ? std::vector<std::string>{"name=" + name}
                                       : std::vector<std::string>{});
    }
}

TEST_F(PropertiesMapperTest, RefusedMappingsLeaveTheTargetAlone) {
    SilentText target;
    QtMessageCapture messages;
    // No object is bound yet, so even a valid pair of names is refused.
    mapper.addMapping("name", &target, "text");
    EXPECT_EQ(messages.count(QtWarningMsg, "Object not set"), 1);
    bind(scene->findObject("/device/players/0"));
    // Three refusals with a bound object: a property the object lacks, a property the target
    // lacks, and no target property named for a class that marks none as USER. Each has its own
    // warning.
    mapper.addMapping("nickname", &target, "text");
    mapper.addMapping("name", &target, "colour");
    mapper.addMapping("name", &target);
    EXPECT_EQ(messages.count(QtWarningMsg, "No such property "), 1);
    EXPECT_EQ(messages.count(QtWarningMsg, " does not have property "), 1);
    EXPECT_EQ(messages.count(QtWarningMsg, " does not have USER property"), 1);
    // No event filter was left on it.
    target.setText("Lost");
    press(&target, Qt::Key_Tab);
    leave(&target);
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(target.text(), "Lost");
}

TEST_F(PropertiesMapperTest, RemovedAndDestroyedTargetsAreLeftAlone) {
    auto text = std::make_unique<QLineEdit>();
    NumberStandIn standIn;
    bind(feed);
    mapper.addMapping("media", text.get());
    mapper.addMapping("volume", &standIn, "value");
    // The widget is destroyed while still mapped, so the change that follows must not be written
    // into it.
    text.reset();
    serverSets(feed, "media", Variant("file:///media/late.mov"));
    mapper.removeMapping(&standIn);
    serverSets(feed, "volume", Variant(0.25));
    // The removed target keeps what it showed before, since the scene's 0.25 no longer reaches it.
    EXPECT_NE(standIn.value(), QVariant(0.25));
    announced.clear();
    // Removal has to cut both ways back to the scene: the notify signal that setValue raises and
    // the commit key pressed after it.
    standIn.setValue(1.75);
    press(&standIn, Qt::Key_Tab);
    EXPECT_TRUE(announced.empty());
}

TEST_F(PropertiesMapperTest, AnObjectThatLeavesTheSceneTakesItsMappingsAlong) {
    QLineEdit text;
    bind(scene->findObject("/device/players/0"));
    mapper.addMapping("name", &text);
    // The bound object is taken out of the scene under the mapper, which must let go of it by
    // itself and report a null object.
    ASSERT_TRUE(scene->removeObject("/device/players/0"));
    EXPECT_EQ(mapper.object(), nullptr);
    announced.clear();
    text.setText("Gone");
    leave(&text);
    EXPECT_TRUE(announced.empty());
}

TEST_F(PropertiesMapperTest, BindsTheObjectOfAnObjectTreeIndex) {
    ObjectTreeModel tree;
    tree.setScene(scene.get());
    QLineEdit text;
    serverSets(scene->findObject("/device/players/0"), "name", Variant("Centre"));
    announced.clear();
    // The index supplies both the object and its scene, so no scene is passed. The name was set
    // before binding, so it is addMapping that brings "Centre" into the line edit.
    mapper.setObject(tree.index(QString("/device/players/0")));
    EXPECT_EQ(mapper.scene(), scene.get());
    mapper.addMapping("name", &text);
    EXPECT_EQ(text.text(), "Centre");
    // An invalid index unbinds: object and scene both become null, and the line edit's later text
    // has nowhere to go.
    mapper.setObject(QModelIndex());
    EXPECT_EQ(mapper.object(), nullptr);
    EXPECT_EQ(mapper.scene(), nullptr);
    text.setText("Nobody");
    leave(&text);
    EXPECT_TRUE(announced.empty());
}

} // namespace
} // namespace tessarine::test

#include "test_properties_mapper.moc"
