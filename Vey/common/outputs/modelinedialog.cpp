/*
 * Builds the dialog and carries data between the first row of an output model and the widgets.
 * Model values are read through cell(), an imported EDID kept in two strings takes precedence over
 * them, and updateData() rebuilds the format list from whichever EDID wins. User actions change
 * the import, ask the model to reset its EDID, or send the current choice out through the applied
 * signal. Model changes refresh the values but leave the Auto/Manual switch alone; resetView() is
 * what sets that from the model.
 */
#include "common/outputs/modelinedialog.h"

#include "common/outputs/edidfile.h"
#include "common/outputs/edidfilechooser.h"
#include "common/outputs/modelineitemdelegate.h"
#include "common/outputs/modelinelist.h"
#include "common/outputs/outputmodel.h"
#include "common/widgets/errordialog.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/switchselect.h"
#include "common/widgets/zvdropdownmenu.h"
#include "common/widgets/zvframe.h"
#include "common/widgets/zvlabel.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLayout>

namespace tessarine {

namespace {

// Columns of the output model that the dialog reads.
constexpr int kConnectedColumn = 17;
constexpr int kProductColumn = 20;
constexpr int kModelineIdColumn = 21;
constexpr int kPreferredModelineIdColumn = 22;
constexpr int kEdidColumn = 23;
constexpr int kOverrideEdidColumn = 24;
constexpr int kFileNameColumn = 25;
constexpr int kMaxLinkRateColumn = 27;
constexpr int kSupportedModesColumn = 33;

// These are the values of the switch's two items; isAuto() compares against the first, so items
// and comparisons must share the constants.
const QString kModelineAuto = QStringLiteral("auto");
const QString kModelineCustom = QStringLiteral("custom");

const QMap<FontSize, QSize> kModelineBoxSizes{
    {Small, {150, 18}}, {Medium, {200, 24}}, {Large, {300, 36}}, {Huge, {400, 48}}};
const QMap<FontSize, QSize> kModelineButtonDimensions{
    {Small, {6, 20}}, {Medium, {8, 24}}, {Large, {12, 36}}, {Huge, {16, 48}}};

PushButton* makeModelineButton(const QString& text, const QString& toolTip, const QString& name,
                               QWidget* parent) {
    auto* button = new PushButton(QString(), text, parent);
    button->setDimensions(kModelineButtonDimensions);
    button->setToolTip(toolTip);
    button->setObjectName(name);
    return button;
}

ZvLabel* modelineValueLabel(const QString& name, QWidget* parent) {
    auto* label = new ZvLabel(parent);
    label->setObjectName(name);
    // A style-sheet hook for the values beside their row labels.
    label->setProperty("propertyValue", QStringLiteral("true"));
    return label;
}

} // namespace

// Widgets get the dialog or a page as parent and are freed by Qt; only the file chooser is held by
// a smart pointer. Signals are connected near the end, when the widgets their slots touch exist
// and are laid out.
ModelineDialog::ModelineDialog(QWidget* parent)
    : ZvDialog(true, parent), modeSwitch_(new SwitchSelect(this)),
      formatBox_(new ZvDropdownMenu(this)), linkRateBox_(new ZvDropdownMenu(this)),
      preferredFormatLabel_(modelineValueLabel(QStringLiteral("modeline-preferred-format"), this)),
      autoPage_(new ZvFrame(this)), manualPage_(new ZvFrame(this)),
      edidFileLabel_(modelineValueLabel(QStringLiteral("modeline-edid-file"), this)),
      exportButton_(makeModelineButton(tr("EXPORT"), tr("Export EDID file"),
                                       QStringLiteral("modeline-export-button"), this)),
      importButton_(makeModelineButton(tr("IMPORT"), tr("Import EDID file"),
                                       QStringLiteral("modeline-import-button"), this)),
      displayButton_(makeModelineButton(
          tr("APPLY EDID FROM DISPLAY"),
          tr("Applying EDID will immediately overwrite the current EDID configuration with data "
             "from the connected display. This action cannot be undone."),
          QStringLiteral("modeline-display-button"), this)),
      applyButton_(new PushButton(QString(), tr("APPLY"), this)),
      fileChooser_(std::make_unique<EdidFileChooser>()) {
    // The dialog is held at its layout's size hint, so it follows along when showPages() swaps one
    // page for the other, and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setObjectNames(QStringLiteral("modeline-dialog"));

    modeSwitch_->setObjectName(QStringLiteral("modeline-mode-switch"));
    modeSwitch_->addItem(tr("Auto"), kModelineAuto, tr("Automatic properties from display"));
    modeSwitch_->addItem(tr("Manual"), kModelineCustom, tr("Set manual display properties"));
    modeSwitch_->setFixedHeights({{Small, 18}, {Medium, 24}, {Large, 36}, {Huge, 48}});
    titleRow()->insertWidget(1, modeSwitch_);

    formatBox_->setObjectNames(QStringLiteral("modeline-format-box"));
    formatBox_->setSizes(kModelineBoxSizes);
    // The box is passed as parent because the delegate takes font and palette from its parent
    // widget; it also makes the box the delegate's owner.
    formatBox_->setItemDelegate(new ModelineItemDelegate(formatBox_));
    linkRateBox_->setObjectNames(QStringLiteral("modeline-link-rate-box"));
    linkRateBox_->setSizes(kModelineBoxSizes);
    // The boolean is the row's user data, which emitApplied() sends on. updateData() selects by
    // position, so the false row must stay at index 0 and the true row at index 1.
    linkRateBox_->addItem(QStringLiteral("Automatic"), false);
    linkRateBox_->addItem(QStringLiteral("Maximum speed"), true);

    autoPage_->setObjectName(QStringLiteral("modeline-auto-page"));
    auto* autoGrid = new QGridLayout(autoPage_);
    autoGrid->setContentsMargins(0, 0, 0, 8);
    autoGrid->addWidget(new ZvLabel(tr("Format:"), autoPage_), 0, 0);
    auto* preferredRow = new QHBoxLayout;
    preferredRow->addWidget(preferredFormatLabel_);
    preferredRow->addStretch();
    autoGrid->addLayout(preferredRow, 0, 1);

    manualPage_->setObjectName(QStringLiteral("modeline-manual-page"));
    auto* manualGrid = new QGridLayout(manualPage_);
    manualGrid->setContentsMargins(0, 0, 0, 8);
    manualGrid->addWidget(new ZvLabel(tr("Format:"), manualPage_), 0, 0);
    manualGrid->addWidget(formatBox_, 0, 1);
    manualGrid->addWidget(new ZvLabel(tr("Link rate:"), manualPage_), 1, 0);
    manualGrid->addWidget(linkRateBox_, 1, 1);
    manualGrid->addWidget(new ZvLabel(tr("EDID file:"), manualPage_), 2, 0);
    manualGrid->addWidget(edidFileLabel_, 2, 1);
    auto* fileButtons = new QHBoxLayout;
    fileButtons->addWidget(exportButton_);
    fileButtons->addWidget(importButton_);
    fileButtons->addWidget(displayButton_);
    manualGrid->addLayout(fileButtons, 3, 1);
    manualGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 2);
    // The switch is set to Auto at the end of the constructor without a call to showPages(), so
    // the manual page has to start hidden to match.
    manualPage_->hide();

    contentRow()->addWidget(autoPage_);
    contentRow()->addWidget(manualPage_);

    displayButton_->setProperty("class", QStringLiteral("spot"));
    applyButton_->setProperty("class", QStringLiteral("green"));
    applyButton_->setObjectName(QStringLiteral("modeline-dialog-apply-button"));

    // Empties the inherited row so that Apply can be placed between Cancel and the accept button.
    // takeAt() hands over ownership of the layout item, hence the delete.
    while (QLayoutItem* item = buttonRow()->takeAt(0))
        delete item; // the widgets stay children of the dialog
    buttonRow()->addWidget(cancelButton());
    buttonRow()->addWidget(applyButton_);
    buttonRow()->addWidget(acceptButton());
    setEvenButtons(48);
    // Each call only places its second widget after its first, so the chain is made of pairs in
    // which one call's second widget is the next call's first.
    setTabOrder(formatBox_, linkRateBox_);
    setTabOrder(linkRateBox_, cancelButton());
    setTabOrder(cancelButton(), applyButton_);
    setTabOrder(applyButton_, acceptButton());

    setModal(true);
    cancelButton()->setFocus();

    connect(modeSwitch_, &SwitchSelect::clicked, this, &ModelineDialog::toggleCustom);
    connect(exportButton_, &QPushButton::clicked, this, &ModelineDialog::handleExport);
    connect(importButton_, &QPushButton::clicked, this, &ModelineDialog::handleImport);
    connect(displayButton_, &QPushButton::clicked, this, &ModelineDialog::handleReadDisplay);
    connect(applyButton_, &QPushButton::clicked, this, &ModelineDialog::handleApply);
    connect(acceptButton(), &QPushButton::clicked, this, &ModelineDialog::handleConfirm);
    connect(cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
    // Whether a choice can be applied depends on the selected row, so each index change checks
    // again. updateData() blocks this signal while it refills the box.
    connect(formatBox_, &QComboBox::currentIndexChanged, this, &ModelineDialog::enableButtons);

    modeSwitch_->setValue(kModelineAuto);
    enableButtons();
}

ModelineDialog::~ModelineDialog() = default;

// A null chooser is ignored, so fileChooser_ always holds an object and the import and export
// handlers use it without a check.
void ModelineDialog::setFileChooser(std::unique_ptr<EdidFileChooser> chooser) {
    if (chooser)
        fileChooser_ = std::move(chooser);
}

// The old model's connections to this dialog are dropped first, or both models would go on
// refreshing it. Null only detaches. The pointer is not guarded: a model about to be destroyed has
// to be replaced here before it goes.
void ModelineDialog::setModel(OutputModel* model) {
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (!model_)
        return;
    updateData(false);
    connect(model_, &QAbstractItemModel::dataChanged, this, &ModelineDialog::onDataChanged);
    // The lambda supplies the bool that modelReset does not carry. With the dialog as context
    // object, the disconnect above removes this connection too.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { updateData(false); });
}

// Reads row 0 only. Without a model the result is an invalid QVariant, which converts to an empty
// string, false or an empty list, so callers need no check of their own.
QVariant ModelineDialog::cell(int column) const {
    return model_ ? model_->data(model_->index(0, column), Qt::DisplayRole) : QVariant();
}

// The import goes first, because updateData() would otherwise list the formats of the imported
// EDID instead of the model's. Pages and buttons are updated explicitly after the switch value is
// set, without relying on its clicked signal.
void ModelineDialog::resetView() {
    forgetImport();
    updateData(false);
    // Auto needs both conditions: no override EDID, and a current modeline equal to the preferred
    // one. With an override the dialog opens in Manual even if the identifiers match; two empty
    // identifiers count as equal.
    const bool automatic =
        cell(kOverrideEdidColumn).toString().isEmpty() &&
        cell(kModelineIdColumn).toString() == cell(kPreferredModelineIdColumn).toString();
    modeSwitch_->setValue(automatic ? kModelineAuto : kModelineCustom);
    showPages();
    enableButtons();
}

bool ModelineDialog::isAuto() const { return modeSwitch_->value().toString() == kModelineAuto; }

// Precedence is import, then override, then the display's own EDID. The text is returned as
// stored: updateData() and handleExport() normalize it themselves, while emitApplied() passes it
// on unchanged.
QString ModelineDialog::getCurrentEdid() const {
    if (!importedEdid_.isEmpty())
        return importedEdid_;
    const QString override = cell(kOverrideEdidColumn).toString();
    return override.isEmpty() ? cell(kEdidColumn).toString() : override;
}

QString ModelineDialog::getCurrentEdidFilename() const {
    return importedFileName_.isEmpty() ? cell(kFileNameColumn).toString() : importedFileName_;
}

QString ModelineDialog::getPreferredModelineId() const {
    return cell(kPreferredModelineIdColumn).toString();
}

// In Auto the format box is ignored, whatever row it holds. In Manual the identifier is the row's
// user data, which is empty when no row is selected.
QString ModelineDialog::getCurrentModelineId() const {
    if (isAuto())
        return getPreferredModelineId();
    return formatBox_->currentData().toString();
}

// Refreshes everything that the model or an import determines. pick_mode is true only after an
// import, where a format of the new EDID may be picked if the model's current one is not in the
// list.
void ModelineDialog::updateData(bool pick_mode) {
    ModelineListing listing;
    listing.imported = !importedFileName_.isEmpty();
    listing.supportedModes = cell(kSupportedModesColumn).toStringList();
    listing.preferredModelineId = getPreferredModelineId();
    {
        // Refilling moves the current index through every row; buttons follow once at the end.
        const QSignalBlocker blocker(formatBox_);
        // Has to be read before fillFormatBox(), which clears the box and the selection with it.
        const QString chosen = formatBox_->currentData().toString();
        preferredFormatLabel_->setText(fillFormatBox(
            formatBox_, parseModelines(normalizedEdidHex(getCurrentEdid())), listing));
        // An empty identifier means no mode is known, so it counts as not found without a search.
        const auto find = [this](const QString& id) {
            return id.isEmpty() ? -1
                                : formatBox_->findData(id, Qt::UserRole,
                                                       Qt::MatchExactly | Qt::MatchCaseSensitive);
        };
        // The model's current modeline wins if listed. After an import the next choice is row 1:
        // row 0 is a heading, and since an import leaves no entry out, the row below it is a
        // format. Only then does the earlier selection count.
        if (const int current = find(cell(kModelineIdColumn).toString()); current >= 0)
            formatBox_->setCurrentIndex(current);
        else if (pick_mode && formatBox_->count() > 1)
            formatBox_->setCurrentIndex(1);
        else if (const int kept = find(chosen); kept >= 0)
            // Refilling cleared the box: the operator's choice stays while the list holds it.
            formatBox_->setCurrentIndex(kept);
        else if (formatBox_->currentData().toString().isEmpty())
            // The box took its first row, a heading, when it was refilled: no format is chosen.
            formatBox_->setCurrentIndex(-1);
    }

    // The label falls back from the file name to the product name and then to "--".
    QString fileLabel = getCurrentEdidFilename();
    if (fileLabel.isEmpty())
        fileLabel = cell(kProductColumn).toString();
    edidFileLabel_->setText(fileLabel.isEmpty() ? tr("--") : fileLabel);

    connected_ = cell(kConnectedColumn).toBool();
    displayButton_->setEnabled(connected_);
    linkRateBox_->setCurrentIndex(cell(kMaxLinkRateColumn).toBool() ? 1 : 0);
    // Called explicitly because the box's own signal was blocked during the refill.
    enableButtons();
}

void ModelineDialog::onDataChanged(const QModelIndex&, const QModelIndex&, const QList<int>&) {
    updateData(false);
}

void ModelineDialog::showPages() {
    const bool automatic = isAuto();
    autoPage_->setVisible(automatic);
    manualPage_->setVisible(!automatic);
}

void ModelineDialog::toggleCustom() {
    showPages();
    enableButtons();
}

// Auto can be applied without an EDID or a format. Manual needs both, so it stays disabled while
// no row with an identifier is selected.
void ModelineDialog::enableButtons() {
    const bool haveEdid = !getCurrentEdid().isEmpty();
    exportButton_->setEnabled(haveEdid);
    const bool canApply = isAuto() || (haveEdid && !formatBox_->currentData().toString().isEmpty());
    applyButton_->setEnabled(canApply);
    acceptButton()->setEnabled(canApply);
}

// Both strings are set and cleared together: updateData() recognizes an import by its file name,
// getCurrentEdid() by its data, and the two must agree.
void ModelineDialog::forgetImport() {
    importedFileName_.clear();
    importedEdid_.clear();
}

void ModelineDialog::emitApplied() {
    const bool maxLinkRate = linkRateBox_->currentData().toBool();
    Q_EMIT applied(isAuto(), getCurrentEdidFilename(), getCurrentEdid(), getCurrentModelineId(),
                   maxLinkRate);
}

// The signal's arguments are read from the import, so it can be forgotten only after emitting. The
// dialog stays open, and later refreshes use the model's EDID again.
void ModelineDialog::handleApply() {
    emitApplied();
    forgetImport();
}

void ModelineDialog::handleConfirm() {
    emitApplied();
    accept();
}

// An import left in place would hide whatever EDID the model reports next. The view is not
// refreshed here but when the model signals a change.
void ModelineDialog::handleReadDisplay() {
    forgetImport();
    if (model_)
        model_->resetEdid();
}

// An empty path counts as a cancelled choice. A file that cannot be read or interpreted leaves any
// earlier import as it was, since the members are assigned only after both checks.
void ModelineDialog::handleImport() {
    const QString path = fileChooser_->importFileName(this);
    if (path.isEmpty())
        return;
    QString problem;
    const QString edid = readEdidFile(path, &problem);
    // The content is examined only if reading succeeded, so a read error keeps its own message for
    // the log.
    if (problem.isEmpty())
        problem = edidHexProblem(edid);
    if (!problem.isEmpty()) {
        qWarning().noquote() << "EDID file" << path << "refused:" << problem;
        displayErrorDialog(tr("Error importing EDID file"), tr("Cannot interpret file content."));
        return;
    }
    // Both members must be set before updateData(true), which reads them to build the list and the
    // file label. The folder part of the path is dropped.
    importedFileName_ = QFileInfo(path).fileName();
    importedEdid_ = edid;
    updateData(true);
}

void ModelineDialog::handleExport() {
    // The EDID shown (an import, an override or the monitor's own): what the operator sees in
    // the list is what the file holds.
    const QString edid = normalizedEdidHex(getCurrentEdid());
    if (edid.isEmpty()) {
        displayErrorDialog(tr("Error exporting EDID file"), tr("There is no EDID to export."));
        return;
    }
    // Read again after the chooser returns, to decide the format of a path that has no suffix.
    QString defaultSuffix = QStringLiteral("bin");
    const QString path =
        fileChooser_->exportFileName(cell(kProductColumn).toString(), defaultSuffix);
    if (path.isEmpty())
        return;
    // The last suffix decides: "monitor.v2.bin" is a binary file.
    const QString suffix = QFileInfo(path).suffix();
    // "monitor.bin" and "monitor.BIN" are written as binary, "monitor.txt" as text, and plain
    // "monitor" follows defaultSuffix.
    const bool binary = suffix.isEmpty()
                            ? defaultSuffix == QLatin1String("bin")
                            : (suffix == QLatin1String("bin") || suffix == QLatin1String("BIN"));
    if (binary ? writeBinaryFile(path, edid) : writeTextFile(path, edid))
        return;
    displayErrorDialog(tr("Error exporting EDID file"),
                       binary ? tr("Could not open binary file for writing.")
                              : tr("Could not open text file for writing."));
}

// The dialog has no parent to free it, so it deletes itself on closing. show() returns at once:
// callers carry on without waiting for the user.
void ModelineDialog::displayErrorDialog(const QString& title, const QString& text) {
    auto* dialog = new ErrorDialog(nullptr);
    dialog->setObjectName(QStringLiteral("modeline-error-dialog"));
    dialog->setTitle(title);
    dialog->setErrorText(text);
    dialog->setConfirmButtonText(tr("CLOSE"));
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

} // namespace tessarine
