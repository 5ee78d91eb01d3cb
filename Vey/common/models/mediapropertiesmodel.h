#pragma once
// The name and value list of the single-media side panel: the 21 columns of a single media
// model as 21 rows, the column header as name and the cell text as value. Read-only; the
// media's colour, geometry and volume are edited through the media information object.
#include "common/media/guimediainformation.h"
#include "common/vey_export.h"

#include <QtCore/QAbstractListModel>

namespace tessarine {

class MediaPropertiesModelPrivate;
class SingleMediaModel;

class VEY_EXPORT MediaPropertiesModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(
        tessarine::MediaItemIdentifier mediaId READ mediaId WRITE setMediaId NOTIFY mediaIdChanged)
public:
    enum PropertyRoles { NameRole = Qt::UserRole + 1, ValueRole, RoleCount };
    Q_ENUM(PropertyRoles)

    MediaPropertiesModel(SingleMediaModel* source, QObject* parent = nullptr);
    ~MediaPropertiesModel() override;

    MediaItemIdentifier mediaId() const;
    // Every call hands the identifier to the source, which resets, also for the same one.
    void setMediaId(MediaItemIdentifier id);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void mediaIdChanged();

private:
    friend class MediaPropertiesModelPrivate;
    MediaPropertiesModelPrivate* d;
};

} // namespace tessarine
