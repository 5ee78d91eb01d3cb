// The selection of SDK objects: order, uniqueness, refusal of null, and exactly one change
// signal for each call that changed something (and for every list replace).
#include "framework/qt_message_capture.h"
#include "loopback/loopback_clients.h"

#include "common/widgets/selection.h"

#include "glimvane/object/scene.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <functional>
#include <string>

namespace tessarine {
namespace {

// Each test gets its own scene and three distinct objects from it. A fatal failure in SetUp keeps
// the test body from running, so the bodies use a, b and c without checking them again.
class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::registerPlaceholderTypes();
        scene = new Scene;
        ASSERT_TRUE(scene->addObject("/device/players/0"));
        ASSERT_TRUE(scene->addObject("/device/players/1"));
        a = scene->findObject("/device/players/0");
        b = scene->findObject("/device/players/1");
        // Looked up without being added first: this object has to come with the scene's own
        // skeleton, unlike the two players above.
        c = scene->findObject("/device/system");
        ASSERT_TRUE(a && b && c);
    }

    // Made once the types are registered: a scene builds its skeleton from them.
    Ref<Scene> scene;
    // Declared after the scene, so these references are released before the scene's own.
    Ref<Object> a, b, c;
};

// One row of the table. Selections are spelled as letters in selection order, so "ab" and "ba" are
// different results and "" is an empty selection.
struct SelectionCase {
    const char* name;
    // The selection before (as a, b, c), the call, the selection after, signals, warnings.
    std::string before;
    std::function<void(Selection&, Object*, Object*, Object*)> call;
    std::string after;
    // Both counts cover the call alone, not the filling from the before string.
    int signals;
    int warnings;
};

TEST_F(SelectionTest, EachCallChangesOrderAndSignalsAsItShould) {
    const QString nullAdded = QStringLiteral("Trying to add null object to selection");
    const std::vector<SelectionCase> cases = {
        {"add a second time", "ab",
         [](Selection& s, Object* a, Object*, Object*) { s.addObject(a); }, "ab", 0, 0},
        {"add a new one", "a", [](Selection& s, Object*, Object* b, Object*) { s.addObject(b); },
         "ab", 1, 0},
        {"add null", "a", [](Selection& s, Object*, Object*, Object*) { s.addObject(nullptr); },
         "a", 0, 1},
        {"add a list with null and a repeat", "",
         [](Selection& s, Object* a, Object* b, Object*) {
             // Onto an empty selection: a goes in, null is refused with a warning, the second a is
             // skipped and b follows. That gives "ab" with one signal for the whole list, not one
             // per object.
             s.addObjects({a, nullptr, a, b});
         },
         "ab", 1, 1},
        {"add a list of selected ones", "a",
         [](Selection& s, Object* a, Object*, Object*) { s.addObjects({a}); }, "a", 0, 0},
        {"add an empty list", "a",
         [](Selection& s, Object*, Object*, Object*) { s.addObjects({}); }, "a", 0, 0},
        {"replace by one already selected", "ab",
         [](Selection& s, Object*, Object* b, Object*) { s.replace(b); }, "ab", 0, 0},
        {"replace by another", "ab",
         [](Selection& s, Object*, Object*, Object* c) { s.replace(c); }, "c", 1, 0},
        {"replace by null", "ab",
         [](Selection& s, Object*, Object*, Object*) { s.replace(nullptr); }, "ab", 0, 1},
        {"replace an empty one by an empty list", "",
         [](Selection& s, Object*, Object*, Object*) { s.replace(QList<Object*>{}); }, "", 1, 0},
        {"replace by the same list", "ab",
         [](Selection& s, Object* a, Object* b, Object*) {
             // The list form signals even though the result equals what was there, while replacing
             // "ab" by the single object b, already selected, leaves both in place and stays
             // silent.
             s.replace(QList<Object*>{a, b});
         },
         "ab", 1, 0},
        {"replace by a list with null and a repeat", "a",
         [](Selection& s, Object*, Object* b, Object* c) {
             // The old a is dropped, c and b keep the list's order, and the repeated c is skipped:
             // "cb". Each of the two nulls warns, yet there is one signal.
             s.replace(QList<Object*>{c, nullptr, b, c, nullptr});
         },
         "cb", 1, 2},
        {"remove the middle one", "abc",
         [](Selection& s, Object*, Object* b, Object*) { s.removeObject(b); }, "ac", 1, 0},
        {"remove one not selected", "a",
         [](Selection& s, Object*, Object* b, Object*) { s.removeObject(b); }, "a", 0, 0},
        {"clear", "ab", [](Selection& s, Object*, Object*, Object*) { s.clear(); }, "", 1, 0},
        {"clear an empty one", "", [](Selection& s, Object*, Object*, Object*) { s.clear(); }, "",
         0, 0},
    };
    for (const SelectionCase& row : cases) {
        // The checks below are shared by all rows, so a failure needs the row's name to be traced.
        SCOPED_TRACE(row.name);
        Selection selection;
        // Every letter other than a and b yields c, so rows must keep to these three.
        auto object = [&](char letter) {
            return letter == 'a' ? a.get() : letter == 'b' ? b.get() : c.get();
        };
        for (char letter : row.before)
            selection.addObject(object(letter));
        // The spy and the capture start only after the filling, whose own signals and messages
        // would otherwise be counted.
        QSignalSpy changed(&selection, &Selection::changed);
        test::QtMessageCapture messages;
        row.call(selection, a.get(), b.get(), c.get());
        QList<Object*> expected;
        for (char letter : row.after)
            expected.append(object(letter));
        // List equality also compares the order.
        EXPECT_EQ(selection.objects(), expected);
        EXPECT_EQ(changed.size(), row.signals);
        EXPECT_EQ(messages.count(QtWarningMsg, nullAdded), row.warnings);
        // Membership must agree with the list for all three objects, including those the call
        // removed or never touched.
        for (Object* each : {a.get(), b.get(), c.get()})
            EXPECT_EQ(selection.hasObject(each), expected.contains(each));
    }
}

TEST_F(SelectionTest, NullIsNeverSelectedAndRemovingItIsRefusedWithItsOwnWarning) {
    Selection selection;
    selection.addObject(a.get());
    QSignalSpy changed(&selection, &Selection::changed);
    test::QtMessageCapture messages;
    EXPECT_FALSE(selection.hasObject(nullptr));
    selection.removeObject(nullptr);
    // Removal has its own wording, so this count cannot be met by the warning for adding null.
    EXPECT_EQ(messages.count(QtWarningMsg, "Trying to remove null object from selection"), 1);
    EXPECT_EQ(selection.objects(), QList<Object*>{a.get()});
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(selection.commonProperties().isEmpty());
}

} // namespace
} // namespace tessarine
