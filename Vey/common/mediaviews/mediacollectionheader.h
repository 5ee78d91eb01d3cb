#pragma once
// The bar above the media listing: the collection drop-down (whose current collection can be
// renamed in place), the grid and list buttons and the button that opens the media menu.
#include "common/vey_export.h"
#include "common/widgets/zvframe.h"

#include <QtCore/QString>

class QAbstractButton;
class QAbstractItemModel;
class QButtonGroup;

namespace tessarine {

class ContextMenuButton;
class ZvButton;
class ZvDropdownMenu;

struct MediaCollectionHeaderConfig {
    bool showContextMenuButton = true;
    // The grid and list buttons; without them the list is the listing's only page.
    bool showLayoutButtons = true;
};

class VEY_EXPORT MediaCollectionHeader : public ZvFrame {
    Q_OBJECT
public:
    MediaCollectionHeader(QWidget* parent, MediaCollectionHeaderConfig config);

    // The drop-down shows the model's combined "number: name" column.
    void setModel(QAbstractItemModel* model);
    int currentCollectionIndex() const;
    void setCollectionIndex(int row);
    QSize sizeHint() const override;

    ZvDropdownMenu* dropdown() const { return dropdown_; }
    ZvButton* gridButton() const { return gridButton_; }
    ZvButton* listButton() const { return listButton_; }
    ContextMenuButton* contextMenuButton() const { return contextMenuButton_; }

Q_SIGNALS:
    void collectionIndexChanged(int newIndex);
    void contextMenu();
    void tabChanged(int tabIndex);

public Q_SLOTS:
    void resetSelection();
    void editCollectionName();
    void dropdownIndexChanged(int index);
    void editingFinished();
    void handleTabChange(QAbstractButton* button);

private:
    QAbstractItemModel* model_ = nullptr;
    ZvDropdownMenu* dropdown_;
    QButtonGroup* layoutButtons_;
    ZvButton* gridButton_;
    ZvButton* listButton_;
    ContextMenuButton* contextMenuButton_;
    // The row whose collection is being renamed and its name when editing began; -1 while no
    // name is being edited.
    int editedRow_ = -1;
    QString nameBeforeEditing_;
};

} // namespace tessarine
