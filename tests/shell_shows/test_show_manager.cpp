// The show manager against the loopback server: clear, revert and save as method calls on the
// show configuration, save-as with the auto-start list, and import and export of show files over
// HTTP with the exact request the server receives, the forced import offered only after the
// server's refusal, and every failure told to the operator.
#include "show_manager_fixture.h"

#include "common/shell/importshowdialog.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/stringedit.h"
#include "common/widgets/textinputdialog.h"
#include "common/widgets/zvdialog.h"
#include "common/widgets/zvcheckbox.h"
#include "common/widgets/zvlabel.h"

#include <nlohmann/json.hpp>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

#include <functional>

namespace tessarine::test {
namespace {

// The tests call the manager directly or work its dialogs with clicks and keys, then compare what
// the server recorded with strings built from the constants and helpers here. Method calls are
// read as lines since the last markLines(), HTTP requests through showLines() once
// waitForReplies() has seen enough answers. Replies and the messages in told() add up over a whole
// test, so later checks count on from earlier ones. To get a request without an answer, a test
// sets a short transfer timeout, pauses the server and resumes it after the failure.
const char* const kShowTarget = "/api/core/v1/show/current";
// The order counts, because whole request lines are compared: it is the order of the section list
// that the force test hands to importShow.
const char* const kAllSections = "include=output,audio,playback,medialibrary,timecode,discovery";
// The end of a recorded POST, after the body. The GET of an export has neither body nor type and
// ends with the blank after its target.
const char* const kFormType = "\ntype application/x-www-form-urlencoded";

// Builds the exact text, since lines are compared as strings. For "saveShow" and "default" the
// path ends in "/methods/saveShow" and the value is {"showName":"default"}. The name goes in
// unescaped, so it must not hold quotes or backslashes.
std::string showInvoke(const std::string& method, const std::string& name) {
    return R"([{"op":"invoke","path":"/device/showConfiguration/methods/)" + method +
           R"(","value":{"showName":")" + name + R"("}}])";
}

// The show with its descriptor claiming a newer format than the server's.
QByteArray newerFormat(const QByteArray& show) {
    // With exceptions off, text that is not JSON gives a discarded value, which is no object. The
    // caller then gets an empty array and stops at its own check.
    nlohmann::json document = nlohmann::json::parse(show.toStdString(), nullptr, false);
    if (!document.is_object())
        return {};
    // Nothing but the version changes, so the refusal that the tests wait for can be put down to
    // it.
    document["show"]["showVersion"] = 99;
    return QByteArray::fromStdString(document.dump(2));
}

TEST_F(ShowManagerTest, ClearRevertAndSaveInvokeTheirMethodsOnTheServer) {
    struct Case {
        const char* name;
        std::function<void()> start;
        // Null where the call sends at once, without asking the operator first.
        const char* dialog;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"clear", [&] { manager->handleClearShow(); }, "clearShowDialog",
         showInvoke("clearShow", "default")},
        {"revert", [&] { manager->handleRevertShow(); }, "revertShowDialog",
         showInvoke("revertShow", "default")},
        {"save", [&] { manager->saveShow(); }, nullptr, showInvoke("saveShow", "default")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Marked before the start, so that the one line expected below belongs to this case.
        markLines();
        c.start();
        if (c.dialog) {
            auto* dialog = topLevelDialog<ConfirmationDialog>(QString::fromLatin1(c.dialog));
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(dialog->isVisible());
            QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
            EXPECT_FALSE(dialog->isVisible());
        }
        EXPECT_EQ(waitForLines(1), std::vector<std::string>{c.line});
    }

    // Cancelled: nothing goes out.
    markLines();
    manager->handleClearShow();
    auto* clear = topLevelDialog<ConfirmationDialog>(QStringLiteral("clearShowDialog"));
    QTest::mouseClick(clear->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(clear->isVisible());
    // The save serves as an end marker. Had the cancelled clear gone out, its line would come
    // first and the comparison would fail, so no fixed waiting time is needed to show that nothing
    // was sent.
    manager->saveShow();
    EXPECT_EQ(waitForLines(1), std::vector<std::string>{showInvoke("saveShow", "default")});
}

TEST_F(ShowManagerTest, SaveAsAddsTheNameToTheAutoStartListAndCloses) {
    const char* const list = "/device/showConfiguration/properties/autoStartShowList";
    // Kept for the failure message further down, where it shows what the list held at the start.
    const std::string listBefore = property(list).asString();
    // Found before it is first opened. Closing merely hides it, so the same object serves for the
    // refused names and the accepted one.
    auto* dialog = topLevelDialog<TextInputDialog>(QStringLiteral("saveShowDialog"));
    ASSERT_NE(dialog, nullptr);

    // Refused in the dialog, which stays open; the list and the server see nothing.
    struct Refusal {
        const char* name;
        QString error;
    };
    // A name of blanks counts as none. The comma separates the entries of the auto-start list, so
    // "Morning,Evening" would read back as two shows.
    const Refusal refusals[] = {
        {"", "Please enter a name for the show."},
        {"   ", "Please enter a name for the show."},
        {"Morning,Evening", "A show name cannot contain \",\"."},
        {",", "A show name cannot contain \",\"."},
    };
    markLines();
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        manager->handleSaveAs();
        ASSERT_TRUE(dialog->isVisible());
        StringEdit* input = dialog->getInput(0);
        input->clear();
        QTest::keyClicks(input, QString::fromLatin1(r.name));
        QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        QStringList errors;
        // Hidden labels do not count, and the text has to match in full, so the error must be on
        // view exactly once.
        for (ZvLabel* label : dialog->findChildren<ZvLabel*>())
            if (label->isVisible() && label->text() == r.error)
                errors << label->text();
        EXPECT_EQ(errors.size(), 1) << "the error is shown";
        dialog->close();
    }
    EXPECT_EQ(stack->count(), 0);

    // Accepted: the list takes the name first, then the show is saved under it.
    manager->handleSaveAs();
    dialog->getInput(0)->clear();
    QTest::keyClicks(dialog->getInput(0), "Evening show");
    QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible()) << "closes on success";
    // The mark was set before the refused names were tried, so exactly two lines here also show
    // that none of those names sent anything.
    const std::vector<std::string> lines = waitForLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"("path":"/device/showConfiguration/properties/autoStartShowList")"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1], showInvoke("saveShow", "Evening show"));
    // Polled, as the new value may arrive after the click has returned. The list is split and its
    // entries compared whole, so an entry such as "Evening show 2" would not pass for this one.
    EXPECT_TRUE(waitFor([&] {
        return QString::fromStdString(property(list).asString())
            .split(QLatin1Char(','))
            .contains(QStringLiteral("Evening show"));
    })) << listBefore;
    EXPECT_EQ(differenceFromServer(), "");
}

TEST_F(ShowManagerTest, ImportPostsTheFileWithTheTickedSections) {
    const QByteArray show = serverShow();
    ASSERT_FALSE(show.isEmpty());
    const QString path = writeFile("evening.show", show);
    manager->handleImport();
    auto* dialog = topLevelDialog<ImportShowDialog>(QStringLiteral("importShowDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    QTest::keyClicks(dialog->findChild<StringEdit*>(), path);
    // Discovery is left out.
    for (ZvCheckBox* box : dialog->findChildren<ZvCheckBox*>())
        if (box->toolTip() == "Import network discovery configuration.")
            QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);

    ASSERT_TRUE(waitForReplies(1));
    // One box was clicked and its section is the one missing, so the boxes start out ticked. The
    // body is compared in the escaped form in which the record keeps it.
    EXPECT_EQ(showLines(),
              std::vector<std::string>{std::string("POST ") + kShowTarget +
                                       "?include=output,audio,playback,medialibrary,timecode " +
                                       TrafficRecord::escape(show.toStdString()) + kFormType});
    EXPECT_TRUE(told().isEmpty()) << told().join("; ").toStdString();
    EXPECT_FALSE(
        topLevelDialog<ConfirmationDialog>(QStringLiteral("confirmImportDialog"))->isVisible());
}

TEST_F(ShowManagerTest, ForceIsOfferedAfterTheServersRefusalAndResendsTheSameRequest) {
    const QByteArray show = newerFormat(serverShow());
    ASSERT_FALSE(show.isEmpty());
    auto* force = topLevelDialog<ConfirmationDialog>(QStringLiteral("confirmImportDialog"));
    ASSERT_NE(force, nullptr);
    // As the import dialog hands it over, every section ticked.
    QMetaObject::invokeMethod(
        manager.get(), "importShow", Qt::DirectConnection,
        Q_ARG(QString, writeFile("newer.show", show)),
        Q_ARG(QList<QString>, (QList<QString>{"output", "audio", "playback", "medialibrary",
                                              "timecode", "discovery"})));
    // The direct call returned once the request was on its way. The refusal arrives while this
    // wait runs the event loop, and the offer comes with it.
    ASSERT_TRUE(waitForReplies(1));
    const std::string request = std::string("POST ") + kShowTarget + "?" + kAllSections;
    const std::string body = " " + TrafficRecord::escape(show.toStdString()) + kFormType;
    ASSERT_EQ(showLines().size(), 1u);
    // Compared inside EXPECT_TRUE so that a failure prints 200 characters and not the whole show
    // twice.
    EXPECT_TRUE(showLines()[0] == request + body) << showLines()[0].substr(0, 200);
    ASSERT_TRUE(force->isVisible());
    EXPECT_TRUE(told().isEmpty());

    QTest::mouseClick(force->acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies(2));
    const std::vector<std::string> lines = showLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0] == request + body) << "the first request again";
    // The request with "&force=" is 99 characters long, so the first 200 cover it and the start of
    // the body. A wrong query shows up here as a readable difference, and the full comparison
    // follows.
    EXPECT_EQ(lines[1].substr(0, 200), (request + "&force=" + body).substr(0, 200));
    EXPECT_TRUE(lines[1] == request + "&force=" + body) << "the same body";
    EXPECT_FALSE(force->isVisible());
    EXPECT_TRUE(told().isEmpty()) << told().join("; ").toStdString();
}

// A manager whose dialogs were never made (the window makes them a while after it shows):
// each entry makes its dialog and shows it, and a refusal that comes before the force dialog
// was ever made still offers it, and the offer still sends the forced request.
TEST_F(ShowManagerTest, DialogsNotMadeYetAreMadeWhenWantedTheForceOneAsTheRefusalComes) {
    const QByteArray newer = newerFormat(serverShow());
    ASSERT_FALSE(newer.isEmpty());
    const char* const names[] = {"clearShowDialog",  "revertShowDialog", "saveShowDialog",
                                 "exportShowDialog", "importShowDialog", "confirmImportDialog"};
    const auto fresh = [&] {
        // The new manager is built before the old one is destroyed by the assignment. The zero
        // counts below therefore show both that the old dialogs went with their owner and that a
        // new manager makes none by itself.
        manager = std::make_unique<ShowManager>();
        manager->setServerConfigurationModel(configuration);
        for (const char* name : names)
            EXPECT_EQ(topLevelCount(QString::fromLatin1(name)), 0) << name;
    };

    struct Entry {
        const char* dialog;
        std::function<void()> open;
    };
    const Entry entries[] = {
        {"clearShowDialog",
         [&] {
             manager->handleClearShow();
         }},
        {"revertShowDialog",
         [&] {
             manager->handleRevertShow();
         }},
        {"saveShowDialog",
         [&] {
             manager->handleSaveAs();
         }},
        {"importShowDialog",
         [&] {
             manager->handleImport();
         }},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.dialog);
        // A new manager for each entry, so that no entry can find a dialog made by the one before.
        fresh();
        entry.open();
        auto* dialog = topLevelDialog<ZvDialog>(QString::fromLatin1(entry.dialog));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        // Exactly one: opening makes the dialog once and leaves no second copy behind.
        EXPECT_EQ(topLevelCount(QString::fromLatin1(entry.dialog)), 1);
        dialog->close();
    }

    // A refused name from the save dialog's own signal, on a manager without dialogs.
    fresh();
    // The blank name is refused, and the refusal needs the dialog to be shown in, so one has to
    // exist afterwards.
    manager->saveShowAs({QStringLiteral(" ")});
    EXPECT_EQ(topLevelCount(QStringLiteral("saveShowDialog")), 1);

    fresh();
    QMetaObject::invokeMethod(manager.get(), "importShow", Qt::DirectConnection,
                              Q_ARG(QString, writeFile("newer.show", newer)),
                              Q_ARG(QList<QString>, {"timecode"}));
    EXPECT_EQ(topLevelCount(QStringLiteral("confirmImportDialog")), 0) << "not made to send";
    // The dialog may appear from here on, since the refusal is handled while this wait runs.
    ASSERT_TRUE(waitForReplies(1));
    auto* force = topLevelDialog<ConfirmationDialog>(QStringLiteral("confirmImportDialog"));
    ASSERT_NE(force, nullptr);
    ASSERT_TRUE(force->isVisible());
    QTest::mouseClick(force->acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies(2));
    const std::vector<std::string> lines = showLines();
    ASSERT_EQ(lines.size(), 2u);
    // The blank at the end is the one between target and body, so nothing follows the force
    // parameter in the query.
    EXPECT_NE(lines[1].find("?include=timecode&force= "), std::string::npos)
        << lines[1].substr(0, 120);
    EXPECT_TRUE(told().isEmpty()) << told().join("; ").toStdString();

    // A manager gone before the refusal comes offers nothing.
    fresh();
    QMetaObject::invokeMethod(manager.get(), "importShow", Qt::DirectConnection,
                              Q_ARG(QString, writeFile("newer.show", newer)),
                              Q_ARG(QList<QString>, {"timecode"}));
    // The request is still open at this point. Its answer must not reach the destroyed manager.
    manager.reset();
    // The third reply of this test, after the refused import and the forced one. Waiting for it
    // makes the zero below mean something: the refusal has come and made no dialog.
    ASSERT_TRUE(waitForReplies(3));
    EXPECT_EQ(topLevelCount(QStringLiteral("confirmImportDialog")), 0);
}

TEST_F(ShowManagerTest, OtherImportFailuresAreToldAndNeverOfferForce) {
    auto* force = topLevelDialog<ConfirmationDialog>(QStringLiteral("confirmImportDialog"));
    const QByteArray newer = newerFormat(serverShow());
    ASSERT_FALSE(newer.isEmpty());
    const QList<QString> sections{"timecode"};
    auto import = [&](const QString& path) {
        // The direct connection runs the import inside this call, so a failure found without the
        // network, such as an unreadable file, has already been told when it returns.
        QMetaObject::invokeMethod(manager.get(), "importShow", Qt::DirectConnection,
                                  Q_ARG(QString, path), Q_ARG(QList<QString>, sections));
    };

    // Refused for another reason than the show's format.
    import(writeFile("garbage.show", "not a show"));
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_FALSE(force->isVisible());
    EXPECT_EQ(told(), QStringList{"Show import failed: Not a show file."});

    // A file that cannot be read sends nothing.
    const size_t requests = showLines().size();
    import(QString::fromStdString(folder.file("no/such.show")));
    // Can be checked without waiting, as the file is read before a request is made.
    EXPECT_EQ(showLines().size(), requests);
    EXPECT_EQ(told().size(), 2);
    EXPECT_TRUE(told().last().startsWith("Show import failed: The file "))
        << told().last().toStdString();

    // No answer at all: a network failure, not the server's refusal.
    session->getQNetworkAccessManager()->setTransferTimeout(300);
    // The paused server leaves the request to run into the 300 ms timeout, so the manager gets a
    // network error in place of an HTTP answer.
    pauseServer();
    import(writeFile("newer.show", newer));
    // The second reply, not the third, because the unreadable file made no request. One that ends
    // in a timeout counts as well.
    ASSERT_TRUE(waitForReplies(2));
    resumeServer();
    EXPECT_FALSE(force->isVisible());
    ASSERT_EQ(told().size(), 3);
    EXPECT_TRUE(told().last().startsWith("Show import failed: ")) << told().last().toStdString();
    EXPECT_FALSE(told().last().contains("compatible"));

    // A forced import that fails is told as well.
    session->getQNetworkAccessManager()->setTransferTimeout(0);
    import(writeFile("newer.show", newer));
    ASSERT_TRUE(waitFor([&] { return force->isVisible(); }));
    // The timeout comes back only now: the first request needs the server's real refusal to bring
    // up the offer, and just the forced one is to go unanswered. Zero, set before and after,
    // switches the timeout off.
    session->getQNetworkAccessManager()->setTransferTimeout(300);
    pauseServer();
    QTest::mouseClick(force->acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return told().size() == 4; }));
    // Resumed after the failure was told, so that a late answer cannot turn the forced import into
    // a success.
    resumeServer();
    EXPECT_TRUE(told().last().startsWith("Forced show import failed: "))
        << told().last().toStdString();
    session->getQNetworkAccessManager()->setTransferTimeout(0);
}

TEST_F(ShowManagerTest, ExportWritesTheServersShowToTheChosenFile) {
    const QString path = QString::fromStdString(folder.file("exported.show"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    // The clock is read on both sides of the call, because the minute may turn in between. Asked
    // at 10:59:59, the proposal may end in 10-59 or 11-00, and either passes.
    const QDateTime before = QDateTime::currentDateTime();
    // Must be in place before the export is started, since the path is asked for during that call.
    FileChooserAnswer chooser(path);
    manager->handleExport();
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_TRUE(chooser.seen);
    EXPECT_EQ(chooser.caption, "Export Show");
    // Proposed in the documents folder, named after the minute it was asked in.
    QStringList proposals;
    for (const QDateTime& at : {before, after})
        proposals << documents + "/default_" + at.toString("yyyy-MM-dd_HH-mm") + ".show";
    EXPECT_TRUE(proposals.contains(chooser.proposal)) << chooser.proposal.toStdString();

    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(showLines(), std::vector<std::string>{std::string("GET ") + kShowTarget + " "});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read back as JSON, so the test does not depend on layout. A broken or partial file gives a
    // value that is no object.
    const nlohmann::json show = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    ASSERT_TRUE(show.is_object());
    EXPECT_TRUE(show.contains("show"));
    EXPECT_TRUE(show.contains("medialibrary"));
    EXPECT_TRUE(told().isEmpty());

    // Cancelled: nothing asked of the server.
    FileChooserAnswer cancel{QString()};
    manager->handleExport();
    EXPECT_TRUE(cancel.seen);
    EXPECT_EQ(showLines().size(), 1u);
}

TEST_F(ShowManagerTest, ExportFailuresAreToldAndWriteNothing) {
    // A target that cannot be written.
    manager->exportShow(QString::fromStdString(folder.file("no/such/folder/x.show")));
    // A reply is expected even for this target: the show is fetched first, and the path fails only
    // when the answer is to be saved.
    ASSERT_TRUE(waitForReplies(1));
    ASSERT_EQ(told().size(), 1);
    EXPECT_TRUE(told().first().startsWith("Show export failed: ")) << told().first().toStdString();
    EXPECT_TRUE(warnings.lines.contains("Failed to save the file!"));

    // No answer: nothing written, not even an empty file.
    const QString path = QString::fromStdString(folder.file("unanswered.show"));
    session->getQNetworkAccessManager()->setTransferTimeout(300);
    pauseServer();
    manager->exportShow(path);
    ASSERT_TRUE(waitForReplies(2));
    resumeServer();
    session->getQNetworkAccessManager()->setTransferTimeout(0);
    // The file may be created only once there is an answer to put in it.
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(told().size(), 2);
    EXPECT_TRUE(told().last().startsWith("Show export failed: ")) << told().last().toStdString();
    EXPECT_FALSE(warnings.lines.filter("Download failed:").isEmpty());
}

TEST_F(ShowManagerTest, WithoutAConnectedServerNothingIsSentToTheHostTriedLast) {
    const QString path = writeFile("evening.show", "{}");
    provider->disconnectServer();
    // The old link has to be down before the next attempt, or the checks could still meet a
    // connected session.
    ASSERT_TRUE(waitFor([&] { return !session->isConnected(); }));
    // A host that never answered is the last one tried.
    provider->connectServer({kClosedHost});
    // The event carries the host's name, so the end of the link to the loopback server cannot
    // satisfy this wait.
    ASSERT_TRUE(waitFor([&] { return events->has("disconnected " + std::string(kClosedHost)); }));
    // The provider still names a host although no link exists. A request built from this address
    // alone would go to the wrong place, so the manager has to ask whether it is connected.
    ASSERT_EQ(provider->hostAddress(), kClosedHost);

    FileChooserAnswer chooser(QString::fromStdString(folder.file("never.show")));
    manager->handleExport();
    EXPECT_FALSE(chooser.seen) << "no file is asked for";
    manager->handleImport();
    EXPECT_FALSE(topLevelDialog<ImportShowDialog>(QStringLiteral("importShowDialog"))->isVisible());
    // The next calls go past the dialogs, so the sending methods have to check the connection
    // themselves and not rely on the entries that open them.
    manager->exportShow(QString::fromStdString(folder.file("never.show")));
    QMetaObject::invokeMethod(manager.get(), "importShow", Qt::DirectConnection,
                              Q_ARG(QString, path), Q_ARG(QList<QString>, {"timecode"}));
    manager->clearShow();

    // Each was told; none reached a server.
    EXPECT_EQ(told().size(), 4) << told().join("; ").toStdString();
    for (const QString& text : told())
        EXPECT_TRUE(text.endsWith(": No server is connected.")) << text.toStdString();
    // The clear is a command on the link and not an HTTP request, and it leaves this warning when
    // it cannot be set up.
    EXPECT_TRUE(warnings.lines.contains("Failed to init ClearShowCommand"));
    // Checked beside the server's record, because a request to the closed host would never show up
    // at the loopback server but would still end as a failed reply.
    EXPECT_EQ(replies->size(), 0);
    EXPECT_TRUE(showLines().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.file("never.show"))));
}

} // namespace
} // namespace tessarine::test
