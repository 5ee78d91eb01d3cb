/*
 * Keeps a table of the provider's playlists in which each row is a copy taken from a provider
 * snapshot. Construction and setProvider connect the signals and then fill the rows through
 * reset(). The added, changed and removed signals share handleProviderChange, which compares the
 * provider's content with rows_ and appends, refreshes or erases accordingly. Views read only the
 * copies, so a row shows old values until one of these paths takes the snapshot again.
 */
#include "common/models/playlistlibrarymodel.h"

#include "common/media/abstractplaylistprovider.h"
#include "common/media/guiplaylist.h"

#include <algorithm>

namespace tessarine {

namespace {
constexpr int kPlaylistColumnCount = 7;
constexpr int kEditableNameColumn = 5;
} // namespace

// What the table shows of one playlist, held by value, so that painting a cell needs no call to
// the provider.
struct PlaylistLibraryModel::RowItem {
    uint32_t number = 0;
    QString name;
    double duration = 0.0;
    int32_t entryCount = 0;
    bool hasInfiniteMedia = false;

    // Leaves number alone: it is the key by which the handlers find the row, and addItem sets it
    // once.
    void take(const GuiPlaylist& playlist) {
        name = playlist.getName();
        duration = playlist.getDuration();
        entryCount = static_cast<int32_t>(playlist.getEntryCount());
        hasInfiniteMedia = playlist.getHasInfiniteMedia();
    }
};

PlaylistLibraryModel::PlaylistLibraryModel(AbstractPlaylistProvider* provider, QObject* parent)
    : QAbstractTableModel(parent), provider_(provider) {
    connectSignals();
    reset();
}

PlaylistLibraryModel::~PlaylistLibraryModel() = default;

void PlaylistLibraryModel::setProvider(AbstractPlaylistProvider* provider) {
    if (provider_)
        disconnect(provider_, nullptr, this, nullptr);
    // Qt makes a second connection when the same connect is repeated, and each handler would then
    // run twice per signal. Dropping the links to the new provider as well rules that out.
    if (provider)
        disconnect(provider, nullptr, this, nullptr);
    provider_ = provider;
    connectSignals();
    reset();
}

void PlaylistLibraryModel::connectSignals() {
    if (!provider_)
        return;
    connect(provider_, &AbstractPlaylistProvider::reset, this, &PlaylistLibraryModel::reset);
    connect(provider_, &AbstractPlaylistProvider::playlistAdded, this,
            &PlaylistLibraryModel::handleProviderChange);
    connect(provider_, &AbstractPlaylistProvider::playlistChanged, this,
            &PlaylistLibraryModel::handleProviderChange);
    connect(provider_, &AbstractPlaylistProvider::playlistRemoved, this,
            &PlaylistLibraryModel::handleProviderChange);
}

int PlaylistLibraryModel::rowCount(const QModelIndex& parent) const {
    // Rows of a table have no children, so a valid parent has to give 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PlaylistLibraryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kPlaylistColumnCount;
}

QModelIndex PlaylistLibraryModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
        column >= kPlaylistColumnCount)
        return {};
    return createIndex(row, column, rows_[static_cast<size_t>(row)].get());
}

const PlaylistLibraryModel::RowItem* PlaylistLibraryModel::item(const QModelIndex& index) const {
    // An index may belong to another model or outlive its row. The row number picks the item, and
    // the internal pointer is not dereferenced here, so an index kept past a removal does no harm.
    if (!index.isValid() || index.model() != this || index.row() < 0 ||
        index.row() >= static_cast<int>(rows_.size()))
        return nullptr;
    return rows_[static_cast<size_t>(index.row())].get();
}

QVariant PlaylistLibraryModel::data(const QModelIndex& index, int role) const {
    const RowItem* row = item(index);
    if (!row)
        return {};
    // Editors get the bare number or name; the other columns have no edit value, not even the
    // combined text of column 1.
    if (role == Qt::EditRole) {
        if (index.column() == 4)
            return row->number;
        if (index.column() == 5)
            return row->name;
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0: return index.row();
    // Number 3 with the name "News" reads "3: News".
    case 1: return QString::number(row->number) + QStringLiteral(": ") + row->name;
    case 2: return row->duration;
    case 3: return row->entryCount;
    case 4: return row->number;
    case 5: return row->name;
    case 6: return row->hasInfiniteMedia;
    default: return {};
    }
}

QVariant PlaylistLibraryModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return QString();
    case 1: return tr("Name");
    case 2: return tr("Duration");
    case 3: return tr("#");
    case 4:
    case 5:
    case 6: return tr("");
    default: return {};
    }
}

Qt::ItemFlags PlaylistLibraryModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == 1 || index.column() == kEditableNameColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool PlaylistLibraryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // An unchanged value counts as no edit: it returns false and emits nothing. The item() test
    // also guards the access to rows_ below.
    if (index.column() != kEditableNameColumn || !item(index) || data(index, role) == value)
        return false;
    rows_[static_cast<size_t>(index.row())]->name = value.toString();
    Q_EMIT dataChanged(index, index, {role});
    return true;
}

void PlaylistLibraryModel::addItem(std::shared_ptr<const GuiPlaylist> playlist) {
    // A null snapshot adds no row. Callers bracket this call with the model signals, as reset()
    // and onPlaylistAdded() do.
    if (!playlist)
        return;
    auto row = std::make_unique<RowItem>();
    row->number = static_cast<uint32_t>(playlist->getNumber());
    row->take(*playlist);
    rows_.push_back(std::move(row));
}

void PlaylistLibraryModel::reset() {
    if (!provider_)
        return;
    beginResetModel();
    rows_.clear();
    for (const std::shared_ptr<const GuiPlaylist>& playlist : provider_->playlists())
        addItem(playlist);
    endResetModel();
}

// Works out the change from the two contents: unknown to the provider means remove, known with a
// row means refresh, known without a row means append. A "changed" signal for playlist 4 without a
// row therefore appends it, and a late "added" signal for a playlist already shown makes no second
// row.
void PlaylistLibraryModel::handleProviderChange(unsigned int playlistNumber) {
    if (!provider_ || !provider_->playlist(playlistNumber)) {
        onPlaylistRemoved(playlistNumber);
        return;
    }
    const bool hasRow = std::any_of(rows_.begin(), rows_.end(),
                                    [&](const auto& row) { return row->number == playlistNumber; });
    if (hasRow)
        onPlaylistChanged(playlistNumber);
    else
        onPlaylistAdded(playlistNumber);
}

void PlaylistLibraryModel::onPlaylistAdded(unsigned int playlistNumber) {
    const std::shared_ptr<const GuiPlaylist> playlist =
        provider_ ? provider_->playlist(playlistNumber) : nullptr;
    // Has to come before beginInsertRows: addItem would add nothing for a null playlist, although
    // a row had been announced.
    if (!playlist)
        return;
    const int row = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), row, row);
    addItem(playlist);
    endInsertRows();
}

void PlaylistLibraryModel::onPlaylistChanged(unsigned int playlistNumber) {
    const std::shared_ptr<const GuiPlaylist> playlist =
        provider_ ? provider_->playlist(playlistNumber) : nullptr;
    if (!playlist)
        return;
    for (size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row]->number != playlistNumber)
            continue;
        rows_[row]->take(*playlist);
        // The empty role list tells the views that all roles of columns 0 to 6 may have changed.
        Q_EMIT dataChanged(index(static_cast<int>(row), 0),
                           index(static_cast<int>(row), kPlaylistColumnCount - 1), {});
        return;
    }
}

void PlaylistLibraryModel::onPlaylistRemoved(unsigned int playlistNumber) {
    // Runs from the last row to the first, so an erase moves only rows already visited. The test
    // comes before the decrement, so with two rows the body sees 1, then 0, and the unsigned
    // counter is never used after wrapping.
    for (size_t row = rows_.size(); row-- > 0;) {
        if (rows_[row]->number != playlistNumber)
            continue;
        beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
        endRemoveRows();
        // Column 0 shows the row: every row that moved up shows another value now.
        if (row < rows_.size())
            Q_EMIT dataChanged(index(static_cast<int>(row), 0),
                               index(static_cast<int>(rows_.size()) - 1, 0), {Qt::DisplayRole});
    }
}

} // namespace tessarine

#include "moc_playlistlibrarymodel.cpp"
