#pragma once
// The OUTPUTS page of the main window as one widget: the chassis view and the output view side
// by side in a splitter whose sizes are kept in the OUTPUTS_SPLITTER option.
#include "common/vey_export.h"

class QWidget;

namespace tessarine {

class ZvSplitter;

// The splitter's panes are the ChassisView (0) and the OutputView (1), neither collapsible.
// The stored sizes are not applied here: the caller calls restoreConfiguration() once the page
// is in place.
VEY_EXPORT ZvSplitter* createOutputsPage(QWidget* parent = nullptr);

} // namespace tessarine
