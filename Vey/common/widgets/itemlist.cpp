/*
 * Keeps strings added through addListItem() unique by an exact, case-sensitive match, and calls
 * storeList(), which does nothing here, after each change made by the two slots.
 */
#include "common/widgets/itemlist.h"

namespace tessarine {

ItemList::ItemList(const QString& name, QWidget* parent) : QListWidget(parent), name_(name) {}

void ItemList::loadList() {}

void ItemList::storeList() {}

QSize ItemList::sizeHint() const { return QSize(152, 126); }

void ItemList::addListItem(const QString& name) {
    if (!findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        return;
    addItem(name);
    scrollToBottom();
    storeList();
}

void ItemList::removeListItem(const QString& name) {
    const QList<QListWidgetItem*> found = findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.size() != 1)
        return;
    // takeItem() gives up the list's ownership, so the item has to be deleted here.
    delete takeItem(row(found.front()));
    storeList();
}

} // namespace tessarine
