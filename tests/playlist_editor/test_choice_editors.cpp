// The transition and end action drop-downs: the values behind their texts (the end actions are
// not listed in value order), the end action they do not offer, and a user property that only
// stores text.
#include "common/playlists/playlistendactioneditor.h"
#include "common/playlists/playlisttransitiontypeeditor.h"
#include "common/widgets/zvdropdownlist.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <memory>

namespace tessarine::test {
namespace {

struct ChoiceCase {
    const char* text;
    int value;
};

template <typename Editor>
void expectChoices(const std::vector<ChoiceCase>& cases) {
    Editor editor(nullptr);
    ASSERT_EQ(editor.count(), static_cast<int>(cases.size()));
    EXPECT_EQ(editor.currentIndex(), 0);
    for (const ChoiceCase& c : cases) {
        const int at =
            editor.findData(QString::fromLatin1(c.text), Qt::DisplayRole, Qt::MatchCaseSensitive);
        ASSERT_GE(at, 0) << c.text;
        // What the delegate commits: the user data of the chosen item.
        editor.setCurrentIndex(at);
        EXPECT_EQ(editor.itemData(editor.currentIndex(), Qt::UserRole).toInt(), c.value) << c.text;
    }
}

TEST(PlaylistChoiceEditors, EachTextCarriesItsValue) {
    expectChoices<PlaylistTransitionTypeEditor>(
        {{"Crossfade", 0}, {"Dip to color", 1}, {"Direct cut", 2}});
    // Stop above pause, although pause has the smaller value.
    expectChoices<PlaylistEndActionEditor>({{"Next", 0}, {"Stop", 2}, {"Pause", 1}, {"Repeat", 3}});
    PlaylistEndActionEditor editor(nullptr);
    EXPECT_EQ(editor.itemText(1), "Stop");
    EXPECT_EQ(editor.itemText(2), "Pause");
}

TEST(PlaylistChoiceEditors, GoToIsNotOfferedAndTheEditorStaysOnNext) {
    PlaylistEndActionEditor editor(nullptr);
    EXPECT_EQ(editor.findData(QStringLiteral("Go to"), Qt::DisplayRole, Qt::MatchCaseSensitive),
              -1);
    // Case matters: a cell's text is looked up exactly.
    EXPECT_EQ(editor.findData(QStringLiteral("stop"), Qt::DisplayRole, Qt::MatchCaseSensitive), -1);
    EXPECT_EQ(editor.currentText(), "Next");
}

TEST(PlaylistChoiceEditors, ThePropertyOnlyStoresItsText) {
    PlaylistEndActionEditor ends(nullptr);
    PlaylistTransitionTypeEditor transitions(nullptr);
    // The user property is what an item delegate reads and writes by default.
    EXPECT_EQ(ends.metaObject()->userProperty().name(), QByteArray("endAction"));
    EXPECT_EQ(transitions.metaObject()->userProperty().name(), QByteArray("transitionType"));
    ends.setProperty("endAction", QStringLiteral("Stop"));
    transitions.setProperty("transitionType", QStringLiteral("Direct cut"));
    EXPECT_EQ(ends.getEndAction(), "Stop");
    EXPECT_EQ(transitions.getTransitionType(), "Direct cut");
    EXPECT_EQ(ends.currentText(), "Next");
    EXPECT_EQ(transitions.currentText(), "Crossfade");
    EXPECT_EQ(ends.count(), 4);
    EXPECT_EQ(transitions.count(), 3);
}

TEST(PlaylistChoiceEditors, ClosingThePopupWithoutAChoiceCancels) {
    PlaylistTransitionTypeEditor editor(nullptr);
    auto* list = qobject_cast<ZvDropdownList*>(editor.view());
    ASSERT_NE(list, nullptr) << "the popup is the toolkit's list";
    QSignalSpy cancelled(&editor, &ZvDropdownMenu::cancelled);
    Q_EMIT list->cancelled();
    EXPECT_EQ(cancelled.size(), 1);
}

} // namespace
} // namespace tessarine::test
