// The cue group mirror, the cue group requests and the cue triggers against the loopback
// server: the mirror follows the server's library through edits made on the server; each
// request sends its cue group patch, which comes back to the mirror; a cue that the server
// triggers (by its event, also after a test trigger on the first player) fires the cue's and
// its group's signals; the cues show their times in the show's timecode format.
#include "commands/library_command_fixture.h"

#include "common/commands/abstractdiffapicommand.h"
#include "common/media/cuegroupprovider.h"
#include "common/media/cuegrouprequester.h"
#include "common/media/guitimecodecue.h"
#include "common/media/guitimecodecuegroup.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/timecodeeventclient.h"
#include "common/models/objecttreemodel.h"
#include "common/session/eventclient.h"
#include "common/session/guishowconfiguration.h"
#include "common/session/guitimecodesource.h"
#include "common/session/sceneobjectprovider.h"
#include "util/smptetimecode.h"

#include "support/record_text.h"

#include "glimvane/media/media_library_events.h"
#include "glimvane/timecode/timecode_enums.h"

#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// Group 1 plays slot 1/1 at 10 s and stops at 20 s; group 3 is switched off and has a cue
// without a time that plays playlist 1.
std::string cueLibraryText() {
    // Only the "cuegroups" section is replaced; the collections and playlists of the start library
    // stay, so the media URLs of cues 1/1 and 3/4 have something to resolve to.
    nlohmann::json library = nlohmann::json::parse(startLibraryText());
    library["cuegroups"] = nlohmann::json::parse(R"({
        "1": {"name": "Show", "active": true, "cues": {
            "1": {"timecode": 10.0, "label": "Go", "action": "play",
                  "mediaUrl": "core://collections/1/slots/1"},
            "2": {"timecode": 20.0, "label": "Halt", "action": "stop"}}},
        "3": {"name": "Spare", "active": false, "cues": {
            "4": {"label": "Later", "action": "play", "mediaUrl": "core://playlists/1"}}}})");
    return library.dump();
}

// Runs a cue group provider and requester of its own on the session's media library. The tests
// compare three views of the same data: the server's library, the provider's mirror of it and the
// signals collected in signalLines. The session may own a provider too, which hears the same
// library changes.
class CueGroupsTest : public LibraryCommandTest {
protected:
    void SetUp() override {
        LibraryCommandTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the session is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Built before the provider, which is handed a plain pointer to it.
        sceneObjects = std::make_unique<SceneObjectProvider>(
            session->getScene(), session->objectTreeModel(), nullptr, nullptr);
        provider =
            std::make_unique<CueGroupProvider>(api, Ref<MediaLibrary>(session->getMediaLibrary()),
                                               session->mediaLibraryProxy(), sceneObjects.get());
        requester = std::make_unique<CueGroupRequester>(session->getMediaLibrary());
        // Connected before the library is loaded, so signalLines also holds what the loading
        // emits. Tests that compare signals clear the list first.
        record(provider.get());
        ASSERT_NO_FATAL_FAILURE(startFrom(cueLibraryText()));
        // The library reaches the mirror through the event loop, so the wait ends only when both
        // texts agree. After it a test can look up groups and cues straight away.
        ASSERT_TRUE(waitFor([&] { return mirror() == digest(serverLibrary(), "cuegroups"); }))
            << mirror();
    }
    // The provider goes before the scene objects it was given as a plain pointer, and both go
    // before the base class takes down its part. The resets also work when SetUp stopped early,
    // since resetting an empty pointer does nothing.
    void TearDown() override {
        provider.reset();
        sceneObjects.reset();
        LibraryCommandTest::TearDown();
    }

    // The provider's signals in order, as "signal group[/cue]".
    void record(CueGroupProvider* from) {
        // Makes one slot per signal name. The name is kept as a bare pointer, which is enough
        // because the callers pass string literals. The group's index is read while the signal is
        // being emitted, so a removed group must still exist at that moment.
        const auto groupLine = [this](const char* name) {
            return [this, name](GuiTimecodeCueGroup* group) {
                signalLines << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(group->index());
            };
        };
        // The cue's group is asked for its index as well, so a removed cue must still know its
        // group when cueRemoved is emitted; otherwise a line such as "cueRemoved 3/4" could not be
        // written.
        const auto cueLine = [this](const char* name) {
            return [this, name](GuiTimecodeCue* cue) {
                signalLines << QStringLiteral("%1 %2/%3")
                                   .arg(QLatin1String(name))
                                   .arg(cue->group()->index())
                                   .arg(cue->index());
            };
        };
        // These are direct calls on the test's thread, so the order of the lines is the order of
        // emission, which the tests compare exactly.
        QObject::connect(from, &AbstractCueGroupProvider::cueGroupsReset,
                         [this] { signalLines << "cueGroupsReset"; });
        QObject::connect(from, &AbstractCueGroupProvider::cueGroupAdded,
                         groupLine("cueGroupAdded"));
        QObject::connect(from, &AbstractCueGroupProvider::cueGroupRemoved,
                         groupLine("cueGroupRemoved"));
        QObject::connect(from, &AbstractCueGroupProvider::cueGroupChanged,
                         groupLine("cueGroupChanged"));
        QObject::connect(from, &AbstractCueGroupProvider::cueAdded, cueLine("cueAdded"));
        QObject::connect(from, &AbstractCueGroupProvider::cueRemoved, cueLine("cueRemoved"));
        QObject::connect(from, &AbstractCueGroupProvider::cueChanged, cueLine("cueChanged"));
    }
    // The mirror in the form of the library digest of the cue groups.
    std::string mirror() const {
        // For the library of cueLibraryText the text is "1:Show:on[1=Go 2=Halt]
        // 3:Spare:off[4=Later]". Groups and cues appear in the order the provider lists them, a
        // group without cues ends in "[]", and a mirror without groups gives an empty text. Times,
        // actions and media are not part of it, so tests check those on the cue itself.
        std::string text;
        for (const GuiTimecodeCueGroup* group : provider->cueGroups()) {
            text += (text.empty() ? "" : " ") + std::to_string(group->index()) + ":" +
                    group->name().toStdString() + (group->isActive() ? ":on[" : ":off[");
            bool first = true;
            for (const GuiTimecodeCue* cue : group->cues()) {
                text += (first ? "" : " ") + std::to_string(cue->index()) + "=" +
                        cue->label().toStdString();
                first = false;
            }
            text += "]";
        }
        return text;
    }
    // Sends the edit straight to the server by HTTP, past the session's command stack, so the
    // mirror can learn of it only from the server. The assertion leaves just this function;
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void patchServer(const std::string& patch) {
        const HttpAnswer answer =
            rawRequest(server->httpPort(), "PATCH", "/api/core/v1/medialibrary", patch);
        ASSERT_TRUE(answer.status == 200 || answer.status == 204)
            << answer.status << " " << answer.body;
    }
    // The bodies of the library patches the server received.
    std::vector<std::string> libraryPatches() const {
        // Edits made with patchServer are requests of the same kind, so tests take the count
        // before a step and compare with it afterwards rather than expecting an absolute number.
        return testing::recordedAfter(recordFile(), "http PATCH /api/core/v1/medialibrary ");
    }
    // The event client hears the server once a change made on the server reaches it.
    void listen(EventClient& client) {
        int heard = 0;
        QObject::connect(&client, &EventClient::eventReceived,
                         [&heard](std::shared_ptr<Event>) { ++heard; });
        // A change made before the client's connection stands would go unheard, so the change is
        // repeated until one arrives. Each round writes a different name, "probe 0", "probe 1" and
        // so on, so that it is a real change. With 120 rounds of up to 500 ms the waiting is
        // bounded at about a minute. Slot 3 is not the medium of a cue in cueLibraryText.
        for (int i = 0; i < 120; ++i) {
            ASSERT_NO_FATAL_FAILURE(patchServer(
                R"([{"op": "replace", "path": "/collections/1/slots/3/name", "value": "probe )" +
                std::to_string(i) + "\"}]"));
            if (waitFor([&] { return heard > 0; }, std::chrono::milliseconds(500)))
                return;
        }
        FAIL() << "no event reached the client";
    }

    // Declared ahead of the provider, so that the default order of destruction also releases the
    // provider first.
    std::unique_ptr<SceneObjectProvider> sceneObjects;
    std::unique_ptr<CueGroupProvider> provider;
    std::unique_ptr<CueGroupRequester> requester;
    // One line per provider signal since the last clear, written by the slots made in record.
    QStringList signalLines;
};

TEST_F(CueGroupsTest, MirrorHoldsTheLibrarysGroupsWithResolvedMedia) {
    EXPECT_EQ(mirror(), "1:Show:on[1=Go 2=Halt] 3:Spare:off[4=Later]");
    // The pointers to this cue and to cue 3/4 are kept through the edits below, so the new media
    // labels must show up on the same objects.
    GuiTimecodeCue* go = provider->findCue(1, 1);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->action(), GuiTimecodeCue::Play);
    EXPECT_EQ(go->mediaUrl(), QUrl(QStringLiteral("core://collections/1/slots/1")));
    EXPECT_EQ(go->mediaLabel(), QStringLiteral("1. One"));
    EXPECT_EQ(go->status(), GuiTimecodeCue::Normal);
    EXPECT_EQ(go->getTimecodeSeconds(), 10.0);
    GuiTimecodeCue* later = provider->findCue(3, 4);
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->isTimecodeSet());
    // The playlist resolves, as the label below shows, yet the cue is invalid: the medium alone
    // does not make the status normal for a play cue that has no time.
    EXPECT_EQ(later->status(), GuiTimecodeCue::InvalidStatus);
    EXPECT_EQ(later->mediaLabel(), QStringLiteral("1. One"));
    // Three ways to miss: no such group, a cue in a group that does not exist, and a missing cue
    // in a group that does. Each must give null and not create an entry.
    EXPECT_EQ(provider->findCueGroup(2), nullptr);
    EXPECT_EQ(provider->findCue(2, 1), nullptr);
    EXPECT_EQ(provider->findCue(1, 3), nullptr);

    // A playlist renamed on the server is resolved again; a removed one leaves no media.
    ASSERT_NO_FATAL_FAILURE(
        patchServer(R"([{"op": "replace", "path": "/playlists/1/name", "value": "Uno"}])"));
    ASSERT_TRUE(waitFor([&] { return later->mediaLabel() == QStringLiteral("1. Uno"); }))
        << later->mediaLabel().toStdString();
    ASSERT_NO_FATAL_FAILURE(patchServer(R"([{"op": "remove", "path": "/playlists/1"}])"));
    ASSERT_TRUE(waitFor([&] { return later->mediaLabel() == QStringLiteral("No media"); }))
        << later->mediaLabel().toStdString();
    // So does a renamed slot.
    ASSERT_NO_FATAL_FAILURE(patchServer(
        R"([{"op": "replace", "path": "/collections/1/slots/1/name", "value": "Opening"}])"));
    ASSERT_TRUE(waitFor([&] { return go->mediaLabel() == QStringLiteral("1. Opening"); }))
        << go->mediaLabel().toStdString();
}

TEST_F(CueGroupsTest, MirrorFollowsServerEditsWithItsSignals) {
    // The cases build on each other: each patch applies to the library the case before it left, so
    // their order matters and "after" always describes the whole mirror. Adding or removing a cue
    // is followed by a change of its group, while relabelling a cue announces the cue alone. Two
    // edits of one group in a single patch give one cueGroupChanged.
    const struct {
        const char* name;
        std::string patch;
        std::string after;
        QStringList signalNames;
    } cases[] = {
        {"a group added",
         R"([{"op": "add", "path": "/cuegroups/2", "value": {"name": "Encore", "active": true,
           "cues": {"1": {"label": "Hit", "timecode": 5.0, "action": "stop"}}}}])",
         "1:Show:on[1=Go 2=Halt] 2:Encore:on[1=Hit] 3:Spare:off[4=Later]",
         {"cueGroupAdded 2"}},
        {"a group renamed and switched off",
         R"([{"op": "replace", "path": "/cuegroups/1/name", "value": "Late show"},
           {"op": "replace", "path": "/cuegroups/1/active", "value": false}])",
         "1:Late show:off[1=Go 2=Halt] 2:Encore:on[1=Hit] 3:Spare:off[4=Later]",
         {"cueGroupChanged 1"}},
        {"a cue added",
         R"([{"op": "add", "path": "/cuegroups/3/cues/5", "value": {"label": "Next", "action": "stop"}}])",
         "1:Late show:off[1=Go 2=Halt] 2:Encore:on[1=Hit] 3:Spare:off[4=Later 5=Next]",
         {"cueAdded 3/5", "cueGroupChanged 3"}},
        {"a cue relabelled",
         R"([{"op": "replace", "path": "/cuegroups/1/cues/2/label", "value": "Stop all"}])",
         "1:Late show:off[1=Go 2=Stop all] 2:Encore:on[1=Hit] 3:Spare:off[4=Later 5=Next]",
         {"cueChanged 1/2"}},
        {"a cue removed",
         R"([{"op": "remove", "path": "/cuegroups/3/cues/4"}])",
         "1:Late show:off[1=Go 2=Stop all] 2:Encore:on[1=Hit] 3:Spare:off[5=Next]",
         {"cueRemoved 3/4", "cueGroupChanged 3"}},
        {"a group removed",
         R"([{"op": "remove", "path": "/cuegroups/2"}])",
         "1:Late show:off[1=Go 2=Stop all] 3:Spare:off[5=Next]",
         {"cueGroupRemoved 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signalLines.clear();
        ASSERT_NO_FATAL_FAILURE(patchServer(c.patch));
        ASSERT_TRUE(waitFor([&] { return mirror() == c.after; })) << mirror();
        // Checked against the server as well, so that a wrong expectation cannot pass just because
        // the mirror shares it.
        EXPECT_EQ(digest(serverLibrary(), "cuegroups"), c.after);
        EXPECT_EQ(signalLines, c.signalNames);
    }
    // The cues keep their objects through a group change, and a changed cue is the same object.
    GuiTimecodeCue* halt = provider->findCue(1, 2);
    ASSERT_NO_FATAL_FAILURE(patchServer(
        R"([{"op": "replace", "path": "/cuegroups/1/cues/2/timecode", "value": 30.5}])"));
    ASSERT_TRUE(waitFor([&] { return halt->getTimecodeSeconds() == 30.5; }));
    EXPECT_EQ(provider->findCue(1, 2), halt);
}

// A group or cue that arrives under a number the mirror still holds takes its place: the old
// object is announced removed and deleted once the event loop runs.
TEST_F(CueGroupsTest, ReplacedGroupsAndCuesAreAnnouncedAndDeleted) {
    // A QPointer becomes null when its object is deleted, which lets the test tell an object that
    // is merely replaced from one that is gone.
    QPointer<GuiTimecodeCueGroup> oldGroup = provider->findCueGroup(1);
    QPointer<GuiTimecodeCue> oldCue = provider->findCue(3, 4);
    // The batch names only numbers and kinds; the library itself is untouched. The provider
    // therefore builds the new objects from unchanged data, and the mirror's text stays the same
    // while the objects differ.
    LibraryModifications again;
    again.cueGroupModifications = {{1, ModificationType::Added}};
    again.cueModifications = {{3, 4, ModificationType::Added}};
    signalLines.clear();
    // Emitted by hand, so the provider has handled the batch when the statement returns and no
    // wait is needed. The cues of the replaced group 1 get no signals of their own, and replacing
    // cue 3/4 reports its group as changed once.
    Q_EMIT api->libraryModified(again);
    EXPECT_EQ(signalLines, QStringList({"cueGroupRemoved 1", "cueGroupAdded 1", "cueRemoved 3/4",
                                        "cueAdded 3/4", "cueGroupChanged 3"}));
    // Comparing addresses is meaningful only because the old objects still exist here; after
    // deletion a new object could get the same address.
    EXPECT_NE(provider->findCueGroup(1), oldGroup.data());
    EXPECT_NE(provider->findCue(3, 4), oldCue.data());
    EXPECT_EQ(mirror(), "1:Show:on[1=Go 2=Halt] 3:Spare:off[4=Later]");
    EXPECT_TRUE(oldGroup && oldCue);
    // Deferred deletions are delivered only when asked for by type or when control returns to the
    // event loop, so this makes the deletion happen at a known point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(oldGroup);
    EXPECT_FALSE(oldCue);
    // The group's only child object is the new cue; the replaced one must not linger as a child.
    EXPECT_EQ(provider->findCueGroup(3)->children().size(), 1);

    // A group and a cue removed and added again in one batch: the client reports the removal
    // first, then the addition, and the mirror holds them again.
    LibraryModifications replacedOnServer;
    replacedOnServer.cueGroupModifications = {{1, ModificationType::Removed},
                                              {1, ModificationType::Added}};
    replacedOnServer.cueModifications = {{3, 4, ModificationType::Removed},
                                         {3, 4, ModificationType::Added}};
    // Unlike the batch before, the removal and the addition are separate entries here, and each
    // reports group 3 as changed, so cueGroupChanged 3 appears twice.
    signalLines.clear();
    Q_EMIT api->libraryModified(replacedOnServer);
    EXPECT_EQ(signalLines, QStringList({"cueGroupRemoved 1", "cueGroupAdded 1", "cueRemoved 3/4",
                                        "cueGroupChanged 3", "cueAdded 3/4", "cueGroupChanged 3"}));
    EXPECT_EQ(mirror(), "1:Show:on[1=Go 2=Halt] 3:Spare:off[4=Later]");
}

// A kind of change the provider does not know is logged and skipped; the rest of the batch
// still counts.
TEST_F(CueGroupsTest, UnknownModificationKindIsLoggedAndSkipped) {
    // In both lists the unknown kind stands before a known one. If the provider stopped at the
    // unknown entry, the signals for group 3 and cue 1/2 would be missing.
    LibraryModifications batch;
    batch.cueGroupModifications = {{1, static_cast<ModificationType>(7)},
                                   {3, ModificationType::Changed}};
    batch.cueModifications = {{1, 1, static_cast<ModificationType>(-1)},
                              {1, 2, ModificationType::Changed}};
    signalLines.clear();
    warnings.lines.clear();
    Q_EMIT api->libraryModified(batch);
    EXPECT_EQ(signalLines, QStringList({"cueGroupChanged 3", "cueChanged 1/2"}));
    // The session's own provider hears the same batch and says the same.
    const qsizetype providers = session->timecodeCueGroupProvider() ? 2 : 1;
    // Each provider warns twice per batch, once for the group entry and once for the cue entry:
    // four lines if the session has a provider too, otherwise two.
    EXPECT_EQ(warnings.lines.filter(QStringLiteral("Unhandled modification type!")).size(),
              2 * providers)
        << warnings.lines.join("\n").toStdString();
    EXPECT_EQ(mirror(), "1:Show:on[1=Go 2=Halt] 3:Spare:off[4=Later]");
}

TEST_F(CueGroupsTest, RequestsSendTheirCueGroupPatchesAndComeBack) {
    // Every case begins from this state. A new group gets number 4, one above the highest,
    // although 2 is free; likewise a copy of cue 1/1 becomes cue 3.
    const std::string start = "1:Show:on[1=Go 2=Halt] 3:Spare:off[4=Later]";
    const struct {
        const char* name;
        std::function<bool(CueGroupRequester&)> request;
        // The cue group numbers the patch touches.
        std::set<std::string> paths;
        std::string after;
    } cases[] = {
        {"add a group",
         [](CueGroupRequester& r) { return r.requestAddCueGroup(QStringLiteral("Encore")); },
         {"/cuegroups/4"},
         start + " 4:Encore:on[]"},
        {"duplicate a group",
         [](CueGroupRequester& r) { return r.requestDuplicateCueGroup(3); },
         {"/cuegroups/4"},
         start + " 4:Spare:off[4=Later]"},
        {"add a cue",
         [](CueGroupRequester& r) { return r.requestAddCue(3, QStringLiteral("Fin")); },
         {"/cuegroups/3"},
         "1:Show:on[1=Go 2=Halt] 3:Spare:off[4=Later 5=Fin]"},
        {"duplicate a cue",
         [](CueGroupRequester& r) { return r.requestDuplicateCue(1, 1); },
         {"/cuegroups/1"},
         "1:Show:on[1=Go 2=Halt 3=Go] 3:Spare:off[4=Later]"},
        {"remove a cue",
         [](CueGroupRequester& r) { return r.requestRemoveCue(1, 1); },
         {"/cuegroups/1"},
         "1:Show:on[2=Halt] 3:Spare:off[4=Later]"},
        {"remove a group",
         [](CueGroupRequester& r) { return r.requestRemoveCueGroup(1); },
         {"/cuegroups/1"},
         "3:Spare:off[4=Later]"},
        {"remove every group",
         [](CueGroupRequester& r) { return r.requestRemoveAllCueGroups(); },
         {"/cuegroups/1", "/cuegroups/3"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The library is loaded anew for each case, so the cases do not depend on each other's
        // order.
        ASSERT_NO_FATAL_FAILURE(startFrom(cueLibraryText()));
        ASSERT_TRUE(waitFor([&] { return mirror() == start; })) << mirror();
        const nlohmann::json before = serverLibrary();
        const size_t patchesBefore = libraryPatches().size();
        signalLines.clear();
        // A true result says only that the request was accepted. The mirror changes later, when
        // the server's answer to the patch comes back, hence the wait that follows.
        ASSERT_TRUE(c.request(*requester));
        ASSERT_TRUE(waitFor([&] { return mirror() == c.after; }))
            << mirror() << "\n"
            << signalLines.join(", ").toStdString();
        EXPECT_EQ(digest(serverLibrary(), "cuegroups"), c.after);
        // The one patch sent is the command's, touches those groups alone and turns the
        // library before into the library after.
        const std::vector<std::string> patches = libraryPatches();
        ASSERT_EQ(patches.size(), patchesBefore + 1);
        // The request's command is the newest on the stack. The cast gives access to its redo
        // patch, which must equal what the server received; both are parsed, so spacing and the
        // order of keys do not matter.
        const auto* command =
            dynamic_cast<const AbstractDiffApiCommand*>(stack->command(stack->count() - 1));
        ASSERT_TRUE(command);
        const nlohmann::json sent = nlohmann::json::parse(patches.back());
        EXPECT_EQ(sent, nlohmann::json::parse(command->redoPatch().toString()));
        std::set<std::string> touched;
        for (const nlohmann::json& op : sent) {
            const std::string path = op.at("path").get<std::string>();
            // Cuts each path behind the group number. The search for a slash starts at position
            // 11, after "/cuegroups/", so "/cuegroups/3/cues/5" becomes "/cuegroups/3". A path
            // such as "/cuegroups/4" has no further slash and is kept whole. Several operations on
            // one group collapse to one entry in the set.
            touched.insert(path.substr(0, path.find('/', std::string("/cuegroups/").size())));
        }
        EXPECT_EQ(touched, c.paths) << patches.back();
        // Applying the recorded patch to the earlier library by itself must give the server's
        // present one, which shows that nothing else changed it in between.
        EXPECT_EQ(before.patch(sent), serverLibrary());
        // And undone, the library is as it was.
        stack->undo();
        ASSERT_TRUE(waitFor([&] { return mirror() == start; })) << mirror();
        EXPECT_EQ(serverLibrary(), before);
        // The history is emptied before the next case loads the library again, so that no command
        // made for this state is left on the stack.
        stack->clear();
    }
}

TEST_F(CueGroupsTest, NewNumbersFollowTheHighest) {
    nlohmann::json library = nlohmann::json::parse(cueLibraryText());
    // Leaves gaps on purpose: cues 2 and 7 in group 9. The copy of cue 2 must become 8, not 3, and
    // the next group 10, not 2.
    library["cuegroups"]["9"] = {{"name", "Nine"},
                                 {"active", true},
                                 {"cues", {{"2", {{"label", "a"}}}, {"7", {{"label", "b"}}}}}};
    ASSERT_NO_FATAL_FAILURE(startFrom(library.dump()));
    ASSERT_TRUE(requester->requestDuplicateCue(9, 2));
    ASSERT_TRUE(waitFor([&] { return provider->findCue(9, 8); })) << mirror();
    EXPECT_EQ(provider->findCue(9, 8)->label(), QStringLiteral("a"));
    ASSERT_TRUE(requester->requestAddCueGroup(QStringLiteral("Ten")));
    ASSERT_TRUE(waitFor([&] { return provider->findCueGroup(10); })) << mirror();
    // With nothing to count from, numbering starts at 1, for the group and then for the first cue
    // of the empty group.
    ASSERT_NO_FATAL_FAILURE(startFrom(R"({"collections": {}, "playlists": {}, "cuegroups": {}})"));
    ASSERT_TRUE(waitFor([&] { return provider->cueGroups().isEmpty(); })) << mirror();
    ASSERT_TRUE(requester->requestAddCueGroup(QStringLiteral("First")));
    ASSERT_TRUE(waitFor([&] { return provider->findCueGroup(1); })) << mirror();
    ASSERT_TRUE(requester->requestAddCue(1, QStringLiteral("One")));
    ASSERT_TRUE(waitFor([&] { return provider->findCue(1, 1); })) << mirror();
}

TEST_F(CueGroupsTest, RefusedRequestsSendNothingAndSayWhy) {
    // The group number beyond 32 bits is 4294967297, which is 2^32 + 1. Cut to 32 bits it would be
    // 1, a group that exists, so the request must be refused on the full number and the warning
    // must show it.
    const struct {
        const char* name;
        std::function<bool(CueGroupRequester&)> request;
        QString warning;
    } cases[] = {
        {"a cue for a missing group", [](CueGroupRequester& r) { return r.requestAddCue(7, "x"); },
         "Unable to find cue group 7"},
        {"a group number beyond 32 bits",
         [](CueGroupRequester& r) { return r.requestAddCue((qint64(1) << 32) + 1, "x"); },
         "Unable to find cue group 4294967297"},
        {"removing a missing cue", [](CueGroupRequester& r) { return r.requestRemoveCue(1, 9); },
         "Removing cue ( index 9 ) from group 1 failed"},
        {"duplicating a missing cue",
         [](CueGroupRequester& r) { return r.requestDuplicateCue(1, 9); },
         "Unable to find cue 9 in group 1"},
        {"duplicating a missing group",
         [](CueGroupRequester& r) { return r.requestDuplicateCueGroup(2); },
         "Unable to find cue group 2"},
        {"modifying a missing group",
         [](CueGroupRequester& r) { return r.requestModifyCueGroup(2, CueGroup()); },
         "Unable to find cue group 2"},
    };
    const size_t patchesBefore = libraryPatches().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.lines.clear();
        EXPECT_FALSE(c.request(*requester));
        // The list is searched for a whole line equal to the warning, so its wording counts to the
        // letter, while other lines may stand beside it.
        EXPECT_TRUE(warnings.lines.contains(c.warning)) << warnings.lines.join("\n").toStdString();
    }
    // A refusal must leave no trace in either place: no patch at the server and no step to undo.
    EXPECT_EQ(libraryPatches().size(), patchesBefore);
    EXPECT_EQ(stack->count(), 0);
}

// A cue that the server reports triggered fires the cue's signal and then its group's.
TEST_F(CueGroupsTest, ServerTriggeredCueFiresCueAndGroupSignals) {
    registerMetadataEvents();
    registerMedialibraryEvents();
    registerCueLibraryEvents();
    // The network manager belongs to the provider, which lives until TearDown, so it outlasts the
    // client, a local of this test.
    EventClient client(QStringLiteral("127.0.0.1"), new QNetworkAccessManager(provider.get()));
    TimecodeEventClient cues(&client);
    QSignalSpy clientChanged(provider.get(), &AbstractCueGroupProvider::eventClientChanged);
    provider->setEventClient(&cues);
    // Setting the same client again must change nothing, so the signal count stays at one.
    provider->setEventClient(&cues);
    EXPECT_EQ(clientChanged.count(), 1);
    EXPECT_EQ(provider->property("eventClient").value<TimecodeEventClient*>(), &cues);
    // An event sent before the connection stands would be lost, so the test first makes sure that
    // the client hears the server.
    ASSERT_NO_FATAL_FAILURE(listen(client));

    GuiTimecodeCue* halt = provider->findCue(1, 2);
    QStringList order;
    QObject::connect(halt, &GuiTimecodeCue::triggered, [&] { order << "cue"; });
    // The group's signal carries the index of the cue, not of the group: triggering cue 1/2 gives
    // "group 2".
    QObject::connect(provider->findCueGroup(1), &GuiTimecodeCueGroup::cueTriggered,
                     [&](qsizetype index) { order << QStringLiteral("group %1").arg(index); });
    ASSERT_NO_FATAL_FAILURE(patchServer(
        R"([{"op": "replace", "path": "/cuegroups/1/cues/2/state", "value": "triggered"}])"));
    ASSERT_TRUE(waitFor([&] { return order.size() == 2; })) << order.join(", ").toStdString();
    EXPECT_EQ(order, QStringList({"cue", "group 2"}));
    // The cue's state is waited for separately from the signals, as the two need not arrive
    // together.
    ASSERT_TRUE(waitFor([&] { return halt->triggeredState() == GuiTimecodeCue::Triggered; }));

    // The test trigger: one invoke on the first player, which the server performs and reports.
    order.clear();
    // Heard from before the request: waiting for the server's record runs the event loop, where
    // the trigger's event can already arrive.
    GuiTimecodeCue* go = provider->findCue(1, 1);
    QObject::connect(go, &GuiTimecodeCue::triggered, [&] { order << "go"; });
    markLines();
    ASSERT_TRUE(requester->requestTriggerCue(1, 1));
    const std::vector<std::string> lines = waitForLines(1);
    ASSERT_EQ(lines.size(), 1u);
    const nlohmann::json invoke = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(invoke, nlohmann::json::parse(
                          R"([{"op": "invoke", "path": "/device/players/0/methods/triggerCue",
                                                 "value": {"cueGroupId": 1, "cueId": 1}}])"))
        << lines[0];
    // Looks for the entry instead of comparing the list, because the slot on group 1 connected
    // above also adds a line for this cue.
    ASSERT_TRUE(waitFor([&] { return order.contains("go"); })) << order.join(", ").toStdString();
    // The trigger is no step of the history.
    EXPECT_EQ(stack->count(), 0);

    // A cue the mirror lacks: the warning alone.
    warnings.lines.clear();
    // The client's signal is emitted by hand, since cue 1/9 exists neither in the library nor in
    // the mirror.
    Q_EMIT cues.cueTriggered(1, 9);
    EXPECT_TRUE(warnings.lines.contains(
        QStringLiteral("Cue group 1 cue 9 triggered, but no instance was found")))
        << warnings.lines.join("\n").toStdString();
    // A client let go of is heard no more.
    order.clear();
    provider->setEventClient(nullptr);
    EXPECT_EQ(clientChanged.count(), 2);
    // Cue 1/2 exists and its slot is still connected, so an empty list can only mean that the
    // provider no longer listens to the client.
    Q_EMIT cues.cueTriggered(1, 2);
    EXPECT_TRUE(order.isEmpty()) << order.join(", ").toStdString();
}

// The cues show their times at the rate of the show's timecode source, or of the configured
// format where the source gives none (the LTC input without a signal).
TEST_F(CueGroupsTest, CueTimesFollowTheShowsTimecodeFormat) {
    const std::shared_ptr<GUIShowConfiguration> show = sceneObjects->showConfiguration();
    ASSERT_TRUE(waitFor([&] { return show->isBound(); }));
    // Set on the server by another client, so that no echo of the session's own writes comes
    // back late.
    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));
    // The assertion inside returns from the lambda alone, so the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE.
    const auto setOnServer = [&](const std::string& property, const std::string& value) {
        ASSERT_TRUE(
            peer.send(R"({"op": "replace", "path": "/device/showConfiguration/properties/)" +
                      property + R"(", "value": ")" + value + "\"}"));
    };
    ASSERT_NO_FATAL_FAILURE(setOnServer("timecodeSource", "analog0"));
    ASSERT_TRUE(waitFor([&] { return show->timecodeSource() == QStringLiteral("analog0"); }));
    GuiTimecodeCue* go = provider->findCue(1, 1);
    GuiTimecodeCue* later = provider->findCue(3, 4);
    // The rate turns seconds into a frame number; the nominal whole rate is what the timecode
    // counts frames by. They differ for 29.97, which counts by 30 and drops frame numbers to keep
    // up with the clock.
    const struct {
        const char* format;
        double rate;
        bool dropFrame;
        uint16_t nominal;
    } formats[] = {
        {"25", 25.0, false, 25},
        {"30", 30.0, false, 30},
        {"29.97 DF", 29.97, true, 30},
        {"24", 24.0, false, 24},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.format);
        ASSERT_NO_FATAL_FAILURE(setOnServer("timecodeFormat", f.format));
        // Both values are awaited, because 25 to 30 changes only the rate while 30 to 29.97 also
        // changes the drop-frame flag.
        ASSERT_TRUE(waitFor([&] {
            return provider->frameRate() == f.rate && provider->dropFrame() == f.dropFrame;
        }));
        // A plain time, one just short of a full hour and one just past the nineteenth hour, where
        // a slip in rounding or in the carry between fields would show.
        for (const double seconds : {10.0, 3599.9, 19 * 3600.0 + 0.04}) {
            ASSERT_NO_FATAL_FAILURE(patchServer(
                R"([{"op": "replace", "path": "/cuegroups/1/cues/1/timecode", "value": )" +
                std::to_string(seconds) + "}]"));
            // The time travels as text with six decimals, and the last value comes from a sum, so
            // the numbers may differ in their last bits and are compared with a tolerance.
            ASSERT_TRUE(
                waitFor([&] { return std::abs(go->getTimecodeSeconds() - seconds) < 1e-9; }));
            // Rounds to the nearest frame. At 24 frames, 3599.9 s is 86397.6 frames and becomes
            // 86398, shown as 00:59:59:22; cutting off the fraction would show frame 21.
            const int frame = static_cast<int>(std::llround(seconds * f.rate));
            EXPECT_EQ(
                go->timecodeString().toStdString(),
                SmpteTimecode(f.dropFrame ? DropFrame : NonDropFrame, frame, f.nominal).toString());
        }
        EXPECT_FALSE(later->isTimecodeSet());
        // A cue without a time still follows the format: the mark before the frames is a semicolon
        // for drop-frame and a colon otherwise.
        EXPECT_EQ(later->timecodeString(),
                  QString::fromLatin1(f.dropFrame ? "--:--:--;--" : "--:--:--:--"));
    }
    // A source that gives a rate decides: the LTC input at 59.94 drop-frame.
    Variant ltc(Timecode{0, 59.94, true});
    // Written into the session's own scene, not sent through the peer as the settings above were.
    ASSERT_TRUE(session->getScene()->replaceProperty(
        "/device/timecodes/sources/analog0/properties/timecode", ltc));
    ASSERT_TRUE(waitFor([&] { return provider->frameRate() == 59.94 && provider->dropFrame(); }));
    // The cue still holds the last time of the loop, 68400.04 s. Times 59.94 that is about
    // 4099898.4, so frame 4099898, counted by a nominal 60.
    EXPECT_EQ(go->timecodeString().toStdString(),
              SmpteTimecode(DropFrame,
                            static_cast<int>(std::llround(go->getTimecodeSeconds() * 59.94)), 60)
                  .toString());
}

} // namespace
} // namespace tessarine::test
