/*
 * Specializes ObjectMapper for widgets: it refuses to start without an object type and a layout,
 * accepts only QWidget instances, and announces widgets as they are added and removed.
 */
#include "common/widgets/widgetmapper.h"

#include <QtCore/QDebug>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

namespace tessarine {

WidgetMapper::WidgetMapper(QObject* parent) : ObjectMapper(parent) {}

QLayout* WidgetMapper::layout() const { return layout_; }

void WidgetMapper::setLayout(QLayout* layout) { layout_ = layout; }

bool WidgetMapper::initialized() {
    if (!ObjectMapper::initialized())
        return false;
    if (!objectType()) {
        qWarning() << "No object type set";
        return false;
    }
    if (!layout_) {
        qWarning() << "No layout set";
        return false;
    }
    return true;
}

QObject* WidgetMapper::createInstance() {
    QObject* object = ObjectMapper::createInstance();
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget;
    if (objectType())
        qWarning() << objectType()->className() << " is not a QWidget";
    else
        qWarning() << "No object type set";
    // An instance of the wrong type is destroyed here, so the caller gets either a widget or null
    // and nothing leaks.
    delete object;
    return nullptr;
}

void WidgetMapper::postPopulateHook(MappedObject& entry) {
    QWidget* widget = qobject_cast<QWidget*>(entry.object);
    // Emitted before the layout step, so a directly connected slot can give the widget a parent
    // and thereby keep it out of the layout.
    Q_EMIT widgetAdded(widget, entry.index);
    if (widget && !widget->parent() && layout_)
        layout_->addWidget(widget);
}

void WidgetMapper::objectRemovedHook(const MappedObject& entry) {
    Q_EMIT widgetRemoved(qobject_cast<QWidget*>(entry.object), entry.index);
}

} // namespace tessarine

#include "moc_widgetmapper.cpp"
