#pragma once
// The settings panel of one video output: what the server reports of the output and its monitor,
// and the three things the operator changes there (the feed it shows, its display mode or EDID
// override, and the background colour of that feed). Reads and writes through the output model.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace tessarine {

class Collapse;
class ColorBox;
class ConfirmationDialog;
class IconButton;
class ModelineDialog;
class OutputModel;
class PushButton;
class SwitchSelect;
class ZvLabel;

class VEY_EXPORT VideoOutputConfiguration : public QWidget {
    Q_OBJECT
public:
    explicit VideoOutputConfiguration(int outputNumber, QWidget* parent = nullptr);
    ~VideoOutputConfiguration() override;

    void setServerName(const QString& name);
    void setModel(OutputModel* model);
    // Needs a model.
    void updateData();

    SwitchSelect* targetSwitch() const;
    ColorBox* colorBox() const;
    PushButton* editButton() const;
    IconButton* errorIcon() const;
    Collapse* statusSection() const;
    // Made when the edit dialog is first opened; null before.
    ModelineDialog* modelineDialog() const;
    // Created at the first target change.
    ConfirmationDialog* confirmationDialog() const;
    QString currentTarget() const;

public Q_SLOTS:
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles = QList<int>());
    void openEditDialog();
    void handleTargetChange();
    void performTargetChange();
    void cancelTargetChange();
    void handleModelineIdChange(bool is_auto, const QString& edidFilename, const QString& edid,
                                const QString& modelineId, bool maxLinkRate);
    void handleBackgroundColorChange(const QColor& color);

private:
    void buildStatusSection();

    int outputNumber_;
    QString serverName_;
    ZvLabel* display_;
    ZvLabel* resolution_;
    ZvLabel* refreshRate_;
    ZvLabel* formatSize_;
    ZvLabel* signalSize_;
    ZvLabel* polarity_;
    ZvLabel* scanType_;
    ZvLabel* fieldFrequency_;
    ZvLabel* lineFrequency_;
    ZvLabel* colorDepth_;
    ZvLabel* colorSpace_;
    ZvLabel* currentLink_;
    ZvLabel* maximumLink_;
    ZvLabel* subconnector_;
    ZvLabel* fecSink_;
    ZvLabel* dscSink_;
    SwitchSelect* targetSwitch_;
    PushButton* editButton_;
    IconButton* errorIcon_;
    OutputModel* model_ = nullptr;
    ModelineDialog* modelineDialog_ = nullptr;
    ColorBox* colorBox_;
    ZvLabel* colorLabel_;
    ConfirmationDialog* confirmationDialog_ = nullptr;
    Collapse* statusSection_;
    QString currentTarget_;
};

} // namespace tessarine
