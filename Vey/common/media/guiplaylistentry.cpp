/*
 * Keeps a playlist entry's state in a private object behind the pointer d and moves it between the
 * library's entry type, the views and JSON. The setters pass field, value and signal to
 * assignChanged; apply calls all of them, and copying, assignment and reset rely on apply. The
 * constructor from a library entry and fromJson write the private fields directly and derive the
 * slot's identifier from its URL. The slot itself is held by shared pointer, so copies of an entry
 * refer to one slot object.
 */
#include "common/media/guiplaylistentry.h"

#include "common/media/guimediaslot.h"
#include "common/media/assignchanged.h"
#include "common/media/slotidfromurl.h"

#include "glimvane/media/playlist_entry.h"

#include <QtCore/QJsonObject>

namespace tessarine {

// Holds the entry's data, so that the header needs only forward declarations of the slot and the
// enums. One instance belongs to each GuiPlaylistEntry, which makes it in its constructor and
// deletes it in its destructor.
class GuiPlaylistEntryPrivate {
public:
    explicit GuiPlaylistEntryPrivate(GuiPlaylistEntry* q) : q(q) {}
    virtual ~GuiPlaylistEntryPrivate() = default;

    bool validateJson(const QJsonObject& json) const;

    GuiPlaylistEntry* q;
    // The identifier combines playlist and address, which are also kept apart in the next two
    // fields. The constructor and fromJson fill all three to match; each setter changes just its
    // own.
    EntryIdentifier id;
    uint32_t playlistIndex = 0;
    EntryAddress entryAddress;
    QString slotUrl;
    SlotIdentifier slotId;
    // Null when the entry has no slot object, even if slotUrl names one.
    std::shared_ptr<GuiMediaSlot> slot;
    EndAction endAction = EndAction::next;
    TransitionType transitionType = TransitionType::directCut;
    double transitionDuration = 0.0;
    double runtimeBefore = 0.0;
    double runtimeAfter = 0.0;
};

namespace {

// The UTF-8 bytes are held in a local because slotIdFromUrl is given a bare pointer and a length,
// which must stay valid during the call.
SlotIdentifier slotIdOf(const QString& url) {
    const QByteArray text = url.toUtf8();
    return slotIdFromUrl(text.constData(), static_cast<size_t>(text.size()));
}

} // namespace

// The slot need only be present, whatever its type: toJson writes an empty object for an entry
// without one. The enums and the playlist index are expected as numbers, the address as text.
bool GuiPlaylistEntryPrivate::validateJson(const QJsonObject& json) const {
    return json.value(QLatin1String("playlistIndex")).isDouble() &&
           json.value(QLatin1String("entryAddress")).isString() &&
           json.value(QLatin1String("slotUrl")).isString() &&
           json.contains(QLatin1String("slot")) &&
           json.value(QLatin1String("endAction")).isDouble() &&
           json.value(QLatin1String("transitionType")).isDouble() &&
           json.value(QLatin1String("transitionDuration")).isDouble() &&
           json.value(QLatin1String("runtimeBefore")).isDouble() &&
           json.value(QLatin1String("runtimeAfter")).isDouble();
}

GuiPlaylistEntry::GuiPlaylistEntry(QObject* parent)
    : GuiMediaItem(parent), d(new GuiPlaylistEntryPrivate(this)) {}

GuiPlaylistEntry::GuiPlaylistEntry(EntryIdentifier id, const PlaylistEntry* entry,
                                   const std::shared_ptr<GuiMediaSlot>& slot)
    : GuiMediaItem(nullptr), d(new GuiPlaylistEntryPrivate(this)) {
    // Index and address are both taken out of the identifier, so the three agree from the start.
    // The running times are not part of the library's entry and stay at 0 until they are set.
    d->id = id;
    d->playlistIndex = static_cast<uint32_t>(id.playlist);
    d->entryAddress = id.address;
    d->slotUrl = QString::fromStdString(entry->getMediaUrl());
    d->slotId = slotIdOf(d->slotUrl);
    d->slot = slot;
    d->endAction = entry->getEndAction();
    d->transitionType = entry->getTransitionType();
    d->transitionDuration = entry->getTransitionDuration();
}

GuiPlaylistEntry::GuiPlaylistEntry(const GuiPlaylistEntry& other)
    : GuiMediaItem(other.parent()), d(new GuiPlaylistEntryPrivate(this)) {
    // The private object must exist before this, since apply writes through d.
    apply(other);
}

// The private class is complete only in this source file, so the deletion has to be done here.
GuiPlaylistEntry::~GuiPlaylistEntry() { delete d; }

EntryIdentifier GuiPlaylistEntry::getId() const { return d->id; }
void GuiPlaylistEntry::setId(const EntryIdentifier& id) {
    assignChanged(d->id, id, this, &GuiPlaylistEntry::idChanged);
}
unsigned int GuiPlaylistEntry::getPlaylistIndex() const { return d->playlistIndex; }
void GuiPlaylistEntry::setPlaylistIndex(unsigned int playlistIndex) {
    assignChanged(d->playlistIndex, uint32_t(playlistIndex), this,
                      &GuiPlaylistEntry::playlistIndexChanged);
}
EntryAddress GuiPlaylistEntry::getEntryAddress() const { return d->entryAddress; }
void GuiPlaylistEntry::setEntryAddress(const EntryAddress& address) {
    assignChanged(d->entryAddress, address, this, &GuiPlaylistEntry::entryAddressChanged);
}
QString GuiPlaylistEntry::getSlotUrl() const { return d->slotUrl; }
// Changes the text alone. The slot identifier and the slot object do not follow it; a caller
// pointing the entry at other media sets those as well.
void GuiPlaylistEntry::setSlotUrl(const QString& slotUrl) {
    assignChanged(d->slotUrl, slotUrl, this, &GuiPlaylistEntry::slotUrlChanged);
}
SlotIdentifier GuiPlaylistEntry::getSlotId() const { return d->slotId; }
void GuiPlaylistEntry::setSlotId(const SlotIdentifier& slotId) {
    assignChanged(d->slotId, slotId, this, &GuiPlaylistEntry::slotIdChanged);
}
std::shared_ptr<GuiMediaSlot> GuiPlaylistEntry::getSlot() const { return d->slot; }
void GuiPlaylistEntry::setSlot(const std::shared_ptr<GuiMediaSlot>& slot) {
    assignChanged(d->slot, slot, this, &GuiPlaylistEntry::slotChanged);
}
EndAction GuiPlaylistEntry::getEndAction() const { return d->endAction; }
void GuiPlaylistEntry::setEndAction(EndAction endAction) {
    assignChanged(d->endAction, endAction, this, &GuiPlaylistEntry::endActionChanged);
}
TransitionType GuiPlaylistEntry::getTransitionType() const { return d->transitionType; }
void GuiPlaylistEntry::setTransitionType(TransitionType transitionType) {
    assignChanged(d->transitionType, transitionType, this,
                      &GuiPlaylistEntry::transitionTypeChanged);
}
double GuiPlaylistEntry::getTransitionDuration() const { return d->transitionDuration; }
void GuiPlaylistEntry::setTransitionDuration(double seconds) {
    assignChanged(d->transitionDuration, seconds, this,
                      &GuiPlaylistEntry::transitionDurationChanged);
}
double GuiPlaylistEntry::getRuntimeBefore() const { return d->runtimeBefore; }
void GuiPlaylistEntry::setRuntimeBefore(double seconds) {
    assignChanged(d->runtimeBefore, seconds, this, &GuiPlaylistEntry::runtimeBeforeChanged);
}
double GuiPlaylistEntry::getRuntimeAfter() const { return d->runtimeAfter; }
void GuiPlaylistEntry::setRuntimeAfter(double seconds) {
    assignChanged(d->runtimeAfter, seconds, this, &GuiPlaylistEntry::runtimeAfterChanged);
}

// The fields change one after another, so code that runs between two of these calls sees new and
// old values mixed. The slot pointer is shared, not cloned: a later change to that slot shows in
// both entries.
void GuiPlaylistEntry::apply(const GuiPlaylistEntry& other) {
    setId(other.d->id);
    setPlaylistIndex(other.d->playlistIndex);
    setEntryAddress(other.d->entryAddress);
    setSlotUrl(other.d->slotUrl);
    setSlotId(other.d->slotId);
    setSlot(other.d->slot);
    setEndAction(other.d->endAction);
    setTransitionType(other.d->transitionType);
    setTransitionDuration(other.d->transitionDuration);
    setRuntimeBefore(other.d->runtimeBefore);
    setRuntimeAfter(other.d->runtimeAfter);
}

GuiPlaylistEntry& GuiPlaylistEntry::operator=(const GuiPlaylistEntry& other) {
    apply(other);
    return *this;
}

// The temporary has no slot, so this also gives up the entry's share in its current one.
void GuiPlaylistEntry::reset() { apply(GuiPlaylistEntry()); }

QJsonObject GuiPlaylistEntry::toJson() const {
    QJsonObject json;
    json.insert(QLatin1String("playlistIndex"), qint64(d->playlistIndex));
    json.insert(QLatin1String("entryAddress"),
                QString::fromStdString(d->entryAddress.toString(true)));
    json.insert(QLatin1String("slotUrl"), d->slotUrl);
    // An empty object stands for no slot, which keeps the key present as validateJson demands.
    json.insert(QLatin1String("slot"), d->slot ? d->slot->toJson() : QJsonObject());
    // Both enums are stored by their numeric value, so renumbering either changes the meaning of
    // JSON already written.
    json.insert(QLatin1String("endAction"), static_cast<int>(d->endAction));
    json.insert(QLatin1String("transitionType"), static_cast<int>(d->transitionType));
    json.insert(QLatin1String("transitionDuration"), d->transitionDuration);
    json.insert(QLatin1String("runtimeBefore"), d->runtimeBefore);
    json.insert(QLatin1String("runtimeAfter"), d->runtimeAfter);
    return json;
}

// Checks the whole object first, so a rejected one leaves the entry untouched. The fields are then
// assigned without their setters, and no property signal is emitted from here.
bool GuiPlaylistEntry::fromJson(const QJsonObject& json) {
    if (!d->validateJson(json))
        return false;
    d->playlistIndex =
        static_cast<uint32_t>(json.value(QLatin1String("playlistIndex")).toInteger());
    d->entryAddress.parseString(json.value(QLatin1String("entryAddress")).toString().toStdString());
    // Rebuilt from the two parts just read, since the JSON has no key for the identifier; it must
    // come after both of them.
    d->id = EntryIdentifier(static_cast<int32_t>(d->playlistIndex), d->entryAddress);
    d->slotUrl = json.value(QLatin1String("slotUrl")).toString();
    d->slotId = slotIdOf(d->slotUrl);
    // The old slot is let go first, so that it does not remain when the JSON holds no readable
    // one. A slot that reads well becomes a new object belonging to this entry, not the one the
    // media library provider shares.
    d->slot.reset();
    GuiMediaSlot read;
    if (read.fromJson(json.value(QLatin1String("slot")).toObject())) {
        d->slot = std::make_shared<GuiMediaSlot>();
        d->slot->apply(read);
    }
    d->endAction = static_cast<EndAction>(json.value(QLatin1String("endAction")).toInt());
    d->transitionType =
        static_cast<TransitionType>(json.value(QLatin1String("transitionType")).toInt());
    d->transitionDuration = json.value(QLatin1String("transitionDuration")).toDouble();
    d->runtimeBefore = json.value(QLatin1String("runtimeBefore")).toDouble();
    d->runtimeAfter = json.value(QLatin1String("runtimeAfter")).toDouble();
    return true;
}

// Only the URL stands for the media here. Identifier, slot object and running times have no place
// in the result, so the caller must keep track of where the entry belongs.
PlaylistEntry GuiPlaylistEntry::toSdkEntry() const {
    PlaylistEntry entry;
    entry.setEndAction(d->endAction);
    entry.setMediaUrl(d->slotUrl.toStdString());
    entry.setTransitionDuration(d->transitionDuration);
    entry.setTransitionType(d->transitionType);
    return entry;
}

} // namespace tessarine

#include "moc_guiplaylistentry.cpp"
