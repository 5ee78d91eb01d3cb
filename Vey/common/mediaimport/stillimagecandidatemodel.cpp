/*
 * Flattens nested image results into one row per still image and writes edits back into those
 * results. rows_ holds pairs of positions in results_, so data(), setData() and get() go from a
 * row to its result and on to its image. The two lists must agree: setImageResults() replaces both
 * inside one model reset, and setData() changes an image in place or gives up its row.
 */
#include "common/mediaimport/stillimagecandidatemodel.h"

#include "common/mediaimport/candidatemodelaccess.h"

namespace tessarine {

namespace {

constexpr int kStillModelColumns = 6;

} // namespace

StillImageCandidateModel::StillImageCandidateModel(QObject* parent) : QAbstractListModel(parent) {}

StillImageCandidateModel::~StillImageCandidateModel() = default;

QList<images::ImagesResult> StillImageCandidateModel::imageResults() const { return results_; }

void StillImageCandidateModel::setImageResults(const QList<images::ImagesResult>& results) {
    beginResetModel();
    results_ = results;
    rebuildRows();
    endResetModel();
    Q_EMIT imageResultsChanged();
}

// Has to run inside a model reset, since it replaces the rows without telling the views. Results
// of other types are skipped but keep their positions: a sequence followed by a still result of
// two images gives the rows {1, 0} and {1, 1}.
void StillImageCandidateModel::rebuildRows() {
    rows_.clear();
    for (qsizetype i = 0; i < results_.size(); ++i) {
        if (results_.at(i).type != images::ImageResultType::StillImage)
            continue;
        for (qsizetype j = 0; j < results_.at(i).stillImages.size(); ++j)
            rows_.append({i, j});
    }
}

int StillImageCandidateModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int StillImageCandidateModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kStillModelColumns;
}

QVariant StillImageCandidateModel::data(const QModelIndex& index, int role) const {
    // The row count goes along because rows_.at() below needs a row inside the list. The switch
    // then uses the role handed back, not the one passed in.
    const std::optional<int> asked = candidates::readRole(index, role, PathRole, rows_.size());
    if (!asked)
        return {};
    const Row row = rows_.at(index.row());
    const images::ImagesResult& result = results_.at(row.result);
    const images::StillImage& image = result.stillImages.at(row.image);
    switch (*asked) {
    case PathRole: return image.filePath;
    case NameRole: return image.name();
    case DurationSecondsRole: return image.durationSeconds;
    case HasInfiniteDurationRole: return image.hasInfiniteDuration;
    case ImageTypeRole: return QVariant::fromValue(images::ImageResultType::StillImage);
    case FileSystemRole: return QVariant::fromValue(result.fileSystem);
    default: return {};
    }
}

bool StillImageCandidateModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!candidates::writable(index, value, role, PathRole, RoleCount, rows_.size()))
        return false;
    const Row row = rows_.at(index.row());
    // Non-const access detaches results_ from the copies that imageResults() handed out, so those
    // keep their old values.
    images::ImagesResult& result = results_[row.result];
    images::StillImage& image = result.stillImages[row.image];
    switch (role) {
    case PathRole: image.filePath = value.toString(); break;
    case DurationSecondsRole: {
        const std::optional<double> seconds = candidates::durationSeconds(value);
        if (!seconds)
            return false;
        image.durationSeconds = *seconds;
        break;
    }
    case HasInfiniteDurationRole: image.hasInfiniteDuration = value.toBool(); break;
    case ImageTypeRole: {
        // Converted on a copy, because convert() changes its QVariant in place. Any target but
        // ImageSequence is refused, StillImage included.
        QVariant converted = value;
        if (!converted.convert(QMetaType::fromType<images::ImageResultType>()) ||
            converted.value<images::ImageResultType>() != images::ImageResultType::ImageSequence)
            return false;
        result.type = images::ImageResultType::ImageSequence;
        Q_EMIT imageResultTypeChanged(result);
        beginRemoveRows(QModelIndex(), index.row(), index.row());
        rows_.removeAt(index.row());
        endRemoveRows();
        // The dataChanged below must not follow: after the removal this row number belongs to the
        // next image or to none.
        return true;
    }
    default:
        // The name follows the path; the file system is the drop's.
        return false;
    }
    // No roles are listed, which tells views that all may have changed; a new path needs this, as
    // the name changes with it. The last column's index is valid only because columnCount()
    // reports as many columns.
    Q_EMIT dataChanged(this->index(index.row(), 0),
                       this->index(index.row(), kStillModelColumns - 1));
    return true;
}

QVariant StillImageCandidateModel::headerData(int, Qt::Orientation, int) const { return {}; }

QHash<int, QByteArray> StillImageCandidateModel::roleNames() const {
    return {{PathRole, "path"},
            {NameRole, "name"},
            {DurationSecondsRole, "durationSeconds"},
            {HasInfiniteDurationRole, "hasInfiniteDuration"},
            {ImageTypeRole, "imageType"},
            {FileSystemRole, "fileSystem"}};
}

QVariantMap StillImageCandidateModel::get(int row) const {
    // QML can pass any number, -1 for instance, and rows_.at() must not see it.
    if (row < 0 || row >= rows_.size())
        return {};
    const images::StillImage& image =
        results_.at(rows_.at(row).result).stillImages.at(rows_.at(row).image);
    return {{QStringLiteral("name"), image.name()},
            {QStringLiteral("durationSeconds"), image.durationSeconds},
            {QStringLiteral("imageType"), QVariant::fromValue(images::ImageResultType::StillImage)},
            {QStringLiteral("filePath"), image.filePath}};
}

} // namespace tessarine

#include "moc_stillimagecandidatemodel.cpp"
