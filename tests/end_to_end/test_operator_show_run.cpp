// An operator's show run on the built program, one table of steps, each with its check: what
// the operator does with the pointer and keyboard at the rectangles the agent gives, then what
// holds, read at the loopback server (its library over HTTP, its record of the requests it
// took, its program feed's picture) or through the agent.
#include "end_to_end/operator_fixture.h"

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>
#include <cmath>

namespace tessarine::test {
namespace {

const QString kLibrary = QStringLiteral("/api/core/v1/medialibrary");
const QString kGrid = QStringLiteral("/mediaPanelWidget-collections-grid");
const QString kCollections = QStringLiteral("/mediaPanelWidget-collection-dropdown");
const QString kPlaylist = QStringLiteral("/preview-PlaylistContainer-playlist");
const QString kShow = QStringLiteral("/api/core/v1/show/current");

class OperatorShowRun : public OperatorFixture {
protected:
    // The record of every request the server took: the oracle for what the program sent.
    std::vector<std::string> serverArguments() const override { return {"--record", record()}; }
    std::string record() const { return folder.file("requests.txt"); }
    bool recorded(const QByteArray& text) const {
        QFile file(QString::fromStdString(record()));
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    }

    // The server's library, parsed (empty while the server does not answer).
    const QJsonObject library() const {
        return QJsonDocument::fromJson(fromServer(kLibrary)).object();
    }

    // The row of the media grid for a slot (1-based) in the first player's library pane.
    static QJsonArray gridRow(int slot) {
        return leftmost(kGrid)["items"].toArray().at(slot - 1).toArray();
    }
    // The server's program feed of the first player shows the countdown's red somewhere.
    bool programFeedShowsRed() const {
        const QImage picture = QImage::fromData(
            fromServer(QStringLiteral("/api/core/dev/players/1/program/thumbnail")));
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4) {
                const QColor colour = picture.pixelColor(x, y);
                if (colour.red() > 200 && colour.green() < 100 && colour.blue() < 100)
                    return true;
            }
        return false;
    }
    static int pixelSize(const QJsonValue& font) {
        // QFont::toString(): family, point size, pixel size, ...
        return font.toString().split(QLatin1Char(',')).value(2).toInt();
    }
    // A show file's sections, without the moment it was written (each export has its own).
    static QJsonObject showSections(const QByteArray& bytes) {
        QJsonObject show = QJsonDocument::fromJson(bytes).object();
        QJsonObject descriptor = show[QLatin1String("show")].toObject();
        descriptor.remove(QLatin1String("creationTime"));
        show[QLatin1String("show")] = descriptor;
        return show;
    }
    // The cell of a FILES browser's row that names the file (empty when the browser lists no
    // such file).
    static QJsonObject fileCell(const QString& browser, const QString& name) {
        for (const QJsonValue& row :
             element(browser + QStringLiteral("/fileList"))["items"].toArray())
            for (const QJsonValue& cell : row.toArray())
                if (cell["values"]["description"] == QJsonValue("name") &&
                    cell["values"]["name"] == QJsonValue(name))
                    return cell.toObject();
        return {};
    }
};

struct ShowStep {
    const char* name;
    // What the operator does (false when it could not be done: no rectangle, say).
    std::function<bool()> act;
    // What then holds; read again until it does or the patience runs out.
    std::function<bool()> holds;
};

TEST_F(OperatorShowRun, BrowsesDropsTakesEditsUndoesAndSwitchesTextSize) {
    ASSERT_NO_FATAL_FAILURE(startFtpServer());
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const auto nothing = [] {
        return true;
    };
    QByteArray libraryBefore;
    int fontBefore = 0;
    // The timecode cues: the demo's cue group 1, the cue the operator adds to it, and its row
    // in the group's cue list (cells: number, label, status, timecode, action, run).
    const QString kCueCard = QStringLiteral("/cueGroupDelegate-1");
    const QString kCueMenu = QStringLiteral("/cueContextMenu");
    const QString kCueDialog = QStringLiteral("/CueActionDialog");
    const QString kFoldButton =
        QStringLiteral("/media-library-collapse//*//TitleWidget//CollapseButton");
    QString cueId;
    int cuesBefore = 0;
    const auto serverCues = [&] {
        return library()["cuegroups"]["1"]["cues"].toObject();
    };
    const auto newCueRow = [&] {
        const QJsonArray rows =
            element(kCueCard + QStringLiteral("/cueListView"))["items"].toArray();
        for (const QJsonValue& row : rows)
            if (row[0]["values"]["name"].toString() == cueId)
                return row.toArray();
        return QJsonArray();
    };
    const auto cueNumberCell = [&] {
        return centreWithin(newCueRow().at(0)["position"].toObject(),
                            leftmost(QStringLiteral("/cueGroupList"))["position"].toObject());
    };
    // The colour bars' pure blue and green, which the countdown's picture has not.
    const auto showsColourBars = [&] {
        return programFeedHas(1,
                              [](const QColor& c) {
                                  return c.blue() > 200 && c.red() < 80 && c.green() < 80;
                              }) &&
               programFeedHas(1, [](const QColor& c) {
                   return c.green() > 200 && c.red() < 80 && c.blue() < 80;
               });
    };
    // The slot panel's colour page: the brightness the operator sets on slot 2.
    const QString kBrightness = QStringLiteral("/brightnessSlider");
    const auto windowWidth = [&] {
        return int(element(QStringLiteral("//mainWindow"))["position"]["width"].toDouble());
    };
    // The agent calls an element visible even where a pane clips it: whether it shows is
    // whether it ends left of the first player's take controls.
    const auto beforeTakeColumn = [&](const QJsonObject& found) {
        const QJsonObject at = found["position"].toObject();
        const QJsonObject take =
            leftmost(QStringLiteral("/takeControls-Take-Button"))["position"].toObject();
        return !at.isEmpty() && !take.isEmpty() &&
               at["x"].toDouble() + at["width"].toDouble() <= take["x"].toDouble();
    };
    const auto serverBrightness = [&] {
        for (const QJsonValue& modifier :
             library()["collections"]["1"]["slots"]["2"]["modifiers"].toArray())
            if (modifier["type"] == QJsonValue("toneModifier"))
                return modifier["brightness"].toDouble();
        return -2.0;
    };
    // Made in the test's folder for the upload; an odd size, so that a cut transfer shows.
    const QString uploads = QString::fromStdString(folder.file("uploads"));
    const QString uploaded = QStringLiteral("upload-clip.mov");
    QByteArray uploadedBytes(123457, Qt::Uninitialized);
    for (qsizetype at = 0; at < uploadedBytes.size(); ++at)
        uploadedBytes[at] = char((at * 7919) >> 3);
    {
        ASSERT_TRUE(QDir().mkpath(uploads));
        QFile file(uploads + QLatin1Char('/') + uploaded);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(uploadedBytes), uploadedBytes.size());
    }
    const QString exported = QString::fromStdString(folder.file("exported.show"));
    QByteArray libraryAtExport;

    const ShowStep steps[] = {
        {"the program connects", nothing,
         [&] {
             return value(QStringLiteral("/statusBar-ServerConnection"), "text") ==
                    QJsonValue("Connected to");
         }},
        // Browse: the second collection from the list, as the server has it.
        {"the list of collections opens", [&] { return clickElement(leftmost(kCollections)); },
         [&] {
             const QJsonArray rows = leftmost(kCollections)["items"].toArray();
             return rows.size() == library()["collections"].toObject().size() &&
                    !centre(rows.at(1)[0]["position"].toObject()).isNull();
         }},
        {"the second collection shows in the grid",
         [&] {
             return clickElement(leftmost(kCollections)["items"].toArray().at(1)[0].toObject());
         },
         [&] {
             const QString serverName =
                 library()["collections"]["2"]["slots"]["1"]["name"].toString();
             return !serverName.isEmpty() && gridRow(1).at(4)["values"]["name"] == serverName;
         }},
        {"the list opens again", [&] { return clickElement(leftmost(kCollections)); },
         [&] {
             return !centre(
                         leftmost(kCollections)["items"].toArray().at(0)[0]["position"].toObject())
                         .isNull();
         }},
        {"and the first collection is back",
         [&] {
             return clickElement(leftmost(kCollections)["items"].toArray().at(0)[0].toObject());
         },
         [&] {
             return gridRow(1).at(4)["values"]["name"] ==
                    library()["collections"]["1"]["slots"]["1"]["name"];
         }},
        // Drop: slot 1 dragged from the grid onto the first player's preview plays there.
        {"slot 1 dropped on the preview",
         [&] {
             return drag(
                 centre(gridRow(1).at(0)["position"].toObject()),
                 centre(leftmost(QStringLiteral("/preview-FeedWidget-PreviewWidget"))["position"]
                            .toObject()));
         },
         [&] {
             return recorded(R"("path":"/device/players/0/preview/methods/playMedia","value":)"
                             R"({"mediaUrl":"core://collections/1/slots/1"})");
         }},
        {"the preview names it", nothing,
         [&] {
             return leftmost(QStringLiteral(
                        "/preview-FeedWidget-Header-MediaName"))["metadata"]["text"] ==
                    library()["collections"]["1"]["slots"]["1"]["name"];
         }},
        // Take with a crossfade: the server's program feed plays the slot.
        {"the crossfade chosen",
         [&] { return clickElement(leftmost(QStringLiteral("/takeControls-Crossfade-Button"))); },
         [&] {
             return leftmost(
                        QStringLiteral("/takeControls-Crossfade-Button"))["metadata"]["checked"] ==
                    QJsonValue(true);
         }},
        {"TAKE",
         [&] { return clickElement(leftmost(QStringLiteral("/takeControls-Take-Button"))); },
         [&] {
             return recorded(R"("path":"/device/players/0/methods/take")") &&
                    recorded(R"("transitionType":"crossfade")");
         }},
        {"the server's program feed plays the slot", nothing,
         [&] {
             return programFeedShowsRed();
         }},
        // A timecode cue: added to the demo's group, given an action, then run by hand. The
        // Media Library folds first: the cue rows lie below the timecode pane otherwise.
        {"the Media Library folded to show the cues", [&] { return click(kFoldButton); },
         [&] {
             return leftmost(kGrid)["metadata"]["visible"] == QJsonValue(false) &&
                    leftmost(QStringLiteral("/cueGroupList"))["position"]["height"].toDouble() >
                        300;
         }},
        {"a cue added to the group",
         [&] {
             cuesBefore = int(serverCues().size());
             return cuesBefore > 0 && click(kCueCard + QStringLiteral("/createCueButton"));
         },
         [&] {
             const QJsonObject cues = serverCues();
             if (cues.size() != cuesBefore + 1)
                 return false;
             QStringList ids = cues.keys();
             std::sort(ids.begin(), ids.end(),
                       [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
             cueId = ids.last();
             return cues[cueId]["action"] == QJsonValue("none") && !cueNumberCell().isNull();
         }},
        {"the new cue selected", [&] { return clickAt(cueNumberCell()); },
         [&] {
             // The row delegate knows its selection; the list's items do not tell it.
             const QJsonArray rows =
                 element(kCueCard + QStringLiteral("/cueListView"))["items"].toArray();
             for (qsizetype row = 0; row < rows.size(); ++row)
                 if (rows[row][0]["values"]["name"].toString() == cueId)
                     return value(QStringLiteral("/cueRow-%1").arg(row), "isSelected") ==
                            QJsonValue(true);
             return false;
         }},
        {"its menu", [&] { return clickAt(cueNumberCell(), 3); },
         [&] {
             return value(kCueMenu, "visible") == QJsonValue(true);
         }},
        {"Assign action", [&] { return click(kCueMenu + QStringLiteral("/assignActionMenuItem")); },
         [&] {
             return value(kCueDialog, "visible") == QJsonValue(true);
         }},
        {"the action types listed",
         [&] { return click(kCueDialog + QStringLiteral("/actionTypeComboBox")); },
         [&] {
             // The popup's rows are given on screen once it shows, relative to it before.
             const QJsonObject box = element(kCueDialog + QStringLiteral("/actionTypeComboBox"));
             return box["items"][0][0]["position"]["x"].toDouble() >=
                    box["position"]["x"].toDouble();
         }},
        {"Play",
         [&] {
             for (const QJsonValue& row :
                  element(kCueDialog + QStringLiteral("/actionTypeComboBox"))["items"].toArray())
                 if (row[0]["values"]["name"] == QJsonValue("Play"))
                     return clickElement(row[0].toObject());
             return false;
         },
         [&] {
             return element(kCueDialog +
                            QStringLiteral(
                                "/mediaPanelWidget-collections-list"))["metadata"]["visible"] ==
                    QJsonValue(true);
         }},
        {"slot 2 its media",
         [&] {
             const QJsonArray rows =
                 element(kCueDialog + QStringLiteral("/mediaPanelWidget-collections-list"))["items"]
                     .toArray();
             return rows.size() >= 2 && clickElement(rows.at(1)[3].toObject());
         },
         [&] {
             const QString slotName =
                 library()["collections"]["1"]["slots"]["2"]["name"].toString();
             return !slotName.isEmpty() &&
                    value(kCueDialog + QStringLiteral("/selectedMediaLabel"), "text")
                        .toString()
                        .endsWith(QStringLiteral("2. ") + slotName) &&
                    value(kCueDialog + QStringLiteral("/acceptButton"), "enabled") ==
                        QJsonValue(true);
         }},
        {"the action set at the server",
         [&] { return click(kCueDialog + QStringLiteral("/acceptButton")); },
         [&] {
             const QJsonObject cue = serverCues().value(cueId).toObject();
             return cue["action"] == QJsonValue("play") &&
                    cue["mediaUrl"] == QJsonValue("core://collections/1/slots/2") &&
                    value(kCueDialog, "visible") != QJsonValue(true);
         }},
        // The row's Run button lies beyond the pane's width (the cue list is wider): the
        // operator runs the cue from its menu.
        {"its menu again", [&] { return clickAt(cueNumberCell(), 3); },
         [&] {
             return value(kCueMenu, "visible") == QJsonValue(true) &&
                    value(kCueMenu + QStringLiteral("/runMenuItem"), "enabled") == QJsonValue(true);
         }},
        {"the cue run: the server plays its media on the program feed",
         [&] { return click(kCueMenu + QStringLiteral("/runMenuItem")); },
         [&] {
             return recorded(QByteArray(R"("path":"/device/players/0/methods/triggerCue",)"
                                        R"("value":{"cueGroupId":1,"cueId":)") +
                             cueId.toUtf8() + '}') &&
                    serverCues().value(cueId)["state"] == QJsonValue("triggered") &&
                    showsColourBars();
         }},
        {"the Media Library unfolded", [&] { return click(kFoldButton); },
         [&] {
             return leftmost(kGrid)["metadata"]["visible"] == QJsonValue(true);
         }},
        // A slot's brightness from the slot panel's colour page. The panel is wider than the
        // preview column of a 1800 wide window: the operator widens the window on a big
        // screen, and gives it back its size afterwards.
        {"the window widened", [&] { return resizeMainWindow(3000, 1000); },
         [&] {
             return windowWidth() == 3000 &&
                    beforeTakeColumn(leftmost(QStringLiteral("/preview-SingleMedia-Button")));
         }},
        {"slot 2 dropped on the preview",
         [&] {
             return drag(
                 centre(gridRow(2).at(0)["position"].toObject()),
                 centre(leftmost(QStringLiteral("/preview-FeedWidget-PreviewWidget"))["position"]
                            .toObject()));
         },
         [&] {
             return recorded(R"("path":"/device/players/0/preview/methods/playMedia","value":)"
                             R"({"mediaUrl":"core://collections/1/slots/2"})") &&
                    leftmost(QStringLiteral("/mediaSlotPanel"))["metadata"]["isSlot"] ==
                        QJsonValue(true);
         }},
        {"the single media pane",
         [&] { return clickElement(leftmost(QStringLiteral("/preview-SingleMedia-Button"))); },
         [&] {
             return leftmost(QStringLiteral("/mediaSlotPanel"))["metadata"]["visible"] ==
                        QJsonValue(true) &&
                    beforeTakeColumn(leftmost(QStringLiteral("/single-media-side-panel-color")));
         }},
        {"its colour page",
         [&] { return clickElement(leftmost(QStringLiteral("/single-media-side-panel-color"))); },
         [&] {
             return leftmost(kBrightness + QStringLiteral("-bar"))["metadata"]["visible"] ==
                    QJsonValue(true);
         }},
        {"brightness raised: the server's slot has it",
         [&] {
             // Three quarters along the bar: about +50 of the slider's -100..100.
             const QJsonObject bar =
                 leftmost(kBrightness + QStringLiteral("-bar"))["position"].toObject();
             return serverBrightness() == 0.0 &&
                    clickAt(QPoint(int(bar["x"].toDouble() + bar["width"].toDouble() * 3 / 4),
                                   int(bar["y"].toDouble() + bar["height"].toDouble() / 2)));
         },
         [&] {
             const double shown = leftmost(kBrightness)["metadata"]["value"].toDouble();
             return shown > 20 && std::abs(serverBrightness() - shown / 100) < 1e-6;
         }},
        {"the window given back its size", [&] { return resizeMainWindow(1800, 1000); },
         [&] {
             return windowWidth() == 1800;
         }},
        // Edit a playlist and undo it: the server's library is what it was, byte for byte.
        {"the playlist editor shown",
         [&] { return clickElement(leftmost(QStringLiteral("/preview-PlaylistEditor-Button"))); },
         [&] {
             return leftmost(kPlaylist)["items"].toArray().size() >= 2;
         }},
        {"slot 2 dropped on the playlist's second entry",
         [&] {
             libraryBefore = fromServer(kLibrary);
             return !libraryBefore.isEmpty() &&
                    drag(centre(gridRow(2).at(0)["position"].toObject()),
                         centre(leftmost(kPlaylist)["items"][1][3]["position"].toObject()));
         },
         [&] {
             const QByteArray now = fromServer(kLibrary);
             return !now.isEmpty() && now != libraryBefore;
         }},
        {"undone with Ctrl+Z",
         [&] {
             key(QStringLiteral("ctrl+z"));
             return true;
         },
         [&] {
             return fromServer(kLibrary) == libraryBefore;
         }},
        // Upload on FILES: a folder of the test typed into the local browser's path box, its
        // file dragged onto the server's files; pure-ftpd has it whole.
        {"FILES from the navigation bar",
         [&] { return click(QStringLiteral("/mainNavigationBar-files-button")); },
         [&] {
             return value(QStringLiteral("/filesView"), "visible") == QJsonValue(true) &&
                    value(QStringLiteral("/localFilesBrowser/fileBrowserHeader-pathSelector"),
                          "enabled") == QJsonValue(true) &&
                    !element(QStringLiteral("/serverFilesBrowser/fileList"))["items"]
                         .toArray()
                         .isEmpty();
         }},
        {"the test's folder typed into the local path box",
         [&] {
             if (!click(QStringLiteral("/localFilesBrowser/comboText")))
                 return false;
             key(QStringLiteral("ctrl+a"));
             type(uploads);
             key(QStringLiteral("Return"));
             return true;
         },
         [&] {
             return !centre(fileCell(QStringLiteral("/localFilesBrowser"), uploaded)["position"]
                                .toObject())
                         .isNull();
         }},
        {"its file dragged onto the server's files",
         [&] {
             return drag(centre(fileCell(QStringLiteral("/localFilesBrowser"), uploaded)["position"]
                                    .toObject()),
                         centre(element(QStringLiteral("/serverFilesBrowser/fileList"))["position"]
                                    .toObject()));
         },
         [&] {
             const QList<QByteArray> listed =
                 fromFtp(QStringLiteral("cls -s --block-size=1 ") + uploaded)
                     .simplified()
                     .split(' ');
             return listed == QList<QByteArray>{QByteArray::number(uploadedBytes.size()),
                                                uploaded.toUtf8()} &&
                    fromFtp(QStringLiteral("cat ") + uploaded) == uploadedBytes;
         }},
        // Export the show to a file and import it again after an edit: the server's library is
        // what it was at the export.
        {"Export show from the main menu",
         [&] { return clickMainMenuEntry(QStringLiteral("Export show")); },
         [&] {
             return value(QStringLiteral("/QFileDialog/fileNameEdit"), "visible") ==
                    QJsonValue(true);
         }},
        {"the show file's path typed into the file dialog",
         [&] {
             libraryAtExport = fromServer(kLibrary);
             if (libraryAtExport.isEmpty() || !click(QStringLiteral("/QFileDialog/fileNameEdit")))
                 return false;
             key(QStringLiteral("ctrl+a"));
             type(exported);
             key(QStringLiteral("Return"));
             return true;
         },
         [&] {
             QFile file(exported);
             if (!file.open(QIODevice::ReadOnly))
                 return false;
             const QJsonObject written = showSections(file.readAll());
             return written.contains(QLatin1String("medialibrary")) &&
                    written == showSections(fromServer(kShow));
         }},
        {"PLAYER again", [&] { return click(QStringLiteral("/mainNavigationBar-player-button")); },
         [&] {
             return value(QStringLiteral("/mediaPanelSplitter"), "visible") == QJsonValue(true) &&
                    leftmost(kPlaylist)["items"].toArray().size() >= 2;
         }},
        {"an edit after the export: slot 2 dropped on the playlist's second entry",
         [&] {
             return drag(centre(gridRow(2).at(0)["position"].toObject()),
                         centre(leftmost(kPlaylist)["items"][1][3]["position"].toObject()));
         },
         [&] {
             const QByteArray now = fromServer(kLibrary);
             return !now.isEmpty() && now != libraryAtExport;
         }},
        {"Import show from the main menu",
         [&] { return clickMainMenuEntry(QStringLiteral("Import show")); },
         [&] {
             return value(QStringLiteral("/importShowDialog"), "visible") == QJsonValue(true);
         }},
        {"the exported file's path typed",
         [&] {
             if (!click(QStringLiteral("/importShowDialog/StringEdit")))
                 return false;
             type(exported);
             return true;
         },
         [&] {
             return value(QStringLiteral("/importShowDialog-accept-button"), "enabled") ==
                    QJsonValue(true);
         }},
        {"IMPORT", [&] { return click(QStringLiteral("/importShowDialog-accept-button")); },
         [&] {
             return fromServer(kLibrary) == libraryAtExport;
         }},
        // Text size: Small from the configuration dialog.
        {"the configuration dialog opens",
         [&] {
             fontBefore = pixelSize(value(QStringLiteral("/statusBar-ServerConnection"), "font"));
             return fontBefore > 0 && clickMainMenuEntry(QStringLiteral("Configuration"));
         },
         [&] {
             return value(QStringLiteral("//mainWindow//ConfigurationDialog"), "visible") ==
                    QJsonValue(true);
         }},
        {"Small text",
         [&] {
             return clickElement(withText(QStringLiteral("/ConfigurationDialog/PushButton"),
                                          QStringLiteral("Small")));
         },
         [&] {
             const int now =
                 pixelSize(value(QStringLiteral("/statusBar-ServerConnection"), "font"));
             return now > 0 && now < fontBefore;
         }},
        {"the dialog closes with Escape",
         [&] {
             key(QStringLiteral("Escape"));
             return true;
         },
         [&] {
             return value(QStringLiteral("//mainWindow//ConfigurationDialog"), "visible") ==
                    QJsonValue(false);
         }},
        // Disconnect and reconnect from the main menu.
        {"disconnect", [&] { return clickMainMenuEntry(QStringLiteral("Disconnect from server")); },
         [&] {
             return value(QStringLiteral("/statusBar-ServerDisconnected"), "visible") ==
                    QJsonValue(true);
         }},
        {"the connect dialog",
         [&] { return clickMainMenuEntry(QStringLiteral("Connect to server...")); },
         [&] {
             return value(QStringLiteral("/hostInput"), "visible") == QJsonValue(true);
         }},
        {"reconnect",
         [&] {
             if (!click(QStringLiteral("/hostInput")))
                 return false;
             type(QStringLiteral("127.0.0.1"));
             key(QStringLiteral("Return"));
             return true;
         },
         [&] {
             return value(QStringLiteral("/statusBar-ServerConnection"), "text") ==
                        QJsonValue("Connected to") &&
                    connectionsLogged() == 2;
         }},
    };
    for (const ShowStep& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.act()) << step.name;
        ASSERT_TRUE(QTest::qWaitFor(step.holds, kPatienceMs)) << step.name;
    }

}

// The server killed (nothing saved) after an edit that reached it, and started again under
// another name on its data folder: the program shows the lost link, reconnects when the
// operator asks, and its views then show the restarted server's library, not the edit the
// killed one took.
TEST_F(OperatorShowRun, FollowsTheServerRestartedAfterAnEdit) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return connectionsLogged() == 1 && leftmost(kPlaylist)["items"].toArray().size() >= 2;
        },
        kPatienceMs));

    // The edit, and the server's word that it took it.
    const QByteArray before = fromServer(kLibrary);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(drag(centre(gridRow(2).at(0)["position"].toObject()),
                     centre(leftmost(kPlaylist)["items"][1][3]["position"].toObject())));
    QByteArray edited;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            edited = fromServer(kLibrary);
            return !edited.isEmpty() && edited != before;
        },
        kPatienceMs))
        << "the edit never reached the server";

    server->kill();
    ASSERT_TRUE(waitFor(QStringLiteral("/statusBar-ServerDisconnected"), "visible", true));
    ASSERT_TRUE(program->running()) << program->errors().toStdString();

    ASSERT_NO_FATAL_FAILURE(startServer({"--record", record(), "--name", "Restarted"}));
    const QJsonObject restarted = library();
    ASSERT_FALSE(restarted.isEmpty());
    // Whether the killed server had saved the edit (its saving schedule is its own).
    RecordProperty("restarted_server_has_the_edit",
                   restarted == QJsonDocument::fromJson(edited).object() ? "yes" : "no");
    ASSERT_TRUE(clickMainMenuEntry(QStringLiteral("Connect to server...")));
    ASSERT_TRUE(waitFor(QStringLiteral("/hostInput"), "visible", true));
    ASSERT_TRUE(click(QStringLiteral("/hostInput")));
    type(QStringLiteral("127.0.0.1"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor(QStringLiteral("/statusBar-ServerName"), "text", "Restarted"));
    EXPECT_EQ(value(QStringLiteral("/statusBar-ServerDisconnected"), "visible"), QJsonValue(false));

    // The first playlist as the restarted server has it: media names and end actions.
    QStringList serverRows;
    const QJsonObject entries = restarted["playlists"]["1"]["entries"].toObject();
    QStringList keys = entries.keys();
    std::sort(keys.begin(), keys.end(),
              [](const QString& a, const QString& b) { return a.toDouble() < b.toDouble(); });
    for (const QString& entry : keys) {
        const QStringList url = entries[entry]["mediaUrl"].toString().split(QLatin1Char('/'));
        // core://collections/<collection>/slots/<slot>
        const QString name =
            restarted["collections"][url.value(3)]["slots"][url.value(5)]["name"].toString();
        serverRows << (name + QLatin1Char(' ') + entries[entry]["endAction"].toString()).toLower();
    }
    ASSERT_FALSE(serverRows.isEmpty());
    QStringList shown;
    const bool same = QTest::qWaitFor(
        [&] {
            shown.clear();
            for (const QJsonValue& row : leftmost(kPlaylist)["items"].toArray())
                shown << (row[3]["values"]["name"].toString() + QLatin1Char(' ') +
                          row[5]["values"]["name"].toString())
                             .toLower();
            return shown == serverRows;
        },
        kPatienceMs);
    EXPECT_TRUE(same) << "shown: " << shown.join(QStringLiteral(", ")).toStdString()
                      << "\nserver: " << serverRows.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(library(), restarted) << "the reconnection changed the restarted server's library";
}

} // namespace
} // namespace tessarine::test
