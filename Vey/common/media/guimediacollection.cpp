/*
 * Carries one collection's number, name and slot count from the SDK or from JSON to the views. The
 * members are plain fields without signals, so a view has to learn of a change by other means.
 * Qt's "slots" macro is undefined before the SDK header because MediaCollection has a member of
 * that name.
 */
#include "common/media/guimediacollection.h"

#undef slots
#include "glimvane/media/media_collection.h"

#include <QtCore/QJsonObject>

namespace tessarine {

GuiMediaCollection::GuiMediaCollection(QObject* parent) : GuiMediaItem(parent) {}

GuiMediaCollection::GuiMediaCollection(unsigned int index, const MediaCollection& collection)
    : GuiMediaItem(nullptr), index(index), name(QString::fromStdString(collection.getName())),
      size(static_cast<int64_t>(collection.slots.size())) {}

// QObject itself cannot be copied, so the base is built anew under the same parent; signal
// connections do not come along.
GuiMediaCollection::GuiMediaCollection(const GuiMediaCollection& other)
    : GuiMediaItem(other.parent()) {
    apply(other);
}

void GuiMediaCollection::apply(const GuiMediaCollection& other) {
    index = other.index;
    name = other.name;
    size = other.size;
}

GuiMediaCollection& GuiMediaCollection::operator=(const GuiMediaCollection& other) {
    apply(other);
    return *this;
}

bool GuiMediaCollection::validateJson(const QJsonObject& json) const {
    return json.value(QLatin1String("index")).isDouble() &&
           json.value(QLatin1String("name")).isString() &&
           json.value(QLatin1String("size")).isDouble();
}

bool GuiMediaCollection::fromJson(const QJsonObject& json) {
    // Checked in full before the first assignment, so refused JSON leaves the fields as they were.
    if (!validateJson(json))
        return false;
    index = static_cast<uint32_t>(json.value(QLatin1String("index")).toInteger());
    name = json.value(QLatin1String("name")).toString();
    size = json.value(QLatin1String("size")).toInteger();
    return true;
}

} // namespace tessarine

#include "moc_guimediacollection.cpp"
