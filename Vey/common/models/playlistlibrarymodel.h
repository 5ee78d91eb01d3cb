#pragma once
// The playlists of the media library as a table: number, name, total duration, entry count and
// whether a playlist holds media of infinite duration, copied from the playlist provider's
// snapshots and kept in step with its signals. New playlists are appended.
#include "common/vey_export.h"

#include <QtCore/QAbstractTableModel>

#include <memory>
#include <vector>

namespace tessarine {

class AbstractPlaylistProvider;
class GuiPlaylist;

class VEY_EXPORT PlaylistLibraryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PlaylistLibraryModel(AbstractPlaylistProvider* provider, QObject* parent = nullptr);
    ~PlaylistLibraryModel() override;

    // Follows the provider (again) and refills the rows.
    void setProvider(AbstractPlaylistProvider* provider);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Renames the row in this model only (column 5); the next reset brings back the server's.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Appends a row for the playlist without model signals.
    void addItem(std::shared_ptr<const GuiPlaylist> playlist);

public Q_SLOTS:
    void reset();
    void onPlaylistAdded(unsigned int playlistNumber);
    void onPlaylistChanged(unsigned int playlistNumber);
    void onPlaylistRemoved(unsigned int playlistNumber);
    // Every playlist signal is only a hint: the provider's content decides.
    void handleProviderChange(unsigned int playlistNumber);

private:
    struct RowItem;
    void connectSignals();
    const RowItem* item(const QModelIndex& index) const;

    AbstractPlaylistProvider* provider_ = nullptr;
    // Each row item has its own allocation, so that the internal pointer of an index stays
    // valid while rows come and go around it.
    std::vector<std::unique_ptr<RowItem>> rows_;
};

} // namespace tessarine
