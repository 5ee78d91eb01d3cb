#pragma once
// The right-hand pane of the OUTPUTS page: one section per output of the server (the two video
// outputs and the audio outputs) under a "Properties" header whose menu resets the server's
// output configuration to its defaults.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"
#include "common/widgets/zvframe.h"

#include <QtCore/QVariant>

namespace tessarine {

class Accordion;
class AudioOutputItem;
class ContextMenuButton;
class OutputItem;
class ZvLabel;

class VEY_EXPORT OutputView : public ZvFrame {
    Q_OBJECT
public:
    explicit OutputView(QWidget* parent = nullptr);

    void showContextMenu();
    void resetOutputs();
    void updateMinimumWidth(FontSize size);

    OutputItem* outputItem(int index) const;
    AudioOutputItem* audioOutputItem() const;
    ContextMenuButton* contextMenuButton() const;

public Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption option, const QVariant& value);

private:
    Accordion* accordion_;
    ZvLabel* header_;
    ContextMenuButton* menuButton_;
    OutputItem* outputs_[2];
    AudioOutputItem* audio_;
};

} // namespace tessarine
