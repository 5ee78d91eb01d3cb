#pragma once
// One collection of the media library as the views see it: its number, name and how many
// slots it holds.
#include "common/media/guimediaitem.h"

#include <QtCore/QString>

#include <cstdint>

namespace tessarine {

class MediaCollection;

class VEY_EXPORT GuiMediaCollection : public GuiMediaItem {
    Q_OBJECT
public:
    explicit GuiMediaCollection(QObject* parent = nullptr);
    GuiMediaCollection(unsigned int index, const MediaCollection& collection);
    GuiMediaCollection(const GuiMediaCollection& other);

    void apply(const GuiMediaCollection& other);
    GuiMediaCollection& operator=(const GuiMediaCollection& other);
    bool fromJson(const QJsonObject& json) override;
    bool validateJson(const QJsonObject& json) const;

    uint32_t index = 0;
    QString name;
    // Slots present in the collection.
    int64_t size = 0;
};

} // namespace tessarine
