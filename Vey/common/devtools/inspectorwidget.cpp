/*
 * Looks up what lies under a screen position and reports it on an overlay and in a popup. A timer
 * calls updateInspectorInfo, which hands the live or frozen position to setInspectorInfo; that
 * finds the widget and QML item, builds the chain from the deepest object upwards, picks the entry
 * at depthOffset_ and publishes its locator. The depth and freeze shortcuts steer these passes
 * through depthOffset_ and following_. The chain holds raw pointers and is rebuilt on each pass,
 * so its entries must not be kept. The overlay is a child of the main window and can vanish first,
 * hence its guarded pointer.
 */
#include "common/devtools/inspectorwidget.h"

#include "common/devtools/developerdialogs.h"
#include "common/devtools/developermenu.h"
#include "common/devtools/inspectorhilighter.h"
#include "common/testagent/locatorresolverimpl.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaProperty>
#include <QtGui/QClipboard>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QShortcut>
#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessarine {

namespace {

constexpr int kUpdateIntervalMs = 50;
constexpr int kPopupDistance = 10;

// Class names without their namespace, as the ignored list has them.
QString widgetClassName(const QWidget* widget) {
    const QString name = QString::fromLatin1(widget->metaObject()->className());
    // Only the first separator is cut: in tessarine::InspectorHilighter it is at 9, and the rest
    // from 11 on is InspectorHilighter.
    const qsizetype separator = name.indexOf(QLatin1String("::"));
    return separator < 0 ? name : name.mid(separator + 2);
}

// QML types carry a "_QML_<n>" suffix on their meta-object's class name.
QString itemClassName(const QQuickItem* item) {
    const QString name = QString::fromLatin1(item->metaObject()->className());
    // InspectorPopup_QMLTYPE_7 becomes InspectorPopup, while a built-in class such as
    // QQuickMouseArea has no suffix and stays whole.
    const qsizetype suffix = name.indexOf(QLatin1String("_QML"));
    return suffix < 0 ? name : name.left(suffix);
}

// Searches depth first for the innermost widget at the point. A widget that is null, hidden, not
// under the point or ignored drops out with its whole subtree, so the overlay does not hide the
// widgets beneath it. The null test also covers children that are not widgets, for which the cast
// below gives null.
QWidget* widgetAtIn(QWidget* widget, QPoint globalPosition) {
    if (!widget || !widget->isVisible())
        return nullptr;
    if (!widget->rect().contains(widget->mapFromGlobal(globalPosition)))
        return nullptr;
    if (InspectorWidget::ignoredClassNames.contains(widgetClassName(widget)))
        return nullptr;
    const QObjectList& children = widget->children();
    // Siblings later in the list are stacked above earlier ones, so going backwards meets the
    // uppermost first.
    for (auto child = children.crbegin(); child != children.crend(); ++child)
        if (QWidget* hit = widgetAtIn(qobject_cast<QWidget*>(*child), globalPosition))
            return hit;
    return widget;
}

QVariantMap shownPropertiesOf(const QObject* object) {
    QVariantMap values;
    const QMetaObject* meta = object->metaObject();
    // The count includes inherited properties, so enabled is found on a subclass of QWidget too. A
    // listed property the object lacks is simply absent from the map.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = QString::fromLatin1(property.name());
        if (property.isReadable() && InspectorWidget::shownProperties.contains(name))
            values.insert(name, property.read(object));
    }
    return values;
}

// Beside the cursor, or before it where the popup would leave the overlay; never negative.
int popupCoordinate(int cursor, int extent, int available) {
    // With extent 300 and 1000 available, a cursor at 100 gives 110; at 900 the popup would end at
    // 1210, so it goes to 590. With only 400 available, a cursor at 200 gives -110, which becomes
    // 0.
    const int place = cursor + kPopupDistance + extent > available
                          ? cursor - extent - kPopupDistance
                          : cursor + kPopupDistance;
    return std::max(place, 0);
}

} // namespace

// The overlay is listed because it covers the main window and would otherwise be the hit
// everywhere on it. Names must match exactly, so a subclass with a name of its own is not ignored.
const QStringList InspectorWidget::ignoredClassNames = {
    QStringLiteral("InspectorHilighter"), QStringLiteral("InspectorPopup"),
    QStringLiteral("InspectorWidget"),    QStringLiteral("QQuickMouseArea"),
    QStringLiteral("DropShadow"),         QStringLiteral("QQuickShaderEffect"),
    QStringLiteral("QQuickDropArea")};

const QStringList InspectorWidget::shownProperties = {
    QStringLiteral("checked"), QStringLiteral("enabled"), QStringLiteral("activeFocus"),
    QStringLiteral("focus"), QStringLiteral("isSelected")};

InspectorWidget::InspectorWidget(DeveloperMenu* menu, NotificationManager* manager, QWidget* parent)
    : QWidget(parent), developerMenu_(menu), notificationManager_(manager),
      locatorResolver_(new LocatorResolverImpl) {
    setObjectName(QStringLiteral("inspectorWidget"));
    QMainWindow* mainWindow = menu ? menu->mainWindow() : nullptr;
    overlay_ = new InspectorHilighter(mainWindow);
    overlay_->move(0, 0);
    overlay_->raise();

    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("background-color: #1B272F;"));
    auto* layout = new QVBoxLayout(this);
    const auto addButton = [this, layout](const QString& text, const char* name) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        layout->addWidget(button);
        return button;
    };
    // For trying the crash handling of the running program.
    connect(addButton(tr("Crash"), "crashButton"), &QPushButton::clicked, this,
            [] { qFatal("Crashing..."); });
    connect(addButton(tr("File transfer..."), "fileTransferButton"), &QPushButton::clicked, this,
            &InspectorWidget::openFileTransferDialog);
    connect(addButton(tr("Notifications..."), "notificationsButton"), &QPushButton::clicked, this,
            &InspectorWidget::openNotificationDialog);

    const auto addShortcut = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        // The keys have to work while the inspected window is active, not just this one.
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    addShortcut(QKeySequence(Qt::ALT | Qt::Key_W), [this] { adjustDepthOffset(1); });
    addShortcut(QKeySequence(Qt::ALT | Qt::Key_S), [this] { adjustDepthOffset(-1); });
    addShortcut(QKeySequence(Qt::Key_F12), [this] {
        // Uses the position of the latest pass, so a frozen position is dumped and not the live
        // cursor.
        if (QWidget* widget = widgetAt(position_)) {
            widget->dumpObjectInfo();
            widget->dumpObjectTree();
        }
    });
    addShortcut(QKeySequence(Qt::Key_Space), [this] { following_ = !following_; });

    connect(&timer_, &QTimer::timeout, this, &InspectorWidget::updateInspectorInfo);
    timer_.start(kUpdateIntervalMs);
    show();
}

InspectorWidget::~InspectorWidget() {
    // Each inspector brings its own overlay; it goes with it.
    if (overlay_) {
        // Detaching hides the overlay and takes it out of the main window at once, while its
        // deletion waits for the event loop.
        overlay_->setParent(nullptr);
        overlay_->close();
        overlay_->deleteLater();
    }
    delete locatorResolver_;
}

InspectorHilighter* InspectorWidget::overlay() const { return overlay_; }

void InspectorWidget::showNotifications(NotificationManager* manager) {
    QDialog* dialog = makeNotificationDialog(manager);
    if (!dialog)
        return;
    // Both dialogs close by rejecting: freed however they end, not only when accepted.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->show();
}

void InspectorWidget::openFileTransferDialog() const {
    QDialog* dialog = makeFileTransferDialog();
    if (!dialog)
        return;
    // Both dialogs close by rejecting: freed however they end, not only when accepted.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->show();
}

void InspectorWidget::openNotificationDialog() const { showNotifications(notificationManager_); }

QWidget* InspectorWidget::widgetAt(QPoint globalPosition) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto window = windows.crbegin(); window != windows.crend(); ++window)
        if (QWidget* hit = widgetAtIn(*window, globalPosition))
            return hit;
    return nullptr;
}

// Works like widgetAtIn, but over the visual children, and contains() lets an item with a shape of
// its own decide. Children later in the list are painted over earlier ones of the same z, so they
// are tried first. A null root, as when no QML is loaded, gives null.
QQuickItem* InspectorWidget::quickItemAt(QQuickItem* item, QPoint globalPosition) {
    if (!item || !item->isVisible())
        return nullptr;
    if (!item->contains(item->mapFromGlobal(QPointF(globalPosition))))
        return nullptr;
    if (ignoredClassNames.contains(itemClassName(item)))
        return nullptr;
    const QList<QQuickItem*> children = item->childItems();
    for (auto child = children.crbegin(); child != children.crend(); ++child)
        if (QQuickItem* hit = quickItemAt(*child, globalPosition))
            return hit;
    return item;
}

// While frozen, the stored position is inspected again on each tick, so the popup still follows
// changes in the object's state.
void InspectorWidget::updateInspectorInfo() {
    if (following_)
        position_ = QCursor::pos();
    setInspectorInfo(position_);
}

void InspectorWidget::adjustDepthOffset(int delta) {
    if (hierarchy_.isEmpty())
        return;
    // Offset 0 is the deepest object; with five entries a step up from 4 stays at 4. An empty
    // chain has to be turned away first, because clamp needs a lower bound no greater than the
    // upper one.
    const int offset = std::clamp(depthOffset_ + delta, 0, int(hierarchy_.size()) - 1);
    if (offset == depthOffset_)
        return;
    depthOffset_ = offset;
    // Shows the step at once instead of at the next tick. If the cursor has moved to another
    // object meanwhile, this call resets the offset to 0.
    setInspectorInfo(following_ ? QCursor::pos() : position_);
}

// The empty locator also turns off Ctrl+C in eventFilter, and the forgotten target makes the next
// hit start at depth 0.
void InspectorWidget::clearInspection() {
    locatorPath_.clear();
    hierarchy_.clear();
    currentTarget_ = nullptr;
    depthOffset_ = 0;
    if (overlay_) {
        overlay_->hilightWidget(nullptr);
        overlay_->popup()->hide();
        overlay_->update();
    }
}

void InspectorWidget::setInspectorInfo(QPoint globalPosition) {
    QWidget* widget = widgetAt(globalPosition);
    if (!widget) {
        clearInspection();
        return;
    }
    QQuickItem* item = nullptr;
    auto* quickWidget = qobject_cast<QQuickWidget*>(widget);
    if (quickWidget)
        item = quickItemAt(quickWidget->rootObject(), globalPosition);
    QObject* deepest = item ? static_cast<QObject*>(item) : widget;
    // The chosen depth lasts as long as the same object stays deepest; elsewhere the same number
    // of steps would pick an unrelated ancestor. The stored pointer is only compared, never
    // followed, since the object may be gone.
    if (deepest != currentTarget_) {
        currentTarget_ = deepest;
        depthOffset_ = 0;
    }

    hierarchy_.clear();
    // Items come first, then QObjects: a text in a button in the root item gives text, button,
    // root, then the QQuickWidget and its parents, so depth 3 is the QQuickWidget. The walk stops
    // at the root object because the items above it belong to the scene's own window.
    for (QQuickItem* link = item; link; link = link->parentItem()) {
        hierarchy_.append({1, quickWidget, link});
        if (link == quickWidget->rootObject())
            break;
    }
    for (QObject* link = widget; link; link = link->parent())
        hierarchy_.append({0, link, nullptr});

    // The chain can have become shorter under the same target. It holds at least the widget
    // itself, so the upper bound is not negative.
    depthOffset_ = std::clamp(depthOffset_, 0, int(hierarchy_.size()) - 1);
    const HierarchyEntry& entry = hierarchy_.at(depthOffset_);
    QObject* inspected = entry.kind == 1 ? static_cast<QObject*>(entry.item) : entry.object;
    locatorPath_ = locatorResolver_->getLocator(inspected);

    // A QObject above the widgets has no place on screen; it is shown at its nearest widget's.
    QWidget* entryWidget = nullptr;
    for (QObject* link = entry.object; link && !entryWidget; link = link->parent())
        entryWidget = qobject_cast<QWidget*>(link);
    QPoint windowPosition;
    QPointF screenPosition;
    // With no widget at or above the entry, both positions stay at zero and nothing is outlined.
    if (entryWidget) {
        QWidget* window = entryWidget->window();
        windowPosition = entryWidget->mapTo(window, QPoint(0, 0));
        if (entry.kind == 1) {
            // The scene's origin is the top left corner of the QQuickWidget, so the two offsets
            // add up: a QQuickWidget at (200, 100) and an item at (12.6, 8.2) give (213, 108).
            const QPointF scene = entry.item->mapToScene(QPointF(0, 0));
            windowPosition += QPoint(int(std::lround(scene.x())), int(std::lround(scene.y())));
        }
        screenPosition = window->mapToGlobal(QPointF(windowPosition));
    }

    // The locator and the chain are already up to date here; only the display needs the overlay.
    if (!overlay_)
        return;
    if (entry.kind == 1)
        overlay_->hilightQuickItem(entry.item, entryWidget);
    else
        overlay_->hilightWidget(entryWidget);

    QQuickWidget* popup = overlay_->popup();
    if (QQuickItem* root = popup->rootObject()) {
        root->setProperty("locatorPath", locatorPath_);
        root->setProperty("objectName", inspected->objectName());
        root->setProperty("className", QString::fromLatin1(inspected->metaObject()->className()));
        root->setProperty(
            "windowPosition",
            QStringLiteral("x: %1, y: %2").arg(windowPosition.x()).arg(windowPosition.y()));
        // Six significant digits keep fractions short: 1234.567 is shown as 1234.57.
        root->setProperty("screenPosition", QStringLiteral("x: %1, y: %2")
                                                .arg(QString::number(screenPosition.x(), 'g', 6),
                                                     QString::number(screenPosition.y(), 'g', 6)));
        root->setProperty("metadata", shownPropertiesOf(inspected));
    }
    popup->show();
    popup->raise();
    // Placed after the properties are set, since the popup takes its root object's size and new
    // texts can change it.
    placePopup(popup, globalPosition);
    overlay_->update();
}

void InspectorWidget::placePopup(QQuickWidget* popup, QPoint globalPosition) const {
    // The popup is a child of the overlay, so it is moved in overlay coordinates. The caller must
    // have checked that the overlay exists.
    const QPoint cursor = overlay_->mapFromGlobal(globalPosition);
    popup->move(popupCoordinate(cursor.x(), popup->width(), overlay_->width()),
                popupCoordinate(cursor.y(), popup->height(), overlay_->height()));
}

bool InspectorWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && !locatorPath_.isEmpty()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Further modifiers are accepted, so Ctrl+Shift+C copies too. Returning true keeps the key
        // from the focused widget, which might put its own text on the clipboard instead.
        if (key->key() == Qt::Key_C && key->modifiers().testFlag(Qt::ControlModifier)) {
            qDebug() << "Copied locator to clipboard:" << locatorPath_;
            QGuiApplication::clipboard()->setText(locatorPath_);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InspectorWidget::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // WA_DeleteOnClose defers the deletion, so the inspector still exists while directly connected
    // slots run.
    Q_EMIT closed();
}

} // namespace tessarine
