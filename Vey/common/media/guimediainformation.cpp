/*
 * Follows one media identifier through a SingleMediaProvider and publishes the slot behind it.
 * Both provider signals lead to onIdChanged, which compares the new state with the one last shown
 * and signals the difference. setMediaId withdraws the old slot before it hands the provider the
 * new identifier.
 */
#include "common/media/guimediainformation.h"

#include "common/media/guimediaslot.h"
#include "common/media/singlemediaprovider.h"
#include "common/session/session.h"

namespace tessarine {

class GUIMediaInformationPrivate : public QObject {
public:
    explicit GUIMediaInformationPrivate(GUIMediaInformation* q)
        : q(q), provider(Session::instance() ? Session::instance()->mediaLibraryProxy() : nullptr) {
        // The slot can come or go without the identifier changing (a library read after the
        // identifier was set, a slot removed), so both are followed.
        connect(&provider, &SingleMediaProvider::idChanged, this,
                &GUIMediaInformationPrivate::onIdChanged);
        connect(&provider, &SingleMediaProvider::slotChanged, this,
                &GUIMediaInformationPrivate::onIdChanged);
    }

    void onIdChanged() {
        const EntryIdentifier entry = provider.entryId();
        // An identifier that names a playlist entry does not count as a slot, even when the
        // provider finds a slot behind the entry.
        const bool isEntry = entry.playlist >= 1 && entry.address.isValid();
        // Only a slot that exists can be edited: QML edits through it.
        const bool slotNow = !isEntry && provider.slot() != nullptr;
        GuiMediaSlot* const shown = slotNow ? provider.slot().get() : nullptr;
        const bool flagChanged = slotNow != isSlot;
        const bool slotObjectChanged = shown != shownSlot;
        // Both fields are stored before the first signal, so a handler that calls isSlot() sees
        // the new state.
        isSlot = slotNow;
        shownSlot = shown;
        if (flagChanged)
            Q_EMIT q->isSlotChanged();
        if (flagChanged || slotObjectChanged)
            Q_EMIT q->slotChanged();
    }

    GUIMediaInformation* q;
    SingleMediaProvider provider;
    bool isSlot = false;
    // Kept for comparison by address, to notice a replaced object while isSlot stays true; slot()
    // asks the provider instead.
    GuiMediaSlot* shownSlot = nullptr;
};

GUIMediaInformation::GUIMediaInformation(QObject* parent)
    : QObject(parent), d(new GUIMediaInformationPrivate(this)) {}

// The private object is created without a QObject parent, so nothing else deletes it.
GUIMediaInformation::~GUIMediaInformation() { delete d; }

MediaItemIdentifier GUIMediaInformation::mediaId() const {
    // Reads the slot found, not the identifier set: after setMediaId with an identifier that has
    // no slot, playlist 0 comes back.
    if (d->provider.slot())
        return d->provider.slot()->getId();
    return PlaylistIdentifier{0};
}

void GUIMediaInformation::setMediaId(const MediaItemIdentifier& id) {
    if (id == d->provider.id())
        return;
    // Bindings let go of the old slot first, so slot() returns null while the provider changes
    // over; onIdChanged raises the flag again if the new identifier has a slot.
    if (d->isSlot) {
        d->isSlot = false;
        d->shownSlot = nullptr;
        Q_EMIT isSlotChanged();
        Q_EMIT slotChanged();
    }
    d->provider.setId(id);
}

bool GUIMediaInformation::isSlot() const { return d->isSlot; }

GuiMediaSlot* GUIMediaInformation::slot() const {
    return d->isSlot ? d->provider.slot().get() : nullptr;
}

} // namespace tessarine

#include "moc_guimediainformation.cpp"
