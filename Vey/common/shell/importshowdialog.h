#pragma once
// Lets the operator pick a show file and the sections of it that the server is to take over.
// Accepting emits importShow with the path and the keys of the ticked sections, which the show
// manager uploads; every show of the dialog starts from an empty path with all sections ticked.
#include "common/widgets/zvdialog.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <utility>

class QHBoxLayout;

namespace tessarine {

class PushButton;
class StringEdit;
class ZvCheckBox;
class ZvFrame;
class ZvLabel;

class VEY_EXPORT ImportShowDialog : public ZvDialog {
    Q_OBJECT
public:
    explicit ImportShowDialog(QWidget* parent = nullptr);

    // A new row of the check box and its label, which takes the spare width.
    QHBoxLayout* getCheckBox(ZvCheckBox* checkBox, ZvLabel* label) const;

Q_SIGNALS:
    void importShow(QString fileName, QList<QString> imports);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void handleBrowse();
    void handleConfirm();
    void importsChanged();

private:
    void initImportSection();
    void setButtons();
    // Each section's check box with its key for the server.
    std::array<std::pair<ZvCheckBox*, const char*>, 6> sectionKeys() const;

    StringEdit* fileEdit_;
    PushButton* browseButton_;
    ZvFrame* importSection_;
    ZvCheckBox* videoCheckBox_;
    ZvCheckBox* audioCheckBox_;
    ZvCheckBox* playbackCheckBox_;
    ZvCheckBox* mediaLibraryCheckBox_;
    ZvCheckBox* timecodeCheckBox_;
    ZvCheckBox* discoveryCheckBox_;
    QList<QString> imports_;
};

} // namespace tessarine
