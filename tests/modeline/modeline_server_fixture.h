/*
 * Drives a real modeline dialog against a live loopback server and gives the tests the means to
 * watch the result. A click in the dialog emits applied, the output panel turns that into
 * commands, the server carries them out, and the changed values come back as cells of the output
 * model. Tests therefore wait with reaches() after a click instead of reading a cell at once. The
 * server and its connection are shared by the whole suite, while models, panel and dialog are new
 * for each test, so SetUp first brings both outputs back to a known state.
 */
#pragma once
// The loopback server on the program's fixed ports of 127.0.0.1 (the test program's own
// network namespace) with the session linked to it; its outputs show displays of testdata/edid
// through the virtual video driver. A modeline dialog on the first output's model, with the
// file dialogs replaced by a script, and the output panel that turns the dialog's choice into
// commands, as the outputs page does. What the server did is read from the session's replica,
// which follows the server.
#include "modeline_test_support.h"

#include "common/outputs/edidfilechooser.h"
#include "common/outputs/modelinedialog.h"
#include "common/outputs/outputmodel.h"
#include "common/outputs/videooutputconfiguration.h"
#include "common/session/connectionprovider.h"
#include "common/session/guimapping.h"
#include "common/session/guioutput.h"
#include "common/session/guiplayer.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"
#include "common/widgets/errordialog.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/switchselect.h"
#include "common/widgets/zvdropdownmenu.h"
#include "common/widgets/zvlabel.h"

#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <memory>

namespace tessarine::test {

// Columns of the output model.
enum : int {
    // These numbers must match the column order of OutputModel: cell() passes them straight to
    // index(), so a column moved there would make the tests read another property without a
    // compile error.
    kConnected = 17,
    kProduct = 20,
    kModelineId = 21,
    kPreferredModelineId = 22,
    kEdid = 23,
    kOverrideEdid = 24,
    kFileName = 25,
    kMaxLinkRate = 27,
    kSupportedModes = 33,
};

// Stands in for the file dialogs: answers with the paths the test set and records the asks.
class ScriptedFiles : public EdidFileChooser {
public:
    // Returns at once without opening a window, so a click on the import button runs to its end
    // inside the test. An empty importPath plays the cancelled dialog.
    QString importFileName(QWidget*) override {
        ++asked;
        return importPath;
    }
    // The suffix goes back through the reference and is set even when exportPath is empty, which
    // plays the cancelled dialog.
    QString exportFileName(const QString& suggestedName, QString& defaultSuffix) override {
        ++asked;
        suggested = suggestedName;
        defaultSuffix = suffixChosen;
        return exportPath;
    }

    QString importPath;
    QString exportPath;
    QString suffixChosen = QStringLiteral("bin");
    QString suggested;
    // Counts imports and exports together and is not set back between asks, so a test that expects
    // 0 proves that neither dialog was opened.
    int asked = 0;
};

// The dialog's parts, found by their object names.
struct DialogParts {
    // findChild gives null when no child has both the name and the type, so a renamed widget shows
    // up as a null member here. The pointers are borrowed and hold only as long as the dialog
    // lives.
    explicit DialogParts(ModelineDialog& dialog)
        : modeSwitch(dialog.findChild<SwitchSelect*>(QStringLiteral("modeline-mode-switch"))),
          formatBox(dialog.findChild<ZvDropdownMenu*>(QStringLiteral("modeline-format-box"))),
          linkRateBox(dialog.findChild<ZvDropdownMenu*>(QStringLiteral("modeline-link-rate-box"))),
          preferredFormat(dialog.findChild<ZvLabel*>(QStringLiteral("modeline-preferred-format"))),
          edidFile(dialog.findChild<ZvLabel*>(QStringLiteral("modeline-edid-file"))),
          autoPage(dialog.findChild<QWidget*>(QStringLiteral("modeline-auto-page"))),
          manualPage(dialog.findChild<QWidget*>(QStringLiteral("modeline-manual-page"))),
          exportButton(dialog.findChild<PushButton*>(QStringLiteral("modeline-export-button"))),
          importButton(dialog.findChild<PushButton*>(QStringLiteral("modeline-import-button"))),
          displayButton(dialog.findChild<PushButton*>(QStringLiteral("modeline-display-button"))),
          applyButton(
              dialog.findChild<PushButton*>(QStringLiteral("modeline-dialog-apply-button"))),
          acceptButton(dialog.acceptButton()), cancelButton(dialog.cancelButton()) {}

    // Covers the parts looked up by name; the accept and cancel buttons come from the dialog's own
    // accessors and are not checked.
    bool complete() const {
        return modeSwitch && formatBox && linkRateBox && preferredFormat && edidFile && autoPage &&
               manualPage && exportButton && importButton && displayButton && applyButton;
    }
    // Only "auto" picks button 0; other text, such as "custom", picks button 1. A mouse click is
    // used so that the switch reacts as it does for a user.
    void choose(const QString& mode) const {
        const int position = mode == QLatin1String("auto") ? 0 : 1;
        QTest::mouseClick(modeSwitch->buttons().at(position), Qt::LeftButton);
    }
    // Gives -1 for an id that is not listed. Row 0 of a filled list is a heading, so a usable
    // format is at row 1 or later.
    int rowOf(const QString& id) const { return formatBox->findData(id); }

    SwitchSelect* modeSwitch;
    ZvDropdownMenu* formatBox;
    ZvDropdownMenu* linkRateBox;
    ZvLabel* preferredFormat;
    ZvLabel* edidFile;
    QWidget* autoPage;
    QWidget* manualPage;
    PushButton* exportButton;
    PushButton* importButton;
    PushButton* displayButton;
    PushButton* applyButton;
    PushButton* acceptButton;
    PushButton* cancelButton;
};

// The error dialog that the modeline dialog shows (at once, in the handler); null when none.
inline ErrorDialog* shownErrorDialog() {
    // The list of top-level widgets also holds hidden ones, so visibility is checked too; the
    // object name keeps out error dialogs that belong to others.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<ErrorDialog*>(widget);
            dialog && dialog->isVisible() &&
            dialog->objectName() == QLatin1String("modeline-error-dialog"))
            return dialog;
    return nullptr;
}

// Whether the dialog shows the text in one of its labels.
inline bool showsText(QWidget* dialog, const QString& text) {
    // Compares the whole text of a label, at any depth below the dialog; a part of a longer text
    // does not match.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

// Closes an error dialog and waits until it is gone.
inline bool closeErrorDialog(ErrorDialog* dialog) {
    // The guard turns null only when the dialog object is destroyed, not when it is merely hidden.
    // A dialog that closes without being deleted makes this return false after the timeout.
    QPointer<ErrorDialog> guard(dialog);
    dialog->close();
    return QTest::qWaitFor([&] { return guard.isNull(); }, tessarine::testing::patienceMs(5000));
}

// googletest makes a new object of this class for each test, so plain members start fresh while
// the static ones last for the suite.
class ModelineServerTest : public ::testing::Test {
protected:
    // One server and one connection for all tests: each test starts from the outputs in their
    // preferred modes without override, and waits for what it changes.
    static void SetUpTestSuite() {
        // Leaves server_ null, which is why SetUp and TearDownTestSuite test the pointer before
        // they use it.
        if (!testing::processNetworkNamespaceFailure().empty())
            return;
        folder_ = new testing::TempDir();
        server_ =
            new testing::LoopbackServerProcess(folder_->file("server"), std::vector<std::string>{});
        // Only starts the connection; SetUp waits until it stands and the outputs have arrived.
        if (server_->ready())
            provider()->connectServer({QStringLiteral("127.0.0.1")});
    }
    static void TearDownTestSuite() {
        if (server_ &&
            provider()->connectionStatus() != sessionConnection::ConnectionStatus::Disconnected) {
            // The wait that follows keeps the server alive until the session reports Disconnected;
            // only then is the server deleted.
            provider()->disconnectServer();
            EXPECT_TRUE(QTest::qWaitFor(
                [] {
                    return provider()->connectionStatus() ==
                           sessionConnection::ConnectionStatus::Disconnected;
                },
                tessarine::testing::patienceMs(20000)));
        }
        // The server was given a path inside folder_, so it goes before the folder.
        delete server_;
        server_ = nullptr;
        delete folder_;
        folder_ = nullptr;
    }

    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        ASSERT_TRUE(server_ && server_->ready()) << "the loopback server did not start";
        // Being connected is not enough, since the tests read the outputs' properties. Once the
        // first test has waited, the condition normally holds at the first look.
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return provider()->connectionStatus() ==
                           sessionConnection::ConnectionStatus::Connected &&
                       outputsBound();
            },
            tessarine::testing::patienceMs(20000)))
            << "the session never bound the server's outputs: " << boundState();
        bind(model, objects()->output1());
        bind(secondModel, objects()->output2());
        for (OutputModel* outputModel : {&model, &secondModel}) {
            if (!cell(*outputModel, kOverrideEdid).toString().isEmpty())
                outputModel->resetEdid();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return cell(*outputModel, kOverrideEdid).toString().isEmpty(); },
                tessarine::testing::patienceMs(15000)));
            // Read only after the override is gone, because an override replaces the EDID that the
            // output reports.
            const QString preferred = cell(*outputModel, kPreferredModelineId).toString();
            // The false asks for no maximum link rate; the wait below checks it together with the
            // mode, so a test that set it leaves nothing to the next.
            outputModel->sendModelineId(preferred, false);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return cell(*outputModel, kModelineId).toString() == preferred &&
                           !cell(*outputModel, kMaxLinkRate).toBool();
                },
                tessarine::testing::patienceMs(15000)));
        }
        panel.setModel(&model);
        dialog.setModel(&model);
        // The dialog takes ownership on the next line; files stays as a borrowed pointer through
        // which tests set paths and read the asks.
        files = new ScriptedFiles;
        dialog.setFileChooser(std::unique_ptr<EdidFileChooser>(files));
        // Without this link Apply and OK would only emit a signal and nothing would reach the
        // server.
        QObject::connect(&dialog, &ModelineDialog::applied, &panel,
                         &VideoOutputConfiguration::handleModelineIdChange);
    }

    static Session* session() { return Session::instance(); }
    static ConnectionProvider* provider() { return session()->connectionProvider(); }
    static SceneObjectProvider* objects() { return session()->sceneObjectProvider(); }
    // Also asks for a non-empty EDID and preferred mode, since SetUp sends the preferred mode back
    // and the tests compare EDIDs.
    static bool outputsBound() {
        for (const auto& output : {objects()->output1(), objects()->output2()})
            if (!output->isBound() || !output->connected() || output->edid().isEmpty() ||
                output->preferredModelineId().isEmpty())
                return false;
        return objects()->player()->isBound() && objects()->previewMapping()->isBound() &&
               objects()->programMapping()->isBound();
    }
    // Text for the failure message of SetUp, naming for both outputs what outputsBound() may still
    // be waiting for.
    static std::string boundState() {
        std::string state;
        for (const auto& output : {objects()->output1(), objects()->output2()})
            state += std::string(output->isBound() ? "bound" : "unbound") +
                     (output->connected() ? " connected" : " disconnected") + " mode '" +
                     output->modelineId().toStdString() + "' edid " +
                     std::to_string(output->edid().size()) + "; ";
        return state + (objects()->player()->isBound() ? "player" : "no player") +
               (objects()->previewMapping()->isBound() ? " preview" : " no preview") +
               (objects()->programMapping()->isBound() ? " program" : " no program");
    }
    static void bind(OutputModel& outputModel, std::shared_ptr<GUIOutput> output) {
        outputModel.setOutput(std::move(output));
        outputModel.setPlayer(objects()->player());
        outputModel.setPreviewMapping(objects()->previewMapping());
        outputModel.setProgramMapping(objects()->programMapping());
    }
    // The model keeps an output's properties as the columns of row 0.
    static QVariant cell(const OutputModel& outputModel, int column) {
        return outputModel.data(outputModel.index(0, column));
    }
    // Waits, while the program runs, until the model's cell reads the value.
    static bool reaches(const OutputModel& outputModel, int column, const QVariant& value) {
        // A timeout gives false and does not fail the test by itself, so callers wrap it in
        // ASSERT_TRUE or EXPECT_TRUE.
        return QTest::qWaitFor([&] { return cell(outputModel, column) == value; },
                               tessarine::testing::patienceMs(15000));
    }

    static inline testing::TempDir* folder_ = nullptr;
    static inline testing::LoopbackServerProcess* server_ = nullptr;
    // Holds the files one test imports and exports; folder_ above is the server's and lasts for
    // the suite.
    testing::TempDir folder;
    OutputModel model;
    OutputModel secondModel;
    VideoOutputConfiguration panel{1};
    // Declared after the models and the panel, so it is destroyed before them and never outlives
    // the model it shows.
    ModelineDialog dialog;
    ScriptedFiles* files = nullptr;
};

} // namespace tessarine::test
