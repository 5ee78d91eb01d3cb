#pragma once
// Turns a media identifier into the slot object behind it, for QML side panels that show and
// edit a slot's adjustments (mediaInfo.slot.colors, .geometry, .volume): isSlot is true only
// while there is a slot to edit.
#include "common/vey_export.h"

#ifndef Q_MOC_RUN
#include "glimvane/media/media_identifiers.h"
#endif

#include <QtCore/QObject>

Q_MOC_INCLUDE("common/media/guimediaslot.h")

namespace tessarine {

class GuiMediaSlot;
class GUIMediaInformationPrivate;

class VEY_EXPORT GUIMediaInformation : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessarine::MediaItemIdentifier mediaId READ mediaId WRITE setMediaId FINAL)
    Q_PROPERTY(bool isSlot READ isSlot NOTIFY isSlotChanged FINAL)
    Q_PROPERTY(tessarine::GuiMediaSlot* slot READ slot NOTIFY slotChanged FINAL)
public:
    explicit GUIMediaInformation(QObject* parent = nullptr);
    ~GUIMediaInformation() override;

    // The followed slot's identifier (an entry's slot too); playlist 0 when there is none.
    MediaItemIdentifier mediaId() const;
    void setMediaId(const MediaItemIdentifier& id);
    bool isSlot() const;
    // Null unless isSlot.
    GuiMediaSlot* slot() const;

Q_SIGNALS:
    void isSlotChanged();
    void slotChanged();

private:
    friend class GUIMediaInformationPrivate;
    GUIMediaInformationPrivate* d;
};

} // namespace tessarine

Q_DECLARE_METATYPE(tessarine::MediaItemIdentifier)
