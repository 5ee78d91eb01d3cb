// The cue list's menus and its removal confirmation: the cue menu acts on the cue's own number
// and opens only for one selected row, Run follows the cue's action, a group is removed only
// when confirmed and its name shows as typed, and a cue the server triggers flashes.
#include "cue_list_fixture.h"

#include "common/media/guitimecodecue.h"
#include "common/widgets/colors.h"

#include <QtCore/QJsonArray>
#include <QtGui/QTextDocument>

namespace tessarine::test {
namespace {

class CueListMenus : public CueListTest {
protected:
    void TearDown() override {
        UIMessageFactory::setCueEditing({});
        for (ZvDialog* dialog : messages()->openDialogs())
            dialog->done(0);
        CueListTest::TearDown();
    }
    // The menu item, once its menu is open.
    QQuickItem* menuItem(const char* menuName, const char* itemName) {
        EXPECT_TRUE(waitFor([&] { return menuOpen(menuName); })) << menuName << " not open";
        QQuickItem* found = nullptr;
        EXPECT_TRUE(waitFor([&] {
            found = item(QLatin1String(itemName));
            return found && found->isVisible() && found->width() > 0;
        })) << itemName
            << " not shown";
        return found;
    }
    void closeMenu(const char* name) {
        QMetaObject::invokeMethod(menu(name), "close");
        ASSERT_TRUE(waitFor([&] { return !menuOpen(name); }));
    }
    // The plain text the operator reads in a dialog's question.
    static QString readText(ZvDialog* dialog) {
        QTextDocument document;
        document.setHtml(questionOf(dialog));
        return document.toPlainText();
    }
    // What the group menu's "Remove Cue group" does.
    void askToRemove(int group) {
        QVariant dialog;
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), "confirmCueGroupRemoval",
                                              Q_RETURN_ARG(QVariant, dialog),
                                              Q_ARG(QVariant, group)));
    }
    ZvDialog* awaitNewDialog(qsizetype before) {
        if (!waitFor([&] { return messages()->openDialogs().size() > before; }))
            return nullptr;
        return messages()->openDialogs().last();
    }
};

TEST_F(CueListMenus, TheCueMenuActsOnTheCuesOwnNumber) {
    // The cue action dialog is made by the application; here it records which cue it got.
    QList<qsizetype> edited;
    UIMessageFactory::setCueEditing(
        {[](qsizetype group) -> QObject* { return provider()->findCueGroup(group); },
         [](QObject* group, qsizetype cue) -> QObject* {
             return static_cast<GuiTimecodeCueGroup*>(group)->findCue(cue);
         },
         [&edited](QObject* cue, QWidget*) -> ZvDialog* {
             edited << static_cast<GuiTimecodeCue*>(cue)->index();
             return nullptr;
         }});

    // Table row 1 is cue 1, which has no action: Run is off in its menu.
    ASSERT_NO_FATAL_FAILURE(click(inRow(1, 1, "cueNumber"), Qt::RightButton));
    QQuickItem* run = menuItem("cueContextMenu", "runMenuItem");
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->isEnabled());
    ASSERT_NO_FATAL_FAILURE(click(item("assignActionMenuItem")));
    ASSERT_TRUE(waitFor([&] { return edited == QList<qsizetype>({1}); })) << edited.size();

    // Table row 0 is cue 3, whose stop action is valid: Run triggers it on the server.
    ASSERT_NO_FATAL_FAILURE(click(inRow(1, 0, "cueNumber"), Qt::RightButton));
    run = menuItem("cueContextMenu", "runMenuItem");
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->isEnabled());
    ASSERT_NO_FATAL_FAILURE(click(run));
    ASSERT_TRUE(waitFor([&] { return !invocations("triggerCue").empty(); }));
    // The menu fades out before the pointer can reach the rows again.
    ASSERT_TRUE(waitFor([&] { return !menu("cueContextMenu")->property("visible").toBool(); }));
    EXPECT_NE(invocations("triggerCue").front().find(R"("cueId":3)"), std::string::npos)
        << invocations("triggerCue").front();

    // Duplicate through the menu.
    ASSERT_NO_FATAL_FAILURE(click(inRow(1, 0, "cueNumber"), Qt::RightButton));
    QQuickItem* duplicate = menuItem("cueContextMenu", "duplicateCueMenuItem");
    ASSERT_NO_FATAL_FAILURE(click(duplicate));
    EXPECT_EQ(
        awaitServerCueGroups("1:Show:on[1=Opening 2=Unset 3=Stop all 4=Stop all] 5:Spare:off[]"),
        "1:Show:on[1=Opening 2=Unset 3=Stop all 4=Stop all] 5:Spare:off[]");

    // The action cell of cue 3 asks for the same dialog, by a double click.
    ASSERT_NO_FATAL_FAILURE(doubleClick(inRow(1, 0, "cueAction")));
    ASSERT_TRUE(waitFor([&] { return edited == QList<qsizetype>({1, 3}); })) << edited.size();
}

TEST_F(CueListMenus, EveryCardOpensItsGroupMenu) {
    for (const qsizetype group : {5, 1, 5}) {
        SCOPED_TRACE(group);
        ASSERT_NO_FATAL_FAILURE(click(inCard(group, "cueGroupContextMenuButton")));
        ASSERT_TRUE(waitFor([&] { return menuOpen("cueGroupContextMenu"); }));
        ASSERT_NO_FATAL_FAILURE(closeMenu("cueGroupContextMenu"));
    }
}

TEST_F(CueListMenus, NoCueMenuWhileSeveralRowsAreSelected) {
    ASSERT_TRUE(QMetaObject::invokeMethod(inCard(1, "cueListView"), "selectedAll"));
    ASSERT_TRUE(waitFor([&] { return card(1)->property("rowSelectionCount").toInt() == 3; }));
    // The right click lands on a selected row, which keeps the selection.
    ASSERT_NO_FATAL_FAILURE(click(inRow(1, 1, "cueNumber"), Qt::RightButton));
    // A group menu opened afterwards shows that the right click was handled first.
    ASSERT_NO_FATAL_FAILURE(click(inCard(1, "cueGroupContextMenuButton")));
    ASSERT_TRUE(waitFor([&] { return menuOpen("cueGroupContextMenu"); }));
    EXPECT_FALSE(menuOpen("cueContextMenu"));
}

TEST_F(CueListMenus, RunFollowsTheCueAndItsGroup) {
    // Cue 3 (row 0) may run; cue 1 (row 1) has no action.
    QQuickItem* runStop = inRow(1, 0, "cueRunButton");
    EXPECT_TRUE(runStop->isEnabled());
    EXPECT_FALSE(inRow(1, 1, "cueRunButton")->isEnabled());
    // The group switched off on the server: no cue of it may run.
    ASSERT_TRUE(succeeded(libraryRequest("PATCH", R"([{"op": "replace",
        "path": "/cuegroups/1/active", "value": false}])")
                              .first));
    ASSERT_TRUE(waitFor([&] { return !runStop->isEnabled(); }));
    EXPECT_EQ(inRow(1, 0, "cueStatusIcon")->property("source").toUrl(),
              QUrl(QStringLiteral("qrc:/icons/warning-12.svg")));
}

TEST_F(CueListMenus, ACueTheServerTriggersFlashes) {
    QQuickItem* flash = inRow(1, 0, "triggerFlash");
    ASSERT_TRUE(flash);
    EXPECT_FALSE(flash->isVisible());
    EXPECT_EQ(flash->property("color").value<QColor>(),
              colors::ColorHelper().color(colors::Notification_checked));
    // Run sends the trigger; the server reports the cue triggered, and only its row flashes.
    ASSERT_NO_FATAL_FAILURE(click(inRow(1, 0, "cueRunButton")));
    ASSERT_TRUE(waitFor([&] { return !invocations("triggerCue").empty(); }));
    ASSERT_TRUE(waitFor([&] { return flash->isVisible() && flash->opacity() > 0; }));
    EXPECT_FALSE(inRow(1, 1, "triggerFlash")->isVisible());
    // The triggered cue's status icon turns the paler green, and the flash ends.
    ASSERT_TRUE(waitFor([&] {
        return inRow(1, 0, "cueStatusIcon")->property("color").value<QColor>() ==
               colors::ColorHelper().color(colors::Zv_green_30);
    }));
    ASSERT_TRUE(waitFor([&] { return !flash->isVisible(); }));

    // A trigger of a cue that is no longer shown, or of another group, flashes nothing here.
    Q_EMIT provider()->findCueGroup(5)->cueTriggered(3);
    EXPECT_FALSE(flash->isVisible());
}

// Group 5 named with markup and an entity from the start.
class CueListMarkupName : public CueListMenus {
protected:
    QByteArray seed() const override {
        QByteArray groups = kCueListGroups;
        return groups.replace(R"("Spare")", R"("<b>Tom</b> &amp; Jerry")");
    }
};

TEST_F(CueListMarkupName, RemovingAGroupAsksFirstAndShowsItsNameAsTyped) {
    // The question shows the name as typed, not as markup.
    const QString name = QStringLiteral("<b>Tom</b> &amp; Jerry");
    ASSERT_EQ(provider()->findCueGroup(5)->name(), name);
    const qsizetype before = messages()->openDialogs().size();
    ASSERT_NO_FATAL_FAILURE(askToRemove(5));
    ZvDialog* dialog = awaitNewDialog(before);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(readText(dialog),
              QStringLiteral("Are you sure you want to remove this Cue group 5. “%1”?").arg(name));
    // Cancelled: nothing is sent.
    const size_t patches = libraryPatches().size();
    dialog->done(0);
    ASSERT_TRUE(waitFor([&] { return messages()->openDialogs().size() == before; }));

    // Asked again and confirmed: removed on the server.
    ASSERT_NO_FATAL_FAILURE(askToRemove(5));
    dialog = awaitNewDialog(before);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(libraryPatches().size(), patches);
    auto* confirmation = qobject_cast<ConfirmationDialog*>(dialog);
    ASSERT_TRUE(confirmation);
    confirmation->handleConfirm();
    EXPECT_EQ(awaitServerCueGroups("1:Show:on[1=Opening 2=Unset 3=Stop all]"),
              "1:Show:on[1=Opening 2=Unset 3=Stop all]");
    ASSERT_TRUE(waitFor([&] { return card(5) == nullptr; }));
}

TEST_F(CueListMenus, TheQuestionCountsTheGroupsCues) {
    ASSERT_TRUE(succeeded(libraryRequest("PATCH", R"([
        {"op": "add", "path": "/cuegroups/7", "value": {"name": "One", "active": true,
            "cues": {"4": {"label": "a"}}}},
        {"op": "add", "path": "/cuegroups/8", "value": {"name": "Two", "active": true,
            "cues": {"1": {"label": "a"}, "2": {"label": "b"}}}}])")
                              .first));
    ASSERT_TRUE(waitFor([&] { return provider()->findCueGroup(8) != nullptr; }));
    const struct {
        int group;
        const char* text;
    } cases[] = {
        {5, "Are you sure you want to remove this Cue group 5. “Spare”?"},
        {7, "Are you sure you want to remove this Cue group 7. “One”?\n"
            "This will also remove 1 cue inside it."},
        {8, "Are you sure you want to remove this Cue group 8. “Two”?\n"
            "This will also remove 2 cues inside it."},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.group);
        const qsizetype before = messages()->openDialogs().size();
        ASSERT_NO_FATAL_FAILURE(askToRemove(expected.group));
        ZvDialog* opened = awaitNewDialog(before);
        ASSERT_TRUE(opened);
        EXPECT_EQ(readText(opened), QString::fromUtf8(expected.text));
        opened->done(0);
        ASSERT_TRUE(waitFor([&] { return messages()->openDialogs().size() == before; }));
    }
    // A group that is gone: no dialog.
    ASSERT_NO_FATAL_FAILURE(askToRemove(9));
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages()->openDialogs().isEmpty());
}

TEST_F(CueListMenus, AllGroupsAreRemovedWithoutAsking) {
    ASSERT_NO_FATAL_FAILURE(click(item("allCueGroupsContextMenuButton")));
    ASSERT_NO_FATAL_FAILURE(
        click(menuItem("allCueGroupsContextMenu", "removeAllCueGroupsMenuItem")));
    EXPECT_EQ(awaitServerCueGroups(""), "");
    ASSERT_TRUE(waitFor([&] { return card(1) == nullptr && card(5) == nullptr; }));
    EXPECT_TRUE(messages()->openDialogs().isEmpty());
}

} // namespace
} // namespace tessarine::test
