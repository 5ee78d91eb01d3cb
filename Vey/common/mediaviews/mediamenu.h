#pragma once
// The context menu of the media listing, made for one showing: play the first selected slot on
// the preview ("Preview"), insert the selected slots into the preview playlist before, instead
// of or after its selected entries or at its end, and, opened from the collection header,
// rename or edit the collection. Entries are enabled by the selection, the preview playlist and
// the room between its selected entries.
#include "common/vey_export.h"
#include "common/widgets/zvmenu.h"

#include <QtCore/QList>
#include <QtCore/QModelIndex>
#include <QtCore/QPersistentModelIndex>

namespace tessarine {

class ZvAction;

class VEY_EXPORT MediaMenu : public ZvMenu {
    Q_OBJECT
public:
    explicit MediaMenu(QWidget* parent = nullptr);

    void setShowCollectionOptions(bool show);
    // The slots acted on, column 0 of each selected row.
    void setSelection(const QList<QModelIndex>& selection);

    QMenu* insertMenu() const { return insertMenu_; }

Q_SIGNALS:
    void doRename();
    void doPreview(QModelIndex index);
    void doInsertBefore();
    void doReplace();
    void doInsertAfter();
    void doInsertEnd();
    void editCollectionRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildEntries();
    void updateEnabledStates();

    // Kept persistent: the library may change and re-sort while the menu is open.
    QList<QPersistentModelIndex> selection_;
    bool showCollectionOptions_ = false;
    bool built_ = false;
    ZvMenu* insertMenu_;
    ZvAction* previewAction_ = nullptr;
    ZvAction* beforeAction_ = nullptr;
    ZvAction* replaceAction_ = nullptr;
    ZvAction* afterAction_ = nullptr;
    ZvAction* endAction_ = nullptr;
};

} // namespace tessarine
