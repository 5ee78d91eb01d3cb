/*
 * Builds the page by creating both views as children of one splitter and then fixing their order.
 */
#include "common/outputs/outputspage.h"

#include "common/config/configuration.h"
#include "common/outputs/chassisview.h"
#include "common/outputs/outputview.h"
#include "common/session/session.h"
#include "common/widgets/zvsplitter.h"

namespace tessarine {

ZvSplitter* createOutputsPage(QWidget* parent) {
    auto* splitter = new ZvSplitter(Qt::Horizontal, parent);
    splitter->setObjectName(QStringLiteral("outputsPage"));
    auto* chassis = new ChassisView(splitter);
    auto* outputs = new OutputView(splitter);
    splitter->setDefaultSizes({1200, 400});
    Session* session = Session::instance();
    // Without a session or its configuration the page still works, starting from the default
    // sizes.
    if (session && session->configuration())
        splitter->setConfiguration(session->configuration(), ConfigurationOption::OUTPUTS_SPLITTER,
                                   QString());
    // Adding the panes in this order gives them the indexes 0 and 1 that setCollapsible() needs
    // below.
    splitter->addWidget(chassis);
    splitter->addWidget(outputs);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    return splitter;
}

} // namespace tessarine
