/*
 * Declares a bindable object for one playlist entry, with its data kept behind a private pointer.
 * Position, media and timing are separate properties, each with its own setter and signal, so
 * related ones such as slotUrl, slotId and slot are kept in step by whoever sets them. apply
 * copies all of them at once from another entry, while JSON and toSdkEntry lead out of the view
 * layer.
 */
#pragma once
// One entry of a playlist as the views see it: where it lives, the slot it plays (shared with
// the media library provider), its end action and transition, and its running times.
#include "common/media/guimediaitem.h"

#ifndef Q_MOC_RUN
#include "common/medialibrary/librarymodifications.h"

#include "glimvane/media/media_identifiers.h"
#endif

#include <QtCore/QString>

#include <memory>

namespace tessarine {

// A shared_ptr can be declared and passed on with the slot type incomplete; code that looks into
// the slot includes its header itself.
class GuiMediaSlot;
class GuiPlaylistEntryPrivate;
class PlaylistEntry;
// The fixed underlying type lets the enum be used by value here without its enumerators. The full
// definition must name the same type.
enum class EndAction : int32_t;
enum class TransitionType : int32_t;

class VEY_EXPORT GuiPlaylistEntry : public GuiMediaItem {
    Q_OBJECT
    Q_PROPERTY(tessarine::EntryIdentifier id READ getId WRITE setId NOTIFY idChanged FINAL)
    Q_PROPERTY(unsigned int playlistIndex READ getPlaylistIndex WRITE setPlaylistIndex NOTIFY
                   playlistIndexChanged FINAL)
    Q_PROPERTY(tessarine::EntryAddress entryAddress READ getEntryAddress WRITE setEntryAddress
                   NOTIFY entryAddressChanged FINAL)
    Q_PROPERTY(QString slotUrl READ getSlotUrl WRITE setSlotUrl NOTIFY slotUrlChanged FINAL)
    Q_PROPERTY(
        tessarine::SlotIdentifier slotId READ getSlotId WRITE setSlotId NOTIFY slotIdChanged FINAL)
    Q_PROPERTY(std::shared_ptr<tessarine::GuiMediaSlot> slot READ getSlot WRITE setSlot NOTIFY
                   slotChanged FINAL)
    Q_PROPERTY(tessarine::EndAction endAction READ getEndAction WRITE setEndAction NOTIFY
                   endActionChanged FINAL)
    Q_PROPERTY(tessarine::TransitionType transitionType READ getTransitionType WRITE
                   setTransitionType NOTIFY transitionTypeChanged FINAL)
    Q_PROPERTY(double transitionDuration READ getTransitionDuration WRITE setTransitionDuration
                   NOTIFY transitionDurationChanged FINAL)
    Q_PROPERTY(double runtimeBefore READ getRuntimeBefore WRITE setRuntimeBefore NOTIFY
                   runtimeBeforeChanged FINAL)
    Q_PROPERTY(double runtimeAfter READ getRuntimeAfter WRITE setRuntimeAfter NOTIFY
                   runtimeAfterChanged FINAL)
public:
    explicit GuiPlaylistEntry(QObject* parent = nullptr);
    // The entry must not be null; the slot may be.
    GuiPlaylistEntry(EntryIdentifier id, const PlaylistEntry* entry,
                     const std::shared_ptr<GuiMediaSlot>& slot);
    // Takes over the other's parent and values, with a private object of its own; the slot is
    // shared between the two.
    GuiPlaylistEntry(const GuiPlaylistEntry& other);
    ~GuiPlaylistEntry() override;

    EntryIdentifier getId() const;
    void setId(const EntryIdentifier& id);
    unsigned int getPlaylistIndex() const;
    void setPlaylistIndex(unsigned int playlistIndex);
    EntryAddress getEntryAddress() const;
    void setEntryAddress(const EntryAddress& address);
    QString getSlotUrl() const;
    void setSlotUrl(const QString& slotUrl);
    SlotIdentifier getSlotId() const;
    void setSlotId(const SlotIdentifier& slotId);
    // Returns a share of the slot, which keeps it alive while the caller holds it. May be null.
    std::shared_ptr<GuiMediaSlot> getSlot() const;
    // Compared by identity.
    void setSlot(const std::shared_ptr<GuiMediaSlot>& slot);
    EndAction getEndAction() const;
    void setEndAction(EndAction endAction);
    TransitionType getTransitionType() const;
    void setTransitionType(TransitionType transitionType);
    double getTransitionDuration() const;
    void setTransitionDuration(double seconds);
    double getRuntimeBefore() const;
    void setRuntimeBefore(double seconds);
    double getRuntimeAfter() const;
    void setRuntimeAfter(double seconds);

    // Leaves this object's parent and connections alone and copies only the property values.
    void apply(const GuiPlaylistEntry& other);
    GuiPlaylistEntry& operator=(const GuiPlaylistEntry& other);
    // Every field back to its default.
    void reset();

    QJsonObject toJson() const;
    // On false nothing has changed. On true the slot may still be null, since an unreadable slot
    // does not make the entry fail.
    bool fromJson(const QJsonObject& json) override;
    PlaylistEntry toSdkEntry() const;

Q_SIGNALS:
    void idChanged();
    void playlistIndexChanged();
    void entryAddressChanged();
    void slotUrlChanged();
    void slotChanged();
    void endActionChanged();
    void transitionTypeChanged();
    void transitionDurationChanged();
    void runtimeBeforeChanged();
    void runtimeAfterChanged();
    void slotIdChanged();

private:
    friend class GuiPlaylistEntryPrivate;
    // Owned: made in every constructor and deleted in the destructor, so never null and never
    // shared between entries.
    GuiPlaylistEntryPrivate* d;
};

} // namespace tessarine

// Lets the type travel in a QVariant; the macro has to stand outside the namespace and use the
// qualified name.
Q_DECLARE_METATYPE(tessarine::EntryIdentifier)
