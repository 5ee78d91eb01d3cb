#pragma once
// The image sequences found in a drop, one row per sequence, as the import dialog shows them;
// the operator's changes are written into the model's own copy of the drop's image results.
#include "common/mediaimport/imageresults.h"
#include "common/vey_export.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

namespace tessarine {

class VEY_EXPORT ImageSequenceCandidateModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QList<tessarine::images::ImagesResult> imageResults READ imageResults WRITE
                   setImageResults NOTIFY imageResultsChanged)
public:
    enum ImageSequenceRoles {
        IdRole = Qt::UserRole + 1,
        NameRole,
        StartFrameRole,
        EndFrameRole,
        FpsRole,
        FrameCountRole,
        StillImageCountRole,
        DurationStringRole,
        StillImageDurationRole,
        ImageTypeRole,
        RoleCount
    };
    Q_ENUM(ImageSequenceRoles)

    explicit ImageSequenceCandidateModel(QObject* parent = nullptr);
    ~ImageSequenceCandidateModel() override;

    QList<images::ImagesResult> imageResults() const;
    void setImageResults(const QList<images::ImagesResult>& results);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Removes the rows' results with their still images.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    QHash<int, QByteArray> roleNames() const override;

    // "mm:ss", or "h:mm:ss" from an hour on; seconds truncated.
    static QString durationToString(double seconds);

Q_SIGNALS:
    void imageResultsChanged();
    void imageResultTypeChanged(const tessarine::images::ImagesResult& result);

private:
    void rebuildRows();

    QList<images::ImagesResult> results_;
    // Per row, the position in results_ of the result that holds the row's sequence. Positions,
    // not pointers: the list is implicitly shared with every copy handed out, and an edit after
    // such a copy moves it to new storage.
    QList<qsizetype> rows_;
};

} // namespace tessarine
