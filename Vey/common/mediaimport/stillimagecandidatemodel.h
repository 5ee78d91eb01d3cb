#pragma once
// The still images found in a drop, one row per image of the results that are still images,
// as the import dialogs show them; the operator's changes are written into the model's own
// copy of the drop's image results.
#include "common/mediaimport/imageresults.h"
#include "common/vey_export.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QVariantMap>

namespace tessarine {

class VEY_EXPORT StillImageCandidateModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QList<tessarine::images::ImagesResult> imageResults READ imageResults WRITE
                   setImageResults NOTIFY imageResultsChanged)
public:
    enum StillImageRoles {
        PathRole = Qt::UserRole + 1,
        NameRole,
        DurationSecondsRole,
        HasInfiniteDurationRole,
        ImageTypeRole,
        FileSystemRole,
        RoleCount
    };
    Q_ENUM(StillImageRoles)

    explicit StillImageCandidateModel(QObject* parent = nullptr);
    ~StillImageCandidateModel() override;

    QList<images::ImagesResult> imageResults() const;
    void setImageResults(const QList<images::ImagesResult>& results);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Writing ImageSequence to the image type hands the row's result to the sequences and
    // removes the row.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "name", "durationSeconds", "imageType" and "filePath" of a row; empty outside the rows.
    Q_INVOKABLE QVariantMap get(int row) const;

Q_SIGNALS:
    void imageResultsChanged();
    void imageResultTypeChanged(tessarine::images::ImagesResult& result);

private:
    struct Row {
        qsizetype result;
        qsizetype image;
    };
    void rebuildRows();

    QList<images::ImagesResult> results_;
    // Positions in results_ rather than pointers: the list is implicitly shared with every
    // copy handed out, and an edit after such a copy moves it to new storage.
    QList<Row> rows_;
};

} // namespace tessarine
