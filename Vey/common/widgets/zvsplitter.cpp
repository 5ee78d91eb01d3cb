#include "common/widgets/zvsplitter.h"

#include "common/config/configuration.h"
#include "common/widgets/collapse.h"
#include "common/widgets/titlewidget.h"
#include "common/widgets/zvsplitterhandle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QScopedValueRollback>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace tessarine {

ZvSplitter::ZvSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    connect(this, &QSplitter::splitterMoved, this, &ZvSplitter::saveConfiguration);
}

QSplitterHandle* ZvSplitter::createHandle() {
    auto* handle = new ZvSplitterHandle(orientation(), this);
    connect(handle, &ZvSplitterHandle::mousePrecedesHandle, this, &ZvSplitter::handleMousePrecedes);
    connect(handle, &ZvSplitterHandle::mouseTrailsHandle, this, &ZvSplitter::handleMouseTrails);
    connect(handle, &ZvSplitterHandle::dragStarted, this, &ZvSplitter::handleDragStarted);
    return handle;
}

QString ZvSplitter::collapseObjectName(const QString& title) {
    QString name;
    bool pendingDash = false;
    for (const QChar c : title) {
        if (c.isSpace()) {
            pendingDash = !name.isEmpty();
            continue;
        }
        if (!c.isLetterOrNumber())
            continue;
        if (pendingDash)
            name += QLatin1Char('-');
        pendingDash = false;
        name += c.toLower();
    }
    const bool startsWithLatinLetter =
        !name.isEmpty() && name.front() >= QLatin1Char('a') && name.front() <= QLatin1Char('z');
    const bool startsWithOtherCapital =
        !name.isEmpty() && name.front().unicode() > 127 && name.front().isUpper();
    if (!startsWithLatinLetter && !startsWithOtherCapital)
        name.prepend(QLatin1Char('a'));
    return name + QStringLiteral("-collapse");
}

Collapse* ZvSplitter::makeCollapse(const QString& title, int collapsedSize) {
    const bool first = collapsibles_.isEmpty();
    Collapse* wrapper = nullptr;
    TitleWidget* titleBar = nullptr;
    const QScopedValueRollback making(makingCollapse_, true);
    if (orientation() == Qt::Horizontal) {
        wrapper = new HorizontalCollapse(first, this);
        titleBar = new TitleWidget(title, Qt::Vertical, first ? Qt::RightArrow : Qt::LeftArrow);
    } else {
        wrapper = new VerticalCollapse(first, this);
        wrapper->setCollapsedSize(collapsedSize);
        titleBar = new TitleWidget(title, Qt::Horizontal, first ? Qt::DownArrow : Qt::UpArrow);
    }
    wrapper->setObjectName(collapseObjectName(title));
    connect(titleBar, &TitleWidget::expandClicked, this, [this, wrapper](bool expanded) {
        const int index = indexOf(wrapper);
        if (index == 0) {
            if (expanded)
                expandFirstWidget();
            else
                collapseFirstWidget();
        } else if (index > 1) {
            // A pane past the second opens and folds alone: the first two keep their pair.
            wrapper->setExpanded(expanded);
        } else {
            if (expanded)
                expandSecondWidget();
            else
                collapseSecondWidget();
        }
        saveConfiguration();
        emit paneToggledByOperator();
    });
    connect(wrapper, &Collapse::changed, titleBar,
            [wrapper, titleBar] { titleBar->setExpanded(wrapper->isExpanded()); });
    connect(wrapper, &Collapse::split, this, [this] {
        followsDefaults_ = false;
        setSizes({1, 1});
    });
    connect(wrapper, &Collapse::minimize, this, [this] {
        followsDefaults_ = false;
        setSizes({100000, 1});
    });
    wrapper->titleLayout()->addWidget(titleBar);
    return wrapper;
}

void ZvSplitter::childEvent(QChildEvent* event) {
    // QSplitter takes in a widget born in it at once, and lays out all its panes for it; a
    // pane is laid out again when it is placed. Made while a page held thousands of players,
    // each pane cost two walks of all of them instead of one.
    if (makingCollapse_ && event->added())
        return;
    QSplitter::childEvent(event);
}

QWidget* ZvSplitter::prepareCollapsible(const QString& title, int collapsedSize) {
    Collapse* wrapper = makeCollapse(title, collapsedSize);
    prepared_.insert(wrapper->contentWidget(), wrapper);
    return wrapper->contentWidget();
}

void ZvSplitter::abandonCollapsible(QWidget* room) { delete prepared_.take(room); }

void ZvSplitter::addCollapsibleWidget(QWidget* widget, const QString& title, int collapsedSize,
                                      bool shown) {
    Collapse* wrapper = prepared_.take(widget->parentWidget());
    if (!wrapper)
        wrapper = makeCollapse(title, collapsedSize);
    else if (orientation() == Qt::Vertical)
        // Known only once the widget is made, as a pane's least height often is.
        wrapper->setCollapsedSize(collapsedSize);
    wrapper->contentLayout()->addWidget(widget);
    if (!shown)
        wrapper->hide();
    // Its place is known before it is shown, where it is styled the first time: given then,
    // the flags cost no second styling. The splitter holds the pane already, at its end.
    const int held = indexOf(wrapper);
    const int index = held >= 0 ? held : count();
    wrapper->setProperty("first", index == 0);
    wrapper->setProperty("last", index == collapsibles_.size());
    addWidget(wrapper);
    setCollapsible(index, false);
    collapsibles_.insert(widget, index);
    // Appended: only the pane before it stops being the last.
    const int last = static_cast<int>(collapsibles_.size()) - 1;
    updateStyleAt(index - 1, last);
    updateStyleAt(index, last);
}

void ZvSplitter::removeCollapsibleWidget(QWidget* widget) {
    const auto found = collapsibles_.constFind(widget);
    if (found == collapsibles_.cend())
        return;
    const int index = found.value();
    collapsibles_.erase(found);
    widget->setParent(nullptr);
    delete this->widget(index);
    // The panes after it move up one place in the splitter.
    for (auto it = collapsibles_.begin(); it != collapsibles_.end(); ++it)
        if (it.value() > index)
            --it.value();
    updateStyles();
}

// Only a pane whose flags change is styled again, and once for both: each pane added had
// restyled every pane before it, and a new pane was restyled once per flag. The flags tell the
// sheet where the pane lies, and only the pane's own frame reads them (its margins): what the
// pane holds is left as it is styled, which for a player's pane cost as much as making it,
// again for every pane added after it.
void ZvSplitter::updateStyles() {
    const int last = static_cast<int>(collapsibles_.size()) - 1;
    for (const int index : collapsibles_)
        updateStyleAt(index, last);
}

void ZvSplitter::updateStyleAt(int index, int last) {
    // Only the panes of a title bar carry the flags.
    QWidget* pane = index >= 0 ? qobject_cast<Collapse*>(widget(index)) : nullptr;
    if (!pane)
        return;
    const auto differs = [pane](const char* name, bool value) {
        const QVariant now = pane->property(name);
        return !now.isValid() || now.toBool() != value;
    };
    const bool first = index == 0;
    const bool isLast = index == last;
    if (!differs("first", first) && !differs("last", isLast))
        return;
    pane->setProperty("first", first);
    pane->setProperty("last", isLast);
    // One not styled yet reads them when it is first shown.
    if (pane->testAttribute(Qt::WA_WState_Polished)) {
        pane->style()->unpolish(pane);
        pane->style()->polish(pane);
        // A frame takes its margins from the sheet at a style change.
        QEvent changed(QEvent::StyleChange);
        QCoreApplication::sendEvent(pane, &changed);
        pane->update();
    }
}

void ZvSplitter::disableHandle() { setHandleWidth(0); }

int ZvSplitter::getClosestPixelPosition(int index, double fraction) {
    const int length = orientation() == Qt::Horizontal ? width() : height();
    return closestLegalPosition(static_cast<int>(length * fraction), index);
}

void ZvSplitter::moveHandleToPosition(int index, int position) { moveSplitter(position, index); }

Collapse* ZvSplitter::collapseAt(int index) const {
    QWidget* pane = widget(index);
    if (orientation() == Qt::Horizontal)
        return qobject_cast<HorizontalCollapse*>(pane);
    return qobject_cast<VerticalCollapse*>(pane);
}

Collapse* ZvSplitter::getFirstCollapse() const { return collapseAt(0); }

Collapse* ZvSplitter::getSecondCollapse() const { return collapseAt(1); }

bool ZvSplitter::isFirstCollapsed() const {
    const Collapse* pane = getFirstCollapse();
    return pane && !pane->isExpanded();
}

bool ZvSplitter::isSecondCollapsed() const {
    const Collapse* pane = getSecondCollapse();
    return pane && !pane->isExpanded();
}

void ZvSplitter::collapseFirstWidget() const {
    Collapse* first = getFirstCollapse();
    Collapse* second = getSecondCollapse();
    if (!first || !second || !first->isExpanded())
        return;
    first->collapse();
    second->expand();
    emit firstWidgetCollapsed();
    emit secondWidgetExpanded();
}

void ZvSplitter::collapseSecondWidget() const {
    Collapse* first = getFirstCollapse();
    Collapse* second = getSecondCollapse();
    if (!first || !second || !second->isExpanded())
        return;
    second->collapse();
    first->expand();
    emit secondWidgetCollapsed();
    emit firstWidgetExpanded();
}

void ZvSplitter::expandFirstWidget() const {
    Collapse* first = getFirstCollapse();
    Collapse* second = getSecondCollapse();
    if (!first || !second)
        return;
    if (!first->isExpanded()) {
        first->expand();
        emit firstWidgetExpanded();
    } else if (second->isExpanded()) {
        second->collapse();
        emit secondWidgetCollapsed();
        emit firstWidgetExpanded();
    }
}

void ZvSplitter::expandSecondWidget() const {
    Collapse* first = getFirstCollapse();
    Collapse* second = getSecondCollapse();
    if (!first || !second)
        return;
    if (!second->isExpanded()) {
        second->expand();
        emit secondWidgetExpanded();
    } else if (first->isExpanded()) {
        first->collapse();
        emit firstWidgetCollapsed();
        emit secondWidgetExpanded();
    }
}

void ZvSplitter::handleDragStarted() { toggled_ = false; }

void ZvSplitter::handleMousePrecedes(int distance) {
    if (toggled_)
        return;
    QWidget* first = widget(0);
    if (!first)
        return;
    const double needed =
        orientation() == Qt::Horizontal ? first->width() / 2.0 : first->height() / 4.0;
    if (distance >= needed) {
        expandSecondWidget();
        toggled_ = true;
        emit paneToggledByOperator();
    }
}

void ZvSplitter::handleMouseTrails(int distance) {
    if (toggled_)
        return;
    QWidget* second = widget(1);
    if (!second)
        return;
    const double needed =
        orientation() == Qt::Horizontal ? second->width() / 2.0 : second->height() / 4.0;
    if (distance >= needed) {
        expandFirstWidget();
        toggled_ = true;
        emit paneToggledByOperator();
    }
}

void ZvSplitter::setConfiguration(Configuration* configuration, ConfigurationOption option,
                                  const QString& group) {
    configuration_ = configuration;
    option_ = option;
    group_ = group;
}

void ZvSplitter::setDefaultSizes(const QList<int>& sizes) { defaultSizes_ = sizes; }

bool ZvSplitter::hasStoredConfiguration() const {
    if (!configuration_)
        return false;
    configuration_->beginGroup(group_);
    const bool stored = configuration_->hasOption(option_);
    configuration_->endGroup();
    return stored;
}

void ZvSplitter::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    // The splitter only learns its real length once laid out: defaults given before then
    // were raised to the panes' least sizes and lost their proportions.
    if (followsDefaults_ && !defaultSizes_.isEmpty() && !hasStoredConfiguration())
        applyDefaultSizes();
}

void ZvSplitter::applyDefaultSizes() {
    QList<int> sizes = defaultSizes_;
    if (sizes.isEmpty())
        sizes = QList<int>(count(), 10000);
    // Sizes below a pane's least size are raised to it one by one, which skews the others'
    // shares; scaled to the length there is to share, the proportions hold where they can.
    qint64 total = 0;
    for (const int size : std::as_const(sizes))
        total += std::max(size, 0);
    const int length = (orientation() == Qt::Horizontal ? contentsRect().width()
                                                         : contentsRect().height()) -
                       handleWidth() * std::max<int>(0, static_cast<int>(count()) - 1);
    if (total > 0 && length > 0) {
        qint64 given = 0;
        for (int& size : sizes) {
            const qint64 scaled = std::max(size, 0) * static_cast<qint64>(length) / total;
            given += scaled;
            size = static_cast<int>(scaled);
        }
        // What rounding left over goes to the last pane with a share.
        for (auto it = sizes.rbegin(); it != sizes.rend(); ++it)
            if (*it > 0) {
                *it += static_cast<int>(length - given);
                break;
            }
    }
    setSizes(sizes);
    followsDefaults_ = true;
}

void ZvSplitter::saveConfiguration() const {
    if (!configuration_)
        return;
    configuration_->beginGroup(group_);
    configuration_->setValue(option_, saveState());
    configuration_->endGroup();
}

void ZvSplitter::restoreConfiguration() {
    if (!configuration_)
        return;
    configuration_->beginGroup(group_);
    if (configuration_->hasOption(option_)) {
        const QByteArray state = configuration_->value(option_).toByteArray();
        configuration_->endGroup();
        followsDefaults_ = false;
        restoreState(state);
        return;
    }
    configuration_->endGroup();
    applyDefaultSizes();
}

void ZvSplitter::resetConfiguration() {
    if (!configuration_)
        return;
    configuration_->beginGroup(group_);
    configuration_->resetValue(option_);
    const QByteArray state = configuration_->value(option_).toByteArray();
    configuration_->endGroup();
    followsDefaults_ = false;
    restoreState(state);
}

} // namespace tessarine
