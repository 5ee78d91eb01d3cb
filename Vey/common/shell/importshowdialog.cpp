/*
 * Asks for a show file and the sections to take from it, then hands both to importShow(). Typing,
 * ticking and browsing lead to importsChanged(), which rebuilds the key list and decides whether
 * IMPORT can be pressed. sectionKeys() ties each box to its key and serves connecting, collecting
 * and resetting the boxes alike. Each show starts over with an empty path and all boxes ticked.
 */
#include "common/shell/importshowdialog.h"

#include "common/widgets/pushbutton.h"
#include "common/widgets/stringedit.h"
#include "common/widgets/zvcheckbox.h"
#include "common/widgets/zvframe.h"
#include "common/widgets/zvlabel.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

ImportShowDialog::ImportShowDialog(QWidget* parent)
    : ZvDialog(true, parent), fileEdit_(new StringEdit(this)),
      browseButton_(new PushButton(QStringLiteral(":/icons/folder_open.svg"),
                                   QStringLiteral("  ") + tr("BROWSE"), this)),
      importSection_(new ZvFrame(this)), videoCheckBox_(new ZvCheckBox(this)),
      audioCheckBox_(new ZvCheckBox(this)), playbackCheckBox_(new ZvCheckBox(this)),
      mediaLibraryCheckBox_(new ZvCheckBox(this)), timecodeCheckBox_(new ZvCheckBox(this)),
      discoveryCheckBox_(new ZvCheckBox(this)) {
    setModal(true);
    setTitle(tr("Import show"));
    fileEdit_->setPlaceholderText(tr("Select show file"));
    // textEdited comes from the user's edits, not from setText(), so code that sets the path has
    // to update the button itself.
    connect(fileEdit_, &QLineEdit::textEdited, this, &ImportShowDialog::importsChanged);

    auto* fileRow = new QHBoxLayout;
    fileRow->setContentsMargins(0, 0, 8, 8);
    fileRow->setSpacing(8);
    fileRow->addWidget(new ZvLabel(tr("Show file:")));
    fileRow->addWidget(fileEdit_);
    fileRow->addWidget(browseButton_);

    initImportSection();
    setButtons();

    contentRow()->addLayout(fileRow);
    contentRow()->addWidget(importSection_);
    cancelButton()->setFocus(Qt::OtherFocusReason);
    setEvenButtons(48);
}

// The returned row has no parent yet; adding it to the grid passes on its ownership. The label's
// stretch of 1 gives it the spare width, so the box stays beside it at its own size.
QHBoxLayout* ImportShowDialog::getCheckBox(ZvCheckBox* checkBox, ZvLabel* label) const {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(checkBox);
    row->addWidget(label, 1);
    return row;
}

void ImportShowDialog::initImportSection() {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 8, 0, 8);
    grid->setHorizontalSpacing(24);
    // stateChanged: Qt 6.4 has no checkStateChanged.
    for (const auto& section : sectionKeys())
        connect(section.first, &QCheckBox::stateChanged, this, &ImportShowDialog::importsChanged);

    grid->addWidget(
        (new ZvLabel(tr("Include from import")))->withName(QStringLiteral("SectionLabel")), 0, 0);
    struct Section {
        ZvCheckBox* box;
        QString label;
        int row;
        int column;
    };
    // Grid positions only: this order differs from the order of the keys. A new section needs an
    // entry here and in sectionKeys(), whose array size is fixed at 6.
    const Section sections[] = {
        {audioCheckBox_, tr("Audio configuration"), 1, 0},
        {mediaLibraryCheckBox_, tr("Media library"), 1, 1},
        {playbackCheckBox_, tr("Playback configuration"), 2, 0},
        {videoCheckBox_, tr("Video configuration"), 2, 1},
        {timecodeCheckBox_, tr("Timecode configuration"), 3, 0},
        {discoveryCheckBox_, tr("Discovery configuration"), 3, 1},
    };
    for (const Section& section : sections)
        grid->addLayout(getCheckBox(section.box, new ZvLabel(section.label)), section.row,
                        section.column);

    audioCheckBox_->setToolTip(tr("Import audio device configuration."));
    mediaLibraryCheckBox_->setToolTip(tr("Import collections, playlists and cues."));
    playbackCheckBox_->setToolTip(
        tr("Import active media or playlist for PGM/PRW, volume controls and PGM autostart."));
    videoCheckBox_->setToolTip(tr("Import display settings, including output targets, output "
                                  "modes, used video formats and background color."));
    timecodeCheckBox_->setToolTip(tr("Import timecode offsets."));
    discoveryCheckBox_->setToolTip(tr("Import network discovery configuration."));
    importSection_->setLayout(grid);
}

void ImportShowDialog::setButtons() {
    browseButton_->setToolTip(tr("Browse Show files"));
    // The first byte is alpha: 0xCC is 204 of 255, so this is white at 80 %.
    browseButton_->setDefaultColor(QColor::fromRgba(0xCCFFFFFF));
    browseButton_->setDimensions(
        {{Small, {9, 18}}, {Medium, {12, 24}}, {Large, {18, 36}}, {Huge, {24, 48}}});
    browseButton_->setIconSizes(QMap<FontSize, QSize>{
        {Small, {9, 9}}, {Medium, {12, 12}}, {Large, {18, 18}}, {Huge, {24, 24}}});
    connect(browseButton_, &QAbstractButton::clicked, this, &ImportShowDialog::handleBrowse);

    cancelButton()->setText(tr("CANCEL"));
    // clicked(false) ends the dialog with 0.
    connect(cancelButton(), &QAbstractButton::clicked, this, &QDialog::done);
    acceptButton()->setText(tr("IMPORT"));
    acceptButton()->setEnabled(false);
    connect(acceptButton(), &QAbstractButton::clicked, this, &ImportShowDialog::handleConfirm);
}

void ImportShowDialog::handleBrowse() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Import Show file"), QString(),
                                                      tr("Show Files (*.show)"));
    // Cancelling the file dialog gives an empty path, and what was typed before is kept.
    if (path.isEmpty())
        return;
    fileEdit_->setText(path);
    // With the cursor at the end, a long path shows its file name.
    fileEdit_->setCursorPosition(static_cast<int>(path.size()));
    importsChanged();
}

void ImportShowDialog::handleConfirm() {
    // Emitted before accept(), so directly connected slots run while the dialog is still open.
    // imports_ needs no rebuilding here, since each change of a box has already done it.
    Q_EMIT importShow(fileEdit_->text(), imports_);
    accept();
}

// The server reads the keys in this order, whatever order they were ticked in.
std::array<std::pair<ZvCheckBox*, const char*>, 6> ImportShowDialog::sectionKeys() const {
    return {{
        {videoCheckBox_, "output"},
        {audioCheckBox_, "audio"},
        {playbackCheckBox_, "playback"},
        {mediaLibraryCheckBox_, "medialibrary"},
        {timecodeCheckBox_, "timecode"},
        {discoveryCheckBox_, "discovery"},
    }};
}

// Rebuilt from nothing, so no key appears twice: with audio and timecode ticked the list is audio,
// timecode. With every box cleared the button is off even if a path is given.
void ImportShowDialog::importsChanged() {
    imports_.clear();
    for (const auto& [box, key] : sectionKeys())
        if (box->isChecked())
            imports_.append(QString::fromLatin1(key));
    acceptButton()->setEnabled(!imports_.isEmpty() && !fileEdit_->text().isEmpty());
}

void ImportShowDialog::showEvent(QShowEvent* event) {
    // Not the base's: the dialog is not centred again on every show.
    QDialog::showEvent(event);
    fileEdit_->setText(QString());
    for (const auto& section : sectionKeys())
        section.first->setChecked(true);
    // Needed on a second show: clearing the text emits no textEdited and boxes that were already
    // ticked emit no stateChanged, so the button could still be on from the last time.
    acceptButton()->setEnabled(false);
}

void ImportShowDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Passed on, the key would reach QDialog, which presses its default button if it has one. With
    // the focus gone, a second Return takes that way.
    if (enter && fileEdit_->hasFocus()) {
        // Return only settles the path; it does not accept the dialog.
        fileEdit_->clearFocus();
        importsChanged();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tessarine
