#pragma once
// A list of unique strings with slots to add and remove an entry; it lives in memory only.
#include "common/vey_export.h"

#include <QtWidgets/QListWidget>

namespace tessarine {

class VEY_EXPORT ItemList : public QListWidget {
    Q_OBJECT
public:
    explicit ItemList(const QString& name, QWidget* parent = nullptr);

    void loadList();
    void storeList();
    QSize sizeHint() const override;

public Q_SLOTS:
    void addListItem(const QString& name);
    void removeListItem(const QString& name);

private:
    QString name_;
};

} // namespace tessarine
