// The cue action dialog as the message factory opens it for a cue of the session's mirror of
// the loopback server's cue groups: what it shows for the cue, how the action, transition and
// media choices enable it, what its result changes in the server's cue group, and that a cue
// that went while the dialog was open is left alone.
#include "timecode_panel/timecode_panel_fixture.h"

#include "common/mediaviews/medialisting.h"
#include "common/mediaviews/playlistrow.h"
#include "common/mediaviews/playlistsmenu.h"
#include "common/mediaviews/playliststab.h"
#include "common/mediaviews/playlistsview.h"
#include "common/shell/qmlmanager.h"
#include "common/shell/uimessagefactory.h"
#include "common/timecode/cueactiondialog.h"
#include "common/widgets/doubleedit.h"
#include "common/widgets/navigationbar.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/zvdropdownmenu.h"
#include "common/widgets/zvframe.h"
#include "common/widgets/zvlabel.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>

namespace tessarine::test {
namespace {

// Cue 1 plays a slot with a dip, 2 stops, 3 has no action, 4 plays playlist 2 with a cut, 5 has
// media but no action.
const QByteArray kGroups = R"({"1": {"name": "Evening", "active": true, "cues": {
    "1": {"label": "Doors", "timecode": 10.0, "action": "play",
          "mediaUrl": "core://collections/1/slots/2", "transitionType": "dipToColor",
          "transitionDuration": 2.5},
    "2": {"label": "Close", "timecode": 20.0, "action": "stop"},
    "3": {"label": "Blank"},
    "4": {"label": "Listed", "action": "play", "mediaUrl": "core://playlists/2",
          "transitionType": "directCut", "transitionDuration": 0.0},
    "5": {"label": "Kept media", "mediaUrl": "core://collections/1/slots/3"}}}})";

class CueActionDialogOnServer : public TimecodePanelTest {
protected:
    void SetUp() override {
        TimecodePanelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(startCueGroups(kGroups, {1}));
        ASSERT_TRUE(waitFor([&] { return provider()->findCue(1, 5) != nullptr; }));
    }
    void TearDown() override {
        delete dialog.data();
        TimecodePanelTest::TearDown();
    }

    static UIMessageFactory* factory() {
        return qobject_cast<UIMessageFactory*>(QMLManager::instance()
                                                   ->engine()
                                                   ->rootContext()
                                                   ->contextProperty(QStringLiteral("uimessages"))
                                                   .value<QObject*>());
    }
    // Opens the dialog of the cue as the cue list does and waits until it shows.
    void open(qsizetype group, qsizetype cue) {
        ASSERT_NE(factory(), nullptr);
        dialog = qobject_cast<CueActionDialog*>(factory()->openEditCueActionDialog(group, cue));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(waitFor([&] { return dialog->isVisible(); }));
    }
    template <typename Widget>
    Widget* part(const char* name) const {
        return dialog->findChild<Widget*>(QLatin1String(name));
    }
    ZvDropdownMenu* actionBox() const { return part<ZvDropdownMenu>("actionTypeComboBox"); }
    ZvDropdownMenu* transitionBox() const { return part<ZvDropdownMenu>("transitionTypeComboBox"); }
    DoubleEdit* duration() const { return part<DoubleEdit>("transitionDurationEdit"); }
    MediaListing* listing() const { return part<MediaListing>("collections"); }
    PlaylistsTab* playlists() const { return part<PlaylistsTab>("playlists"); }
    QString selectedText() const { return part<ZvLabel>("selectedMediaLabel")->text(); }
    bool accepts() const { return dialog->acceptButton()->isEnabled(); }
    bool picking() const { return part<ZvFrame>("selectMediaFrame")->isVisible(); }
    void choose(ZvDropdownMenu* box, int data) { box->setCurrentIndex(box->findData(data)); }

    // A cue of the server's library, "none" when it has no such cue.
    QJsonObject serverCue(int group, int cue) {
        const auto [status, body] = libraryRequest("GET");
        return QJsonDocument::fromJson(body)
            .object()
            .value(QStringLiteral("cuegroups"))
            .toObject()
            .value(QString::number(group))
            .toObject()
            .value(QStringLiteral("cues"))
            .toObject()
            .value(QString::number(cue))
            .toObject();
    }
    static std::string text(const QJsonObject& cue) {
        return QJsonDocument(cue).toJson(QJsonDocument::Compact).toStdString();
    }

    QPointer<CueActionDialog> dialog;
};

TEST_F(CueActionDialogOnServer, ACueWithoutActionOpensToAssignOne) {
    ASSERT_NO_FATAL_FAILURE(open(1, 3));
    EXPECT_EQ(dialog->titleLabel()->text(), "Assign action");
    EXPECT_EQ(dialog->acceptButton()->text(), "SELECT ACTION");
    EXPECT_EQ(dialog->cancelButton()->text(), "CANCEL");
    EXPECT_TRUE(dialog->isModal());
    const GuiTimecodeCue* cue = provider()->findCue(1, 3);
    // "cueLabel" is also the cue list's name of a cue's label: found here within the dialog.
    EXPECT_EQ(part<ZvLabel>("cueLabel")->text(), "3. Blank, " + cue->timecodeString());
    EXPECT_EQ(actionBox()->currentIndex(), -1);
    EXPECT_EQ(duration()->value(), 1.0);
    EXPECT_EQ(part<NavigationBar>("navigationBar")->activeTab(), 0);
    EXPECT_FALSE(accepts());
    EXPECT_FALSE(picking());

    // Stop needs no media.
    choose(actionBox(), 2);
    EXPECT_TRUE(accepts());
    EXPECT_FALSE(picking());
    EXPECT_FALSE(transitionBox()->isVisible());
    // Play needs it.
    choose(actionBox(), 1);
    EXPECT_FALSE(accepts());
    EXPECT_TRUE(picking());
    EXPECT_TRUE(transitionBox()->isVisible());
    EXPECT_EQ(selectedText(), "");
    listing()->selectMediaItem(SlotIdentifier{1, 4});
    ASSERT_TRUE(waitFor([&] { return accepts(); }));
    EXPECT_EQ(selectedText(), "Selected action: 1. Demo clips - 4. Loop");
    EXPECT_EQ(std::get<SlotIdentifier>(dialog->workingCopy().target), (SlotIdentifier{1, 4}));
    // Emptying the selection leaves no media.
    listing()->clearSelection();
    EXPECT_FALSE(accepts());
    EXPECT_EQ(selectedText(), "");
}

// Media alone is no action: nothing can be accepted until play or stop is chosen.
TEST_F(CueActionDialogOnServer, ACueWithMediaButNoActionIsNotAcceptedAsItIs) {
    ASSERT_NO_FATAL_FAILURE(open(1, 5));
    EXPECT_EQ(dialog->acceptButton()->text(), "SELECT ACTION");
    ASSERT_TRUE(waitFor([&] { return !selectedText().isEmpty(); }));
    EXPECT_EQ(selectedText(), "Selected action: 1. Demo clips - 3. Tone 1 kHz");
    EXPECT_FALSE(accepts());
    const size_t before = libraryPatches().size();
    dialog->acceptButton()->setEnabled(true);
    QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(libraryPatches().size(), before);
    choose(actionBox(), 1);
    EXPECT_TRUE(accepts());
}

TEST_F(CueActionDialogOnServer, ACueOfAPlaylistOpensOnThePlaylistsTabWithItsTransition) {
    ASSERT_NO_FATAL_FAILURE(open(1, 4));
    EXPECT_EQ(dialog->titleLabel()->text(), "Edit action");
    EXPECT_EQ(dialog->acceptButton()->text(), "UPDATE ACTION");
    EXPECT_EQ(actionBox()->currentText(), "Play");
    EXPECT_EQ(transitionBox()->currentText(), "Direct cut");
    EXPECT_EQ(part<NavigationBar>("navigationBar")->activeTab(), 1);
    ASSERT_TRUE(waitFor([&] { return playlists()->view()->row(2) != nullptr; }));
    EXPECT_EQ(playlists()->view()->row(2)->property("selected").toString(), "true");
    EXPECT_EQ(selectedText(), "Selected action: 2. Stills");
    EXPECT_TRUE(accepts());
    // A direct cut has no length to edit; the other transitions have.
    EXPECT_TRUE(duration()->isReadOnly());
    for (const auto& [type, readOnly] : {std::pair{0, false}, {1, false}, {2, true}}) {
        choose(transitionBox(), type);
        EXPECT_EQ(duration()->isReadOnly(), readOnly) << type;
    }
    // Lengths end at 10 seconds.
    EXPECT_FALSE(duration()->setValue(10.5));
    EXPECT_TRUE(duration()->setValue(10.0));
}

TEST_F(CueActionDialogOnServer, TheResultChangesTheCueOnTheServer) {
    struct Case {
        const char* name;
        int cue;
        int action;
        SlotIdentifier slot;
        int transition;
        // The cue's keys on the server afterwards.
        const char* action_;
        const char* mediaUrl;
        const char* transitionType;
        double seconds;
    };
    const Case cases[] = {
        {"a play becomes a stop",
         1,
         2,
         {},
         -1,
         "stop",
         "core://collections/1/slots/2",
         "dipToColor",
         2.5},
        {"a cue gets a slot to play",
         3,
         1,
         {1, 4},
         0,
         "play",
         "core://collections/1/slots/4",
         "crossfade",
         1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(open(1, c.cue));
        choose(actionBox(), c.action);
        if (c.transition >= 0)
            choose(transitionBox(), c.transition);
        if (c.slot.collection > 0) {
            listing()->selectMediaItem(c.slot);
            ASSERT_TRUE(waitFor([&] { return accepts(); }));
        }
        ASSERT_TRUE(accepts());
        QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return dialog.isNull(); })) << "the dialog stays";
        QJsonObject served;
        ASSERT_TRUE(waitFor([&] {
            served = serverCue(1, c.cue);
            return served.value(QStringLiteral("action")).toString() == c.action_;
        })) << text(served);
        EXPECT_EQ(served.value(QStringLiteral("mediaUrl")).toString(), c.mediaUrl);
        EXPECT_EQ(served.value(QStringLiteral("transitionType")).toString(), c.transitionType);
        EXPECT_EQ(served.value(QStringLiteral("transitionDuration")).toDouble(), c.seconds);
        // The other cues stay as they were.
        EXPECT_EQ(serverCue(1, 2).value(QStringLiteral("action")).toString(), "stop");
    }
}

TEST_F(CueActionDialogOnServer, CancellingSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(open(1, 1));
    const size_t before = libraryPatches().size();
    choose(actionBox(), 2);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return dialog.isNull(); }));
    EXPECT_EQ(libraryPatches().size(), before);
    EXPECT_EQ(provider()->findCue(1, 1)->action(), GuiTimecodeCue::Play);
}

// The cue groups are read anew (another client's removal comes as a whole reload) while the
// dialog is open: the cue it was opened for is deleted. Its result goes to the cue of the same
// number when there is one, and nowhere when there is none.
TEST_F(CueActionDialogOnServer, AResultForACueThatWentIsLeftAloneAndAReloadedCueTakesIt) {
    ASSERT_NO_FATAL_FAILURE(open(1, 3));
    QPointer<GuiTimecodeCue> opened = provider()->findCue(1, 3);
    ASSERT_TRUE(succeeded(libraryRequest("PATCH", R"([{"op": "remove",
        "path": "/cuegroups/1/cues/3"}])")
                              .first));
    ASSERT_TRUE(waitFor([&] { return provider()->findCue(1, 3) == nullptr; }));
    ASSERT_TRUE(waitFor([&] { return opened.isNull(); })) << "the cue object was kept";
    const size_t before = libraryPatches().size();
    const std::string groupsBefore = serverCueGroups();
    choose(actionBox(), 2);
    WarningLines warnings;
    QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return dialog.isNull(); }));
    EXPECT_TRUE(warnings.contains(QStringLiteral("no longer exists")))
        << warnings.lines.join('\n').toStdString();
    EXPECT_EQ(libraryPatches().size(), before);
    EXPECT_EQ(serverCueGroups(), groupsBefore);
    EXPECT_TRUE(serverCue(1, 3).isEmpty());

    // Read anew with the cue still there: the reloaded cue takes the result.
    ASSERT_NO_FATAL_FAILURE(open(1, 2));
    opened = provider()->findCue(1, 2);
    session()->getMediaLibraryApi()->requestMediaLibrary();
    ASSERT_TRUE(waitFor([&] { return opened.isNull() && provider()->findCue(1, 2); }))
        << "the cue groups were not read anew";
    choose(actionBox(), 1);
    listing()->selectMediaItem(SlotIdentifier{2, 1});
    ASSERT_TRUE(waitFor([&] { return accepts(); }));
    QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
    QJsonObject served;
    ASSERT_TRUE(waitFor([&] {
        served = serverCue(1, 2);
        return served.value(QStringLiteral("action")).toString() == "play";
    })) << text(served);
    EXPECT_EQ(served.value(QStringLiteral("mediaUrl")).toString(), "core://collections/2/slots/1");
    EXPECT_EQ(served.value(QStringLiteral("label")).toString(), "Close");
}

} // namespace
} // namespace tessarine::test
