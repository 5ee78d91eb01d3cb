/*
 * Wraps an inner text field and turns mouse movement over it into drag callbacks for subclasses.
 * An event filter on the field hands its mouse events to this widget's own handlers: the press
 * stores the start point, moves report the distance from it, and the release ends the gesture.
 * Font size changes arrive from the session configuration, when there is one, and select a fixed
 * size from the map.
 */
#include "common/widgets/abstractnumberedit.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvedit.h"
#include "common/widgets/zvlabel.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <cmath>

namespace tessarine {

namespace {

// Half away from zero, as std::lround does.
QPoint roundedNumberEditPoint(const QPointF& point) {
    return QPoint(static_cast<int>(std::lround(point.x())),
                  static_cast<int>(std::lround(point.y())));
}

} // namespace

AbstractNumberEdit::AbstractNumberEdit(const QString& units, bool unitsOnLeft, QWidget* parent)
    : QWidget(parent), lineEdit_(nullptr), layout_(new QHBoxLayout) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLayout(layout_);
    lineEdit_ = new ZvEdit(this);
    setFocusProxy(lineEdit_);
    // Qt passes the focus policy on to the focus proxy, so the proxy is set first.
    setFocusPolicy(Qt::StrongFocus);
    lineEdit_->installEventFilter(this);
    // The order of adding decides the sides: the field goes in before the label here, or after it
    // further down when the units stand on the left.
    if (!unitsOnLeft)
        layout_->addWidget(lineEdit_);
    if (!units.isEmpty()) {
        lineEdit_->setAlignment(Qt::AlignRight);
        unitsLabel_ = new ZvLabel(units);
        if (unitsOnLeft)
            unitsLabel_->setProperty("state", QStringLiteral("left"));
        unitsLabel_->setAlignment(Qt::AlignCenter);
        unitsLabel_->setObjectName(QStringLiteral("unitsLabel"));
        layout_->addWidget(unitsLabel_);
    }
    if (unitsOnLeft)
        layout_->addWidget(lineEdit_);
    layout_->setSpacing(0);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Style rules that depend on the text apply again at every change.
    connect(lineEdit_, &QLineEdit::textChanged, this, [this] {
        lineEdit_->style()->unpolish(lineEdit_);
        lineEdit_->style()->polish(lineEdit_);
    });
    // Without a session configuration the field still works but does not follow text size changes.
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this,
                &AbstractNumberEdit::onStyleChange);
}

void AbstractNumberEdit::setFixedSizes(const QMap<FontSize, QSize>& sizes) {
    fixedSizes_ = sizes;
    updateSizes();
}

// A text size with no entry in the map leaves the present size as it is; so does an empty map,
// before setFixedSizes is called.
void AbstractNumberEdit::updateSizes() {
    const auto size = fixedSizes_.constFind(configuredFontSize());
    if (size != fixedSizes_.constEnd())
        setFixedSize(*size);
}

void AbstractNumberEdit::onStyleChange(ConfigurationOption opt, const QVariant&) {
    if (opt == TEXT_SIZE)
        updateSizes();
}

void AbstractNumberEdit::setReadOnly(bool readOnly) { lineEdit_->setReadOnly(readOnly); }

bool AbstractNumberEdit::isReadOnly() const { return lineEdit_->isReadOnly(); }

QString AbstractNumberEdit::text() const { return lineEdit_->text(); }

ZvEdit* AbstractNumberEdit::lineEdit() const { return lineEdit_; }

void AbstractNumberEdit::onDragStart() {}

void AbstractNumberEdit::onDragEnd() {}

void AbstractNumberEdit::onDragUpdate(int, double, bool) {}

// Upward is positive, since y grows downward: a press at 40 and a move to 25 give 15, a move to 52
// gives -12. It is the total since the press, not the step since the last move.
int AbstractNumberEdit::getDistanceFromContent(QMouseEvent* event) {
    return pressPosition_.y() - static_cast<int>(std::lround(event->position().y()));
}

// Shift wins when both keys are held.
double AbstractNumberEdit::getChangeRatio(QMouseEvent* event) const {
    if (event->modifiers() & Qt::ShiftModifier)
        return 0.1;
    if (event->modifiers() & Qt::AltModifier)
        return 10.0;
    return 1.0;
}

// Leaves room for at least five characters plus one spare. With a digit 7 pixels wide, "12" counts
// as five and gives 7 * 6 + 10 = 52, while eight characters give 73.
QSize AbstractNumberEdit::sizeHint() const {
    const QFontMetrics metrics(lineEdit_->font());
    const int digit = metrics.tightBoundingRect(QStringLiteral("4")).width();
    const int characters = std::max(5, static_cast<int>(lineEdit_->text().size()));
    return QSize(digit * (characters + 1) + 10, metrics.height());
}

bool AbstractNumberEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lineEdit_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    // Returning true keeps mouse events from the field, which would otherwise move its cursor and
    // select text during a drag. Focus events return false, because the field needs them too.
    case QEvent::MouseButtonPress: mousePressEvent(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove: mouseMoveEvent(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::FocusIn: focusInEvent(static_cast<QFocusEvent*>(event)); return false;
    case QEvent::FocusOut: focusOutEvent(static_cast<QFocusEvent*>(event)); return false;
    default: return false;
    }
}

void AbstractNumberEdit::mousePressEvent(QMouseEvent* event) {
    if (lineEdit_->isReadOnly() || event->button() != Qt::LeftButton)
        return;
    // Called at every editable left press, before it is known whether a drag or a plain click
    // follows.
    onDragStart();
    pressPosition_ = roundedNumberEditPoint(event->position());
    dragging_ = true;
}

void AbstractNumberEdit::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint offset = roundedNumberEditPoint(event->position()) - pressPosition_;
    // The distance is measured from the press point at every move, so coming back close to it
    // pauses the updates. Sideways movement counts towards the threshold: with a start distance of
    // 10, an offset of 6 across and 5 up makes 11 and passes, and the update then reports 5.
    if (offset.manhattanLength() < QApplication::startDragDistance() || !dragging_ ||
        lineEdit_->isReadOnly())
        return;
    lineEdit_->setCursor(Qt::SizeVerCursor);
    clearFocus();
    // Snapping stays on when there is no configuration to ask.
    bool roundToStep = true;
    if (Configuration* configuration = sessionConfiguration())
        roundToStep = configuration->value(DRAGGER_ROUND_TO_STEP_SIZE).toBool();
    onDragUpdate(getDistanceFromContent(event), getChangeRatio(event), roundToStep);
}

void AbstractNumberEdit::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared before the read-only check, so a field made read-only in the middle of a drag does
    // not keep the gesture open.
    dragging_ = false;
    if (lineEdit_->isReadOnly())
        return;
    lineEdit_->setCursor(Qt::IBeamCursor);
    // A release outside leaves the selection alone, but the end of the drag is still reported.
    if (contentsRect().contains(roundedNumberEditPoint(event->position()))) {
        if (lineEdit_->hasSelectedText())
            lineEdit_->deselect();
        else
            lineEdit_->selectAll();
    }
    onDragEnd();
}

void AbstractNumberEdit::paintEvent(QPaintEvent*) {
    // A plain QWidget draws no style-sheet background, border or radius of its own.
    QStyleOption option;
    // Copies the widget's present state, such as enabled or focused, so that style rules depending
    // on it match.
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace tessarine
