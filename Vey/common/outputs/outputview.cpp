/*
 * Lays out the pane and connects it to the session. The constructor puts a fixed header above a
 * scroll area whose accordion holds the three output sections, then applies the text size and
 * follows its changes to keep the pane wide enough. The header's button opens a menu whose one
 * action runs resetOutputs(), which looks up the system object in the session's object tree and
 * sends it a command.
 */
#include "common/outputs/outputview.h"

#include "common/commands/invokemethodcommand.h"
#include "common/config/configuration.h"
#include "common/models/objecttreemodel.h"
#include "common/outputs/audiooutputitem.h"
#include "common/outputs/outputitem.h"
#include "common/session/session.h"
#include "common/widgets/accordion.h"
#include "common/widgets/textsize.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/zvlabel.h"
#include "common/widgets/zvmenu.h"

#include <QtCore/QDebug>
#include <QtGui/QCursor>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

OutputView::OutputView(QWidget* parent) : ZvFrame(parent) {
    setObjectName(QStringLiteral("playerTab-outputs-widget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* header = new QHBoxLayout;
    header_ = new ZvLabel(tr("Properties"), this);
    header_->setProperty("title", true);
    menuButton_ = new ContextMenuButton(this);
    header->addWidget(header_);
    // The expanding spacer pushes the menu button to the right edge, away from the title.
    header->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    header->addWidget(menuButton_);
    layout->addLayout(header);

    auto* scroll = new QScrollArea(this);
    // The content follows the width of the scroll area. As the horizontal scroll bar is off,
    // updateMinimumWidth() has to keep the pane from cutting off the sections.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    accordion_ = new Accordion(content);
    accordion_->setSpacing(16);
    contentLayout->addWidget(accordion_);
    // The stretch takes the spare height, so that collapsed sections stay at the top.
    contentLayout->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll);

    // Made in the accordion that shows them: moved there once built, all of each was styled
    // again.
    outputs_[0] = new OutputItem(0, accordion_);
    outputs_[1] = new OutputItem(1, accordion_);
    audio_ = new AudioOutputItem(accordion_);
    accordion_->addCollapse(outputs_[0]);
    accordion_->addCollapse(outputs_[1]);
    accordion_->addCollapse(audio_);

    connect(menuButton_, &QAbstractButton::clicked, this, &OutputView::showContextMenu);
    if (Session* session = Session::instance())
        if (Configuration* configuration = session->configuration()) {
            // optionChanged reports only later changes, so the current text size is applied once
            // by hand.
            onStyleChange(ConfigurationOption::TEXT_SIZE,
                          configuration->value(ConfigurationOption::TEXT_SIZE));
            connect(configuration, &Configuration::optionChanged, this, &OutputView::onStyleChange);
        }
}

void OutputView::showContextMenu() {
    auto* menu = new ZvMenu(this);
    // A new menu is made for each click. Without this attribute they would pile up as children of
    // the view until it is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(tr("Reset to defaults")), &QAction::triggered, this,
            &OutputView::resetOutputs);
    menu->popup(QCursor::pos());
}

void OutputView::resetOutputs() {
    Session* session = Session::instance();
    // Stays null when the session has no object tree or the path is not in it; init() then gets
    // the null object.
    Object* system = nullptr;
    if (session && session->objectTreeModel()) {
        const QModelIndex index =
            session->objectTreeModel()->index(QStringLiteral("/device/system"));
        if (index.isValid())
            system = static_cast<Object*>(index.data(ObjectTreeModel::ObjectRole).value<void*>());
    }
    auto* command = new InvokeMethodCommand;
    command->setText(tr("Reset outputs"));
    if (!session || !command->init(system, QStringLiteral("resetOutputConfiguration"), {})) {
        qWarning() << "Failed to reset outputs";
        // The command was not passed to the session, so it is still owned here.
        delete command;
        return;
    }
    session->executeCommand(command);
}

void OutputView::updateMinimumWidth(FontSize size) {
    // Indexed by the font size itself, so Small to Huge must stay the values 0 to 3 in that order.
    // The range check keeps other values from reading outside the table.
    static constexpr int widths[] = {342, 420, 630, 840};
    if (size < Small || size > Huge)
        return;
    setMinimumWidth(widths[size]);
}

// Receives changes of all options and must ignore the others, whose values are no font sizes.
void OutputView::onStyleChange(ConfigurationOption option, const QVariant& value) {
    if (option != ConfigurationOption::TEXT_SIZE)
        return;
    updateMinimumWidth(fontSizeFromVariant(value));
}

// Any index but 0 and 1 gives null instead of reading past the array.
OutputItem* OutputView::outputItem(int index) const {
    return index == 0 || index == 1 ? outputs_[index] : nullptr;
}
AudioOutputItem* OutputView::audioOutputItem() const { return audio_; }
ContextMenuButton* OutputView::contextMenuButton() const { return menuButton_; }

} // namespace tessarine
