/*
 * Shows the sequences in a list of image results as rows and writes the operator's edits back into
 * that list. Reads and writes go from the row through rows_ to a position in results_, and from
 * there to the result's sequence or stills. Since rows_ holds positions, it has to be rebuilt
 * whenever results_ gains, loses or reorders entries, and before views are told that the change is
 * complete.
 */
#include "common/mediaimport/imagesequencecandidatemodel.h"

#include "common/mediaimport/candidatemodelaccess.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tessarine {

namespace {

// One column for each role from IdRole to ImageTypeRole: a display read of column 2 gives IdRole +
// 2, the start frame. A new role needs a further column.
constexpr int kSequenceModelColumns = 10;
// A still image given an infinite duration keeps this one for the server's sake.
constexpr double kSequenceStillImageFallbackSeconds = 10.0;

// A number can convert to the enum type without being one of its values, hence the second check: 1
// gives ImageSequence, 7 gives nothing.
std::optional<images::ImageResultType> sequenceModelResultType(const QVariant& value) {
    QVariant converted = value;
    if (!converted.convert(QMetaType::fromType<images::ImageResultType>()))
        return std::nullopt;
    const auto type = converted.value<images::ImageResultType>();
    if (type != images::ImageResultType::StillImage &&
        type != images::ImageResultType::ImageSequence)
        return std::nullopt;
    return type;
}

// Pads to at least two digits and never cuts: 5 gives "05", 120 gives "120".
QString twoDigits(quint64 number) { return QStringLiteral("%1").arg(number, 2, 10, QChar(u'0')); }

} // namespace

ImageSequenceCandidateModel::ImageSequenceCandidateModel(QObject* parent)
    : QAbstractListModel(parent) {}

ImageSequenceCandidateModel::~ImageSequenceCandidateModel() = default;

QList<images::ImagesResult> ImageSequenceCandidateModel::imageResults() const { return results_; }

void ImageSequenceCandidateModel::setImageResults(const QList<images::ImagesResult>& results) {
    beginResetModel();
    results_ = results;
    // Has to happen inside the reset, or a view could use old positions on the new results.
    rebuildRows();
    endResetModel();
    Q_EMIT imageResultsChanged();
}

// Results without a sequence get no row: for still, sequence, still, sequence, rows_ becomes 1, 3.
void ImageSequenceCandidateModel::rebuildRows() {
    rows_.clear();
    for (qsizetype i = 0; i < results_.size(); ++i)
        if (results_.at(i).imageSequence)
            rows_.append(i);
}

int ImageSequenceCandidateModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int ImageSequenceCandidateModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kSequenceModelColumns;
}

QVariant ImageSequenceCandidateModel::data(const QModelIndex& index, int role) const {
    const std::optional<int> asked = candidates::readRole(index, role, IdRole, rows_.size());
    if (!asked)
        return {};
    const images::ImagesResult& result = results_.at(rows_.at(index.row()));
    // rebuildRows lists only results that hold a sequence, so the optional has a value here.
    const ImageSequenceCandidate& candidate = *result.imageSequence;
    switch (*asked) {
    case IdRole: return candidate.id;
    case NameRole: return candidate.name;
    case StartFrameRole: return quint64(candidate.startFrame);
    case EndFrameRole: return quint64(candidate.endFrame);
    case FpsRole: return candidate.fps;
    case FrameCountRole: return candidate.frameCount();
    case StillImageCountRole: return quint64(result.stillImages.size());
    case DurationStringRole: return durationToString(candidate.durationSeconds());
    case StillImageDurationRole: {
        if (result.stillImages.isEmpty())
            return 0;
        // The first still speaks for all, as setStillImageDuration gives them one common length.
        const double seconds = result.stillImages.first().durationSeconds;
        // Fractions are cut, so 2.9 reads as 2. Infinity and NaN read as 0, because converting
        // them to an integer is undefined.
        return std::isfinite(seconds) && seconds > 0 ? quint64(seconds) : quint64(0);
    }
    case ImageTypeRole: return QVariant::fromValue(result.type);
    default: return {};
    }
}

bool ImageSequenceCandidateModel::setData(const QModelIndex& index, const QVariant& value,
                                          int role) {
    if (!candidates::writable(index, value, role, IdRole, RoleCount, rows_.size()))
        return false;
    // The non-const access detaches results_ from copies handed out earlier, so the edit stays in
    // the model.
    images::ImagesResult& result = results_[rows_.at(index.row())];
    ImageSequenceCandidate& candidate = *result.imageSequence;
    bool ok = false;
    switch (role) {
    case IdRole: candidate.id = QUrl(value.toString()); break;
    case NameRole: candidate.name = value.toString(); break;
    // Start and end are not checked against each other, so the operator may change them in either
    // order; while the end lies before the start, the frame count reads 0.
    case StartFrameRole:
    case EndFrameRole: {
        // A negative frame number would wrap round to an enormous one.
        const qlonglong frame = value.toLongLong(&ok);
        if (!ok || frame < 0)
            return false;
        (role == StartFrameRole ? candidate.startFrame : candidate.endFrame) = size_t(frame);
        break;
    }
    case FpsRole: {
        const double fps = value.toDouble(&ok);
        if (!ok || !std::isfinite(fps) || fps <= 0)
            return false;
        candidate.fps = fps;
        break;
    }
    case StillImageDurationRole: {
        const std::optional<double> seconds = candidates::durationSeconds(value);
        if (!seconds)
            return false;
        // Infinity is split into the fallback length of 10 seconds and the flag, so the stored
        // number stays finite.
        const bool infinite = std::isinf(*seconds);
        result.setStillImageDuration(infinite ? kSequenceStillImageFallbackSeconds : *seconds,
                                     infinite);
        break;
    }
    case ImageTypeRole: {
        const std::optional<images::ImageResultType> type = sequenceModelResultType(value);
        if (!type)
            return false;
        result.type = *type;
        Q_EMIT imageResultTypeChanged(result);
        break;
    }
    default:
        // Derived values: frame count, still-image count and duration text.
        return false;
    }
    // The whole row is announced, because one edit can change derived columns: a new rate changes
    // the duration text as well.
    Q_EMIT dataChanged(this->index(index.row(), 0),
                       this->index(index.row(), kSequenceModelColumns - 1));
    return true;
}

QVariant ImageSequenceCandidateModel::headerData(int, Qt::Orientation, int) const { return {}; }

bool ImageSequenceCandidateModel::removeRows(int row, int count, const QModelIndex& parent) {
    // The sum is made in qsizetype, so on 64-bit platforms a large row and count cannot overflow
    // int.
    if (parent.isValid() || row < 0 || count < 1 || qsizetype(row) + count > rows_.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    // Results are removed from the highest position down. With positions 1 and 3, taking out 1
    // first would shift the entry at 3 to 2, and the second removal would hit its neighbour.
    QList<qsizetype> positions = rows_.mid(row, count);
    std::sort(positions.begin(), positions.end());
    for (auto it = positions.crbegin(); it != positions.crend(); ++it)
        results_.removeAt(*it);
    // The remaining positions have moved down, and views may read again as soon as endRemoveRows
    // runs.
    rebuildRows();
    endRemoveRows();
    return true;
}

QHash<int, QByteArray> ImageSequenceCandidateModel::roleNames() const {
    return {{IdRole, "id"},
            {NameRole, "name"},
            {StartFrameRole, "startFrame"},
            {EndFrameRole, "endFrame"},
            {FpsRole, "fps"},
            {FrameCountRole, "frameCount"},
            {StillImageCountRole, "stillImageCount"},
            {DurationStringRole, "durationString"},
            {StillImageDurationRole, "stillImageDuration"},
            {ImageTypeRole, "imageType"}};
}

// 65.9 gives "01:05" and 3725 gives "01:02:05", with the hours padded too; negative, infinite and
// NaN lengths give "00:00".
QString ImageSequenceCandidateModel::durationToString(double seconds) {
    const quint64 whole = std::isfinite(seconds) && seconds > 0 ? quint64(seconds) : 0;
    QString text;
    if (whole >= 3600)
        text = twoDigits(whole / 3600) + u':';
    return text + twoDigits(whole % 3600 / 60) + u':' + twoDigits(whole % 60);
}

} // namespace tessarine

#include "moc_imagesequencecandidatemodel.cpp"
