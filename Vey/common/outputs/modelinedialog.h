#pragma once
// Chooses how one video output drives its display: the mode its monitor prefers, or a mode,
// link rate and optionally an imported EDID chosen by hand. Also exports the EDID shown and
// makes the server read the display's own EDID again. The choice leaves through `applied`.
#include "common/widgets/zvdialog.h"

#include <QtCore/QList>
#include <QtCore/QModelIndex>
#include <QtCore/QString>

#include <memory>

namespace tessarine {

class EdidFileChooser;
class OutputModel;
class PushButton;
class SwitchSelect;
class ZvDropdownMenu;
class ZvFrame;
class ZvLabel;

class VEY_EXPORT ModelineDialog : public ZvDialog {
    Q_OBJECT
public:
    explicit ModelineDialog(QWidget* parent = nullptr);
    ~ModelineDialog() override;

    // Not owned.
    void setModel(OutputModel* model);
    // Before each showing: forgets an import and picks the mode from the output's state.
    void resetView();

    bool isAuto() const;
    QString getCurrentEdid() const;
    QString getCurrentEdidFilename() const;
    QString getPreferredModelineId() const;
    QString getCurrentModelineId() const;

    // Replaces the file dialogs of import and export.
    void setFileChooser(std::unique_ptr<EdidFileChooser> chooser);

Q_SIGNALS:
    void applied(bool is_auto, QString edidFilename, QString edid, QString modelineId,
                 bool maxLinkRate);

private Q_SLOTS:
    void updateData(bool pick_mode = false);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles);
    void toggleCustom();
    void handleExport();
    void handleImport();
    void handleReadDisplay();
    void handleApply();
    void handleConfirm();
    void enableButtons();

private:
    QVariant cell(int column) const;
    void showPages();
    void forgetImport();
    void emitApplied();
    static void displayErrorDialog(const QString& title, const QString& text);

    OutputModel* model_ = nullptr;
    SwitchSelect* modeSwitch_;
    ZvDropdownMenu* formatBox_;
    ZvDropdownMenu* linkRateBox_;
    ZvLabel* preferredFormatLabel_;
    ZvFrame* autoPage_;
    ZvFrame* manualPage_;
    ZvLabel* edidFileLabel_;
    PushButton* exportButton_;
    PushButton* importButton_;
    PushButton* displayButton_;
    PushButton* applyButton_;
    bool connected_ = false;
    QString importedFileName_;
    QString importedEdid_;
    std::unique_ptr<EdidFileChooser> fileChooser_;
};

} // namespace tessarine
