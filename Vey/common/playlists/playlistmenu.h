#pragma once
// The context menu of the preview playlist editor. Each time it opens it enables its actions
// from the selection of its playlist table.
#include "common/widgets/zvmenu.h"

#include <QtCore/QPointer>

namespace tessarine {

class PlaylistView;
class ZvAction;

class VEY_EXPORT PlaylistMenu : public ZvMenu {
    Q_OBJECT
public:
    explicit PlaylistMenu(QWidget* parent = nullptr);

    void setList(PlaylistView* list);
    // Both only make sense with a selection.
    bool isFirstRowSelected() const;
    bool isLastRowSelected() const;

Q_SIGNALS:
    void doPreview();
    void doRenumber();
    void doMoveUp();
    void doMoveDown();
    void doRemove();
    void doRenamePlaylist();
    void doClearList();
    // No action emits it: there is no column chooser.
    void doColumns();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ZvAction* addMenuAction(const QString& icon, const QString& text, const QString& name);
    void updateActions();

    QPointer<PlaylistView> list_;
    ZvAction* preview_ = nullptr;
    ZvAction* renumber_ = nullptr;
    ZvAction* moveUp_ = nullptr;
    ZvAction* moveDown_ = nullptr;
    ZvAction* remove_ = nullptr;
    ZvAction* rename_ = nullptr;
    ZvAction* clear_ = nullptr;
};

} // namespace tessarine
