/*
 * Tests the keymap and the shortcuts built from it as two linked but separate things: a name can
 * be mapped without having a shortcut, and a changed mapping reaches a shortcut only through a
 * remap or a load. The tests share one Session, whose undo stack and stored keymap are reset
 * before each of them.
 */
#include "common/config/configuration.h"
#include "common/hotkeys/hotkeys.h"
#include "common/session/session.h"

#include "app_name_scope.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtGui/QShortcut>
#include <QtGui/QUndoStack>
#include <QtWidgets/QWidget>

using namespace tessarine;

namespace {

int g_customActions = 0;
void customAction() { ++g_customActions; }

// Makes undo and redo visible as a number: pushing the command runs redo once, so the value goes
// from 0 to 1 before a shortcut is used.
class CountingCommand : public QUndoCommand {
public:
    explicit CountingCommand(int* value) : m_value(value) {}
    void redo() override { ++*m_value; }
    void undo() override { --*m_value; }

private:
    // Points at a local of the test. The stack outlives it, but clearing the stack deletes
    // commands without running them, so the pointer is not followed later.
    int* m_value;
};

// The session's configuration lives in its own settings file for these tests.
class HotkeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Runs before a fixture object exists, so the member of the same name is not yet in effect
        // and the session needs a scope of its own.
        test::AppNameScope name(QStringLiteral("hotkeys"));
        if (!Session::instance())
            Session::initialize();
    }
    void SetUp() override {
        Session::instance()->configuration()->resetValue(KEYMAP);
        Session::instance()->getQUndoStack()->clear();
    }

    test::AppNameScope name{QStringLiteral("hotkeys")};
    QWidget window;
};

TEST_F(HotkeysTest, NewObjectHasTheDefaultKeymapAndUndoRedoShortcuts) {
    Hotkeys hotkeys(&window);
    EXPECT_EQ(hotkeys.keymap().size(), 13);
    EXPECT_EQ(hotkeys.mapping(QStringLiteral("undo")), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(hotkeys.mapping(QStringLiteral("save_as")), QKeySequence(QKeySequence::SaveAs));
    // An unknown name gives an empty sequence rather than an error.
    EXPECT_EQ(hotkeys.mapping(QStringLiteral("nothing")), QKeySequence());
    const auto shortcuts = hotkeys.shortcuts();
    ASSERT_EQ(shortcuts.size(), 2);
    ASSERT_EQ(hotkeys.shortcut(QStringLiteral("undo")).size(), 1);
    ASSERT_EQ(hotkeys.shortcut(QStringLiteral("redo")).size(), 1);
    for (const QString& name : {QStringLiteral("undo"), QStringLiteral("redo")}) {
        QShortcut* shortcut = hotkeys.shortcut(name).first();
        EXPECT_EQ(shortcut->context(), Qt::WindowShortcut);
        EXPECT_EQ(shortcut->parent(), &window);
        EXPECT_EQ(shortcut->key(), hotkeys.mapping(name));
    }
}

TEST_F(HotkeysTest, UndoAndRedoShortcutsActOnTheSessionStack) {
    Hotkeys hotkeys(&window);
    int value = 0;
    Session::instance()->getQUndoStack()->push(new CountingCommand(&value));
    ASSERT_EQ(value, 1);
    // Emitting the signal directly needs neither a visible window nor keyboard focus.
    Q_EMIT hotkeys.shortcut(QStringLiteral("undo")).first()->activated();
    EXPECT_EQ(value, 0);
    Q_EMIT hotkeys.shortcut(QStringLiteral("redo")).first()->activated();
    EXPECT_EQ(value, 1);
}

TEST_F(HotkeysTest, AddShortcutNeedsAKeymapEntry) {
    Hotkeys hotkeys(&window);
    EXPECT_EQ(hotkeys.addShortcut(QStringLiteral("unknown"), &customAction, Qt::WindowShortcut, nullptr),
              nullptr);
    // The refused call left no shortcut behind: still just undo and redo.
    EXPECT_EQ(hotkeys.shortcuts().size(), 2);

    QWidget other;
    QShortcut* copy =
        hotkeys.addShortcut(QStringLiteral("copy"), &customAction, Qt::WidgetShortcut, &other);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), &other);
    // The counter is global to the file, so it starts from a known value here.
    g_customActions = 0;
    Q_EMIT copy->activated();
    EXPECT_EQ(g_customActions, 1);
    EXPECT_EQ(hotkeys.shortcut(QStringLiteral("copy")), QList<QShortcut*>{copy});
}

TEST_F(HotkeysTest, RemapChangesKeymapAndShortcuts) {
    Hotkeys hotkeys(&window);
    const QKeySequence sequence(QStringLiteral("Ctrl+Alt+U"));
    hotkeys.remap(QStringLiteral("undo"), sequence);
    EXPECT_EQ(hotkeys.mapping(QStringLiteral("undo")), sequence);
    EXPECT_EQ(hotkeys.shortcut(QStringLiteral("undo")).first()->key(), sequence);

    // This name is in the keymap but has no shortcut; remapping it changes the map and creates
    // none.
    hotkeys.remap(QStringLiteral("zoom_in"), sequence);
    EXPECT_EQ(hotkeys.mapping(QStringLiteral("zoom_in")), sequence);
    EXPECT_TRUE(hotkeys.shortcut(QStringLiteral("zoom_in")).isEmpty());

    hotkeys.addMapping(QStringLiteral("redo"), QKeySequence(QStringLiteral("F5")));
    // addMapping touches the keymap alone. The remap call without arguments then brings the
    // existing shortcuts in line with it.
    EXPECT_NE(hotkeys.shortcut(QStringLiteral("redo")).first()->key(), QKeySequence(QStringLiteral("F5")));
    hotkeys.remap();
    EXPECT_EQ(hotkeys.shortcut(QStringLiteral("redo")).first()->key(), QKeySequence(QStringLiteral("F5")));
}

TEST_F(HotkeysTest, LoadsRemapsAndSavesThroughTheSettingsFile) {
    Configuration* configuration = Session::instance()->configuration();
    {
        Hotkeys hotkeys(&window);
        hotkeys.remap(QStringLiteral("redo"), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
        hotkeys.addMapping(QStringLiteral("play"), QKeySequence(QStringLiteral("Space")));
        hotkeys.saveKeymap();
    }
    // Reread from the file itself, not from the store's cache.
    configuration->useTemporaryStorage(true);
    configuration->useTemporaryStorage(false);

    Hotkeys fresh(&window);
    fresh.loadKeymapFromConfiguration();
    EXPECT_EQ(fresh.mapping(QStringLiteral("redo")), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    // Loading updates the shortcuts too, without a separate remap.
    EXPECT_EQ(fresh.shortcut(QStringLiteral("redo")).first()->key(),
              QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    EXPECT_EQ(fresh.mapping(QStringLiteral("play")), QKeySequence(QStringLiteral("Space")));
    // The 13 default entries plus "play", which is not among them; "redo" replaced its default and
    // adds nothing.
    EXPECT_EQ(fresh.keymap().size(), 14);
    EXPECT_EQ(fresh.mapping(QStringLiteral("undo")), QKeySequence(QKeySequence::Undo));
}

TEST_F(HotkeysTest, StoredValueThatIsNotAMapChangesNothing) {
    // A string where a map is expected: the load must leave the defaults in place instead of
    // emptying the keymap.
    Session::instance()->configuration()->setValue(KEYMAP, QStringLiteral("garbage"));
    Hotkeys hotkeys(&window);
    hotkeys.loadKeymapFromConfiguration();
    EXPECT_EQ(hotkeys.keymap(), Hotkeys::defaultKeymap());
}

} // namespace
