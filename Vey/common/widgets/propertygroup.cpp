/*
 * Stacks horizontal rows in a vertical layout; currentRow_ points to the newest one, which alone
 * receives further pairs.
 */
#include "common/widgets/propertygroup.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace tessarine {

PropertyGroup::PropertyGroup(QWidget* parent) : QFrame(parent), mainLayout_(new QVBoxLayout) {
    setLayout(mainLayout_);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // addWidget() writes to currentRow_, so a first row has to exist from the start.
    nextRow();
}

void PropertyGroup::nextRow() {
    currentRow_ = new QHBoxLayout;
    currentRow_->setContentsMargins(15, 15, 15, 15);
    currentRow_->setSpacing(15);
    mainLayout_->addLayout(currentRow_, 0);
}

void PropertyGroup::addWidget(const QString& caption, QWidget* widget) {
    auto* pair = new QVBoxLayout;
    pair->addWidget(new QLabel(caption), 0);
    pair->addWidget(widget, 0);
    currentRow_->addLayout(pair, 0);
    currentRow_->addStretch(0);
}

} // namespace tessarine
