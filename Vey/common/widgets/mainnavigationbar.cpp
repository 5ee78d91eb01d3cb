/*
 * Lays out a bar as two expanding containers with a logo between them and tracks which tab button
 * is active. A click on a tab and setActiveTab() do the same: activeTab_ is stored, the tabs'
 * "selected" properties are refreshed, then tabSelected() is emitted. Resizing and showing the bar
 * both measure the gaps beside the logo again. The spacer in each container fixes the item
 * positions that insertion and measuring rely on.
 */
#include "common/widgets/mainnavigationbar.h"

#include "common/widgets/iconbutton.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvframe.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpacerItem>

namespace tessarine {

namespace {

ZvFrame* mainNavigationContainer() {
    auto* container = new ZvFrame;
    container->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    // Tabs are inserted before this spacer and so stay on the left; extra buttons are appended
    // after it and are pushed to the right.
    layout->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return container;
}

// A gap this small leaves the logo no room of its own.
constexpr int kLogoGap = 16;

} // namespace

MainNavigationBar::MainNavigationBar(QWidget* parent)
    : QFrame(parent), tabsContainer_(mainNavigationContainer()),
      buttonsContainer_(mainNavigationContainer()), barLayout_(new QHBoxLayout) {
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    barLayout_->setContentsMargins(14, 6, 0, 6);
    barLayout_->setSpacing(8);
    barLayout_->addWidget(tabsContainer_);
    // setLogo() appends to the bar's layout, so calling it between the two addWidget() calls is
    // what puts the logo in the middle.
    setLogo();
    barLayout_->addWidget(buttonsContainer_);
    setLayout(barLayout_);
}

void MainNavigationBar::setLogo() {
    logo_ = new IconButton(QStringLiteral(":/icons/zv_logo.svg"), nullptr);
    logo_->setObjectName(QStringLiteral("mainNavigationBar-logo"));
    // Disabled so that it takes no clicks, which is why the colour is set for the disabled state.
    logo_->setEnabled(false);
    logo_->setDisabledColor(Qt::white);
    logo_->setIconSizes(QSize(166, 24));
    barLayout_->addWidget(logo_);
}

void MainNavigationBar::addMainMenu(QWidget* menu) {
    static_cast<QHBoxLayout*>(tabsContainer_->layout())->insertWidget(0, menu);
}

void MainNavigationBar::addButton(QWidget* button) {
    buttonsContainer_->layout()->addWidget(button);
}

void MainNavigationBar::addTab(int id, PushButton* button) {
    setPropertyAndRepolish(button, "class", QStringLiteral("NavButton"));
    tabs_.insert(id, button);
    auto* layout = static_cast<QHBoxLayout*>(tabsContainer_->layout());
    // The spacer is the last item, so count() - 1 inserts just before it: with a menu, one tab and
    // the spacer, count() is 3 and the new tab gets index 2.
    layout->insertWidget(layout->count() - 1, button);
    connect(button, &QPushButton::clicked, this, [this, id] {
        activeTab_ = id;
        updateTabStyles();
        emit tabSelected(id);
    });
    updateTabStyles();
}

void MainNavigationBar::updateTabStyles() {
    for (auto it = tabs_.cbegin(); it != tabs_.cend(); ++it)
        setPropertyAndRepolish(it.value(), "selected", it.key() == activeTab_);
}

int MainNavigationBar::activeTab() const { return activeTab_; }

void MainNavigationBar::setActiveTab(int id) {
    // The id is not looked up in tabs_: an unknown one leaves no tab selected and is still
    // reported.
    activeTab_ = id;
    updateTabStyles();
    emit tabSelected(id);
}

void MainNavigationBar::setEnabled(int id) {
    if (PushButton* tab = tabs_.value(id))
        tab->setEnabled(true);
}

void MainNavigationBar::setDisabled(int id) {
    if (PushButton* tab = tabs_.value(id))
        tab->setEnabled(false);
}

IconButton* MainNavigationBar::logo() const { return logo_; }

void MainNavigationBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    updateLogoVisibility();
}

// A bar resized before it is first shown gets its resize event before the containers have laid
// out their widgets; once shown, they have.
void MainNavigationBar::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    updateLogoVisibility();
}

void MainNavigationBar::updateLogoVisibility() {
    // Both gaps are measured in the bar's coordinates: from the last widget before the tabs'
    // spacer to the logo, and from the logo to the first extra button. A missing widget
    // counts as an edge at 0.
    QLayout* tabs = tabsContainer_->layout();
    int lastTabEdge = 0;
    // The spacer is last here, so the rightmost tab or menu is at count() - 2; a count below two
    // means there is neither.
    if (tabs->count() >= 2) {
        if (QWidget* widget = tabs->itemAt(tabs->count() - 2)->widget())
            lastTabEdge = tabsContainer_->mapToParent(widget->geometry().topRight()).x();
    }
    const int leftGap = logo_->x() - lastTabEdge;
    QLayout* buttons = buttonsContainer_->layout();
    int firstButtonEdge = 0;
    // Here the spacer is item 0, so the first extra button is item 1.
    if (buttons->count() >= 2) {
        if (QWidget* widget = buttons->itemAt(1)->widget())
            firstButtonEdge = buttonsContainer_->mapToParent(widget->pos()).x();
    }
    const int rightGap = firstButtonEdge - logo_->geometry().right();
    // Both gaps must be small: 10 and 40 keep the logo, 10 and 16 hide it.
    logo_->setVisible(!(leftGap <= kLogoGap && rightGap <= kLogoGap));
}

} // namespace tessarine
