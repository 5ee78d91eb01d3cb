/*
 * Shows the one row of a single media model turned on its side: row n here is column n there. No
 * text is kept; names and values are fetched from the source on each read. A new identifier and a
 * library change take the same route: the source gets the identifier, resets, and its modelReset
 * signal makes this model reset in turn. The source is not owned; it may be null, which gives an
 * empty list, and otherwise has to outlive the model.
 */
#include "common/models/mediapropertiesmodel.h"

#include "common/media/medialibraryprovider.h"
#include "common/models/mediapropertiesmodel_p.h"
#include "common/models/singlemediamodel.h"
#include "common/session/session.h"

#include <QtCore/QLoggingCategory>

namespace tessarine {

// Named, so that the name stays apart from other sources compiled in the same batch.
namespace mediapropertiestext {

inline QString urlText(const MediaItemIdentifier& id, const char* missing) {
    const std::optional<std::string> url = idToUrl(id);
    return url ? QString::fromStdString(*url) : QString::fromLatin1(missing);
}

} // namespace mediapropertiestext

MediaPropertiesModelPrivate::MediaPropertiesModelPrivate(MediaPropertiesModel* model,
                                                         SingleMediaModel* sourceModel)
    : q(model), source(sourceModel) {
    // The library is taken once, here: the session and its library must exist before the model is
    // made for library changes to reach it.
    Session* session = Session::instance();
    if (AbstractMediaLibraryProvider* library =
            session ? session->mediaLibraryProvider() : nullptr) {
        connect(library, &AbstractMediaLibraryProvider::slotChanged, this,
                &MediaPropertiesModelPrivate::reloadSourceModel);
        connect(library, &AbstractMediaLibraryProvider::slotAdded, this,
                &MediaPropertiesModelPrivate::reloadSourceModel);
        connect(library, &AbstractMediaLibraryProvider::collectionAdded, this,
                &MediaPropertiesModelPrivate::reloadSourceModel);
        connect(library, &AbstractMediaLibraryProvider::collectionChanged, this,
                &MediaPropertiesModelPrivate::reloadSourceModel);
        connect(library, &AbstractMediaLibraryProvider::reset, this,
                &MediaPropertiesModelPrivate::reloadSourceModel);
    }
    if (source)
        connect(source, &QAbstractItemModel::modelReset, this,
                &MediaPropertiesModelPrivate::onReset);
}

// Called after the source has finished its own reset, so views that react read the new columns.
void MediaPropertiesModelPrivate::onReset() {
    q->beginResetModel();
    q->endResetModel();
}

// Handing over the unchanged identifier is enough, as the source resets for it too and onReset()
// follows.
void MediaPropertiesModelPrivate::reloadSourceModel() {
    if (source)
        source->setMediaId(mediaId);
}

MediaPropertiesModel::MediaPropertiesModel(SingleMediaModel* source, QObject* parent)
    : QAbstractListModel(parent), d(new MediaPropertiesModelPrivate(this, source)) {}

// The private object has no parent, so it is deleted by hand; its connections end with it.
MediaPropertiesModel::~MediaPropertiesModel() { delete d; }

MediaItemIdentifier MediaPropertiesModel::mediaId() const { return d->mediaId; }

void MediaPropertiesModel::setMediaId(MediaItemIdentifier id) {
    qDebug().noquote() << "Media changed from" << mediapropertiestext::urlText(d->mediaId, "none")
                       << "to" << mediapropertiestext::urlText(id, "?");
    // Stored and announced before the source knows it: a handler of mediaIdChanged sees the new
    // identifier but still the old values, which change with the source's reset.
    d->mediaId = id;
    Q_EMIT mediaIdChanged();
    if (d->source)
        d->source->setMediaId(id);
}

int MediaPropertiesModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !d->source)
        return 0;
    return d->source->columnCount();
}

int MediaPropertiesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant MediaPropertiesModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.column() < 0 || !index.model() || !d->source)
        return {};
    // Only the half asked for: a value is built afresh from the source's slot and providers.
    const int row = index.row();
    // Row 4 has the header of source column 4 as name and the cell in row 0, column 4 as value.
    const auto name = [&] {
        return d->source->headerData(row, Qt::Horizontal, Qt::DisplayRole);
    };
    const auto value = [&] {
        return d->source->data(d->source->index(0, row), Qt::DisplayRole);
    };
    // The named roles work from any column, as QML lists need; the display role picks the half by
    // column, as tables do.
    switch (role) {
    case NameRole: return name();
    case ValueRole: return value();
    case Qt::DisplayRole:
        if (index.column() == 0)
            return name();
        if (index.column() == 1)
            return value();
        return {};
    default: return {};
    }
}

QVariant MediaPropertiesModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    if (role != Qt::DisplayRole)
        return {};
    if (section < 0) {
        qWarning() << "Unexpected role" << static_cast<PropertyRoles>(section + NameRole);
        return QString();
    }
    if (section == 0)
        return QObject::tr("Name");
    if (section == 1)
        return QObject::tr("Value");
    return {};
}

QHash<int, QByteArray> MediaPropertiesModel::roleNames() const {
    return {{NameRole, QByteArrayLiteral("name")}, {ValueRole, QByteArrayLiteral("value")}};
}

} // namespace tessarine

#include "moc_mediapropertiesmodel.cpp"
#include "moc_mediapropertiesmodel_p.cpp"
