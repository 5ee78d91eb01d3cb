/*
 * Supplies the refusing default: an item kind that does not override fromJson accepts no JSON.
 */
#include "common/media/guimediaitem.h"

namespace tessarine {

GuiMediaItem::GuiMediaItem(QObject* parent) : QObject(parent) {}

GuiMediaItem::~GuiMediaItem() = default;

bool GuiMediaItem::fromJson(const QJsonObject&) { return false; }

} // namespace tessarine

#include "moc_guimediaitem.cpp"
