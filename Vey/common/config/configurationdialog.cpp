/*
 * Shows the client's and the server's settings on three pages behind a navigation bar and writes a
 * choice as soon as it is made. Local choices go to Configuration, server and timecode choices
 * through writeServerSetting to row 0 of the ServerConfigurationModel. In the other direction,
 * loadConfiguration fills the local page once during construction, while the model's dataChanged
 * and modelReset signals refill the server controls. The server and timecode tabs follow the
 * connection; the model comes separately through setModel, so either can be present without the
 * other.
 */
#include "common/config/configurationdialog.h"

#include "common/config/configuration.h"
#include "common/config/serverconfigurationmodel.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/widgets/navbutton.h"
#include "common/widgets/navigationbar.h"
#include "common/widgets/stackedtabwidget.h"
#include "common/widgets/switchbutton.h"
#include "common/widgets/switchselect.h"
#include "common/widgets/textsize.h"
#include "common/widgets/timecodeviewmode.h"
#include "common/widgets/zvdropdownmenu.h"
#include "common/widgets/zvframe.h"
#include "common/widgets/zvlabel.h"
#include "common/widgets/pushbutton.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QSpacerItem>

namespace tessarine {

namespace {

// Columns of the server configuration model.
enum ServerColumn {
    // The numbers must agree with the model's own column order. AutoStartShowListColumn is only
    // read here, to fill the dropdown; the other columns are both read and written.
    AutoSaveColumn = 0,
    AutoStartShowColumn = 1,
    AutoStartPlayStateColumn = 2,
    AutoStartShowListColumn = 3,
    TimecodeEnabledColumn = 4,
    TimecodeSourceColumn = 5,
    TimecodeFormatColumn = 6,
};

// Fixed heights of the local page's selects for each text size. The dropdown's sizes in
// initControls use the same heights, so a change here belongs there too.
const QMap<FontSize, int> kSelectHeights{{Small, 18}, {Medium, 24}, {Large, 36}, {Huge, 48}};

// The window keeps the size the operator (or the command line) gave it: its contents are only
// laid out again within it. Fitting it to its size hint cut it to two thirds of the screen, and
// growing it to its contents' minimum widened a window that had been narrower than that all
// along; the window holds a minimum size of its own.
void relayOutWithinItsSize(QWidget* window) {
    if (QLayout* layout = window->layout())
        layout->activate();
}

// Null when there is no session, so callers check the result before use; without a store the local
// controls still work but save nothing.
Configuration* configurationStore() {
    Session* session = Session::instance();
    return session ? session->configuration() : nullptr;
}

QGridLayout* pageGrid(QWidget* page) {
    // Constructing the grid with the page as parent installs it as the page's layout and gives the
    // page ownership of it. Call this once for a page, since a widget accepts only one layout.
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setVerticalSpacing(12);
    grid->setHorizontalSpacing(16);
    return grid;
}

} // namespace

// The order of the steps matters. The selects get their items before loadConfiguration sets their
// values, and the pages are added before initNavigationBar, which ends by selecting page 0. The
// connection is looked at last, when the tabs it enables exist.
ConfigurationDialog::ConfigurationDialog(QWidget* parent)
    : ZvDialog(false, parent), navigationBar_(new NavigationBar(this)),
      pages_(new StackedTabWidget(this)), localPage_(new ZvFrame(this)),
      serverPage_(new ZvFrame(this)), timecodePage_(new ZvFrame(this)),
      textSize_(new SwitchSelect(this)), dragRounding_(new SwitchButton(this)),
      timeDisplay_(new SwitchSelect(this)), autoSave_(new SwitchButton(this)),
      autoStartShows_(new ZvDropdownMenu(this)), playState_(new SwitchSelect(this)),
      timecodeEnabled_(new SwitchButton(this)), timecodeSource_(new SwitchSelect(this)),
      timecodeFormat_(new SwitchSelect(this)) {
    setModal(true);
    setTitle(tr("Configuration"));
    initControls();
    initGUIPage();
    initServerPage();
    initTimecodePage();
    loadConfiguration();

    contentRow()->setContentsMargins(0, 0, 0, 0);
    contentRow()->setSpacing(0);
    // The order of adding gives the page indices 0, 1 and 2, which handleTabChange receives as tab
    // numbers from the navigation bar.
    pages_->addWidget(localPage_);
    pages_->addWidget(serverPage_);
    pages_->addWidget(timecodePage_);
    initNavigationBar();
    contentRow()->addWidget(navigationBar_);
    contentRow()->addWidget(pages_);
    // Choices are written at the click itself, so there is nothing left to accept or cancel.
    acceptButton()->hide();
    cancelButton()->hide();

    Session* session = Session::instance();
    // Without a session or provider the dialog remains usable, with the server and timecode tabs
    // staying disabled.
    if (ConnectionProvider* provider = session ? session->connectionProvider() : nullptr) {
        connect(provider, &ConnectionProvider::serverConnected, this,
                &ConfigurationDialog::onConnected);
        connect(provider, &ConnectionProvider::serverDisconnected, this,
                &ConfigurationDialog::onDisconnected);
        // A dialog made while a server is connected offers its pages at once.
        if (provider->isServerConnected())
            onConnected();
    }
}

ConfigurationDialog::~ConfigurationDialog() = default;

void ConfigurationDialog::initControls() {
    // Of the text sizes in kSelectHeights only these two are offered. The item values are plain
    // ints, which the click handler casts back to FontSize and loadConfiguration matches by
    // converting to int.
    textSize_->addItem(tr("Small"), int(Small));
    textSize_->addItem(tr("Medium"), int(Medium));
    timeDisplay_->addItem(tr("Time"), int(ClockTime));
    timeDisplay_->addItem(tr("NDF"), int(SmpteNonDrop));
    timeDisplay_->addItem(tr("DF"), int(SmpteDropFrame));
    playState_->addItem(tr("Play"), QStringLiteral("play"), tr("Start Program in Play state"));
    playState_->addItem(tr("Pause"), QStringLiteral("pause"), tr("Start Program in Pause state"));
    playState_->addItem(tr("Stop"), QStringLiteral("stop"), tr("Start Program in Stop state"));

    // Only what the operator chooses is written; values the dialog sets itself are not.
    connect(textSize_, &SwitchSelect::clicked, this, [this] {
        if (Configuration* configuration = configurationStore())
            configuration->setValue(
                TEXT_SIZE, QVariant::fromValue(static_cast<FontSize>(textSize_->value().toInt())));
        // The layout pass runs 300 ms later instead of inside the click handler. The timer is
        // bound to this dialog, so nothing is called if the dialog is destroyed in the meantime.
        QTimer::singleShot(300, this, &ConfigurationDialog::adjustApp);
    });
    connect(dragRounding_, &QAbstractButton::clicked, this, [this] {
        if (Configuration* configuration = configurationStore())
            configuration->setValue(DRAGGER_ROUND_TO_STEP_SIZE, dragRounding_->isChecked());
    });
    connect(timeDisplay_, &SwitchSelect::clicked, this, [this] {
        if (Configuration* configuration = configurationStore())
            configuration->setValue(TIMECODE_DISPLAY_MODE, timeDisplay_->value().toInt());
    });
    // Qt emits clicked for a user's click but not for setChecked. With toggled instead, each
    // refresh from the model would be written straight back to it.
    connect(autoSave_, &QAbstractButton::clicked, this,
            [this] { writeServerSetting(AutoSaveColumn, autoSave_->isChecked()); });
    // For the same reason activated is used and not currentIndexChanged, which would also fire
    // while initAutoStartShow rebuilds the list. The item's data is written, not its text, because
    // the text may be translated.
    connect(autoStartShows_, &QComboBox::activated, this, [this](int index) {
        writeServerSetting(AutoStartShowColumn, autoStartShows_->itemData(index, Qt::UserRole));
    });
    connect(playState_, &SwitchSelect::clicked, this, [this] {
        writeServerSetting(AutoStartPlayStateColumn, playState_->value().toString());
    });

    // Both stay hidden when they are added to the server page, and a grid reserves no room for
    // hidden widgets, so the autostart playstate is the first visible row. They are still
    // refreshed from the model and enabled with the connection.
    autoSave_->hide();
    autoStartShows_->hide();
    autoStartShows_->setSizes({{Small, QSize(150, 18)},
                               {Medium, QSize(200, 24)},
                               {Large, QSize(300, 36)},
                               {Huge, QSize(400, 48)}});
}

void ConfigurationDialog::initGUIPage() const {
    QGridLayout* grid = pageGrid(localPage_);
    grid->addWidget(new ZvLabel(tr("Text size:")), 0, 0);
    grid->addWidget(textSize_, 0, 1, Qt::AlignLeft);
    grid->addWidget(new ZvLabel(tr("Drag edit rounding:")), 1, 0);
    grid->addWidget(dragRounding_, 1, 1, Qt::AlignLeft);
    grid->addWidget(new ZvLabel(tr("Time display format:")), 2, 0);
    grid->addWidget(timeDisplay_, 2, 1, Qt::AlignLeft);
    // The expanding spacer below the last row takes the spare room and keeps the rows together at
    // the top left.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 1);
    textSize_->setFixedHeights(kSelectHeights);
    timeDisplay_->setFixedHeights(kSelectHeights);
}

// Can be const because only objects behind the member pointers change. The labels are created
// without a parent; adding them to the grid makes them children of the page.
void ConfigurationDialog::initServerPage() const {
    QGridLayout* grid = pageGrid(serverPage_);
    grid->addWidget(autoSave_, 0, 1, Qt::AlignLeft);
    grid->addWidget(autoStartShows_, 1, 1, Qt::AlignLeft);
    grid->addWidget(new ZvLabel(tr("Autostart playstate:")), 2, 0);
    grid->addWidget(playState_, 2, 1, Qt::AlignLeft);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 1);
}

void ConfigurationDialog::initTimecodePage() {
    // Gives the switch a fixed name by which findChild or a style sheet can select it.
    timecodeEnabled_->setObjectName(QStringLiteral("enableTimecodeSwitch"));
    connect(timecodeEnabled_, &QAbstractButton::clicked, this,
            [this] { writeServerSetting(TimecodeEnabledColumn, timecodeEnabled_->isChecked()); });
    connect(timecodeSource_, &SwitchSelect::clicked, this, [this] {
        writeServerSetting(TimecodeSourceColumn, timecodeSource_->value().toString());
    });
    connect(timecodeFormat_, &SwitchSelect::clicked, this, [this] {
        writeServerSetting(TimecodeFormatColumn, timecodeFormat_->value().toString());
    });

    QGridLayout* grid = pageGrid(timecodePage_);
    grid->addWidget(new ZvLabel(tr("Enable timecode")), 0, 0);
    grid->addWidget(timecodeEnabled_, 0, 1, Qt::AlignLeft);
    grid->addWidget(new ZvLabel(tr("Timecode source:")), 1, 0);
    timecodeSource_->addItem(tr("External source"),
                             ServerConfigurationModel::TIMECODE_SOURCE_EXTERNAL);
    timecodeSource_->addItem(tr("Internal source"),
                             ServerConfigurationModel::TIMECODE_SOURCE_INTERNAL);
    grid->addWidget(timecodeSource_, 1, 1, Qt::AlignLeft);
    grid->addWidget(new ZvLabel(tr("Default timecode format:")), 2, 0);
    // One string serves as both label and stored value, and it is left untranslated, so the model
    // receives "29.97 DF" whatever the language of the interface.
    for (const char* format : {"Realtime", "23.976", "24", "25", "29.97 NDF", "29.97 DF", "30"})
        timecodeFormat_->addItem(QString::fromLatin1(format), QString::fromLatin1(format));
    grid->addWidget(timecodeFormat_, 2, 1, Qt::AlignLeft);
}

void ConfigurationDialog::initNavigationBar() {
    connect(navigationBar_, &NavigationBar::tabSelected, this,
            &ConfigurationDialog::handleTabChange);
    navigationBar_->addSpacer();
    navigationBar_->addTab(0, new NavButton(QString(), tr("Local"), navigationBar_));
    navigationBar_->addTab(1, new NavButton(QString(), tr("Server"), navigationBar_));
    navigationBar_->addTab(2, new NavButton(QString(), tr("Timecode"), navigationBar_));
    // The server and timecode tabs start disabled and are opened by followConnection; tab 0 needs
    // no server.
    navigationBar_->setDisabled(1);
    navigationBar_->setDisabled(2);
    navigationBar_->addSpacer();
    // Called directly so that the first page is shown without waiting for a tabSelected signal.
    handleTabChange(0);
}

// Shares ownership of the model, which therefore lives at least as long as the dialog uses it. A
// null model is accepted: the server controls then keep the values they last showed.
void ConfigurationDialog::setModel(const std::shared_ptr<ServerConfigurationModel>& model) {
    // Drops the old model's connections to this dialog, so it can no longer trigger a refresh. It
    // also means that passing the same model twice does not connect it twice.
    if (model_)
        model_->disconnect(this);
    model_ = model;
    if (!model_)
        return;
    // The signals report later changes only, so what the model already holds is fetched once here.
    updateServerConfigurationData();
    connect(model_.get(), &QAbstractItemModel::dataChanged, this,
            &ConfigurationDialog::onDataChanged);
    connect(model_.get(), &QAbstractItemModel::modelReset, this,
            &ConfigurationDialog::updateServerConfigurationData);
}

// Reads all columns of row 0 again, whichever of them changed. That keeps a single path from model
// to controls, at the price of rebuilding the show list on each call.
void ConfigurationDialog::updateServerConfigurationData() const {
    if (!model_)
        return;
    const auto cell = [this](int column) {
        return model_->data(model_->index(0, column), Qt::DisplayRole);
    };
    autoSave_->setChecked(cell(AutoSaveColumn).toBool());
    // List and current show are handed over together, because rebuilding the dropdown loses its
    // selection.
    initAutoStartShow(cell(AutoStartShowListColumn).toStringList(),
                      cell(AutoStartShowColumn).toString());
    playState_->setValue(cell(AutoStartPlayStateColumn).toString());
    timecodeEnabled_->setChecked(cell(TimecodeEnabledColumn).toBool());
    timecodeSource_->setValue(cell(TimecodeSourceColumn).toString());
    timecodeFormat_->setValue(cell(TimecodeFormatColumn).toString());
}

// The changed range is ignored, since the whole row is reloaded anyway; the parameters are there
// to match the signal.
void ConfigurationDialog::onDataChanged(const QModelIndex&, const QModelIndex&,
                                        const QList<int>&) const {
    updateServerConfigurationData();
}

void ConfigurationDialog::initAutoStartShow(const QList<QString>& shows,
                                            const QString& current) const {
    // Emptying the dropdown first makes the item index equal to the index in shows, which
    // setCurrentIndex below relies on.
    autoStartShows_->clear();
    for (int i = 0; i < shows.size(); ++i) {
        const QString& show = shows.at(i);
        QString text = show;
        if (show == ServerConfigurationModel::NONE_SHOW)
            text = tr("None");
        else if (show == ServerConfigurationModel::DEFAULT_SHOW)
            text = tr("Default");
        // The raw name is kept as item data beside the label, so the two special entries can be
        // shown translated and still be written back unchanged.
        autoStartShows_->addItem(text, show);
        // Compares raw names, not labels. With shows "A", "B", "C" and current "B", index 1 is
        // selected; when current is not in the list, no index is set here.
        if (show == current)
            autoStartShows_->setCurrentIndex(i);
    }
}

void ConfigurationDialog::onConnected() const { followConnection(true); }

void ConfigurationDialog::onDisconnected() const { followConnection(false); }

// Runs for both connection signals and, through onConnected, at construction when a server is
// already there. Repeating it with the same state is harmless, as it only sets states and toggles
// nothing.
void ConfigurationDialog::followConnection(bool connected) const {
    autoSave_->setEnabled(connected);
    autoStartShows_->setEnabled(connected);
    playState_->setEnabled(connected);
    // These are the tab numbers given in initNavigationBar; the local tab is left out because its
    // settings belong to the client.
    for (int tab : {1, 2}) {
        if (connected)
            navigationBar_->setEnabled(tab);
        else
            navigationBar_->setDisabled(tab);
    }
}

void ConfigurationDialog::handleTabChange(int tab) const { pages_->setCurrentIndex(tab); }

// Options never stored come back as their defaults, so the controls start with a value either way.
// The conversions accept values that the INI file returned as text.
void ConfigurationDialog::loadConfiguration() const {
    Configuration* configuration = configurationStore();
    if (!configuration)
        return;
    textSize_->setValue(int(fontSizeFromVariant(configuration->value(TEXT_SIZE))));
    timeDisplay_->setValue(configuration->value(TIMECODE_DISPLAY_MODE).toInt());
    dragRounding_->setChecked(configuration->value(DRAGGER_ROUND_TO_STEP_SIZE).toBool());
}

// Writes all three local options from what the controls show, untouched ones included. Defaults
// thereby become stored values, and optionChanged is emitted for each option even when nothing
// changed.
void ConfigurationDialog::saveConfiguration() const {
    Configuration* configuration = configurationStore();
    if (!configuration)
        return;
    configuration->setValue(TEXT_SIZE,
                            QVariant::fromValue(static_cast<FontSize>(textSize_->value().toInt())));
    configuration->setValue(TIMECODE_DISPLAY_MODE, timeDisplay_->value().toInt());
    configuration->setValue(DRAGGER_ROUND_TO_STEP_SIZE, dragRounding_->isChecked());
}

// Lays out the first main window that is neither full screen nor maximised, then stops looking.
// Unlike that window, which keeps its size, the dialog itself is fitted to its contents at the
// end.
void ConfigurationDialog::adjustApp() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The cast gives null for top-level widgets that are not main windows, such as dialogs and
        // popups, and these are skipped.
        auto* window = qobject_cast<QMainWindow*>(widget);
        if (!window || window->isFullScreen() || window->isMaximized())
            continue;
        relayOutWithinItsSize(window);
        break;
    }
    adjustSize();
}

// Common end of the server and timecode handlers. The column must be a ServerColumn, and the value
// has the type the refresh reads back: bool for the switches, text for the selects.
void ConfigurationDialog::writeServerSetting(int column, const QVariant& value) const {
    // Before a model is given, the choice is not written anywhere.
    if (model_)
        model_->setData(model_->index(0, column), value, Qt::EditRole);
}

} // namespace tessarine
