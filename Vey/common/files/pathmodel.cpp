/*
 * Keeps a short list of directory paths for one file system and exposes it as a one-column Qt list
 * model. The private class seeds the list when it is built and answers reads by row and role,
 * while the public class translates views' indexes and roles into those reads. New paths come in
 * through append(), which normalizes and checks them, drops the oldest row when the list is full
 * and announces each change to attached views.
 */
#include "common/files/pathmodel.h"

#include "common/files/logfilesmodels.h"
#include "common/filesystem/defaultfilesystemprovider.h"
#include "common/filesystem/filesystem.h"
#include "common/filesystem/homelocations.h"
#include "common/filesystem/pathutils.h"
#include "common/session/session.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>

namespace tessarine {

namespace {
constexpr qsizetype kMaximumListedPaths = 10;
}

class PathModelPrivate {
public:
    // A null file system leaves the list empty. The local one is recognised by comparing pointers
    // with the provider's own instance, so without a provider any file system is treated as a
    // remote one and gets its default root.
    explicit PathModelPrivate(FileSystem* fileSystem) : fileSystem_(fileSystem) {
        if (!fileSystem)
            return;
        DefaultFileSystemProvider* provider = Session::fileSystemProvider();
        if (provider && fileSystem == provider->getLocalFileSystem()) {
            const QStringList homes =
                QStandardPaths::standardLocations(QStandardPaths::HomeLocation);
            if (!homes.isEmpty())
                paths_ << normalizedPath(homes.first() + QLatin1Char('/'));
            if (const LocalHomeLocations* home = LocalHomeLocations::instance())
                paths_ << home->homePath();
        } else {
            paths_ << fileSystem->defaultRootPath();
        }
    }

    FileSystem* fileSystem() const { return fileSystem_; }
    const QStringList& paths() const { return paths_; }
    QStringList& paths() { return paths_; }

    // Rows outside the list give an invalid QVariant and a warning instead of reaching at(), which
    // requires a valid index.
    QVariant data(int row, PathModel::PathModelRoles role) const {
        if (row < 0 || row >= paths_.size()) {
            qCWarning(LogFilesModels)
                << "Unexpected index" << row << "for role" << role << ", paths:" << paths_.size();
            return {};
        }
        if (role == PathModel::PathRole)
            return paths_.at(row);
        qCWarning(LogFilesModels) << "Requesting unimplemented role" << role << "for index" << row;
        qWarning() << "Unimplemented code.";
        return {};
    }

private:
    // Becomes null by itself when the file system is destroyed; append() then sees an unknown type
    // and adds nothing, while the listed paths stay readable.
    QPointer<FileSystem> fileSystem_;
    QStringList paths_;
};

PathModel::PathModel(FileSystem* fileSystem, QObject* parent)
    : QAbstractListModel(parent), d(new PathModelPrivate(fileSystem)) {}

PathModel::~PathModel() { delete d; }

void PathModel::append(QString path) {
    // The final slash gives each directory one spelling, so "/a/b" and "/a/b/" meet as the same
    // entry in the duplicate check below.
    QString candidate = normalizedPath(path);
    if (!candidate.endsWith(QLatin1Char('/')))
        candidate += QLatin1Char('/');
    // Without its file system nothing can be told a directory.
    const FileSystem::ItemType type =
        d->fileSystem() ? d->fileSystem()->getType(candidate) : FileSystem::Unknown;
    if (type != FileSystem::Directory) {
        qCDebug(LogFilesModels) << "Unable to add" << type << "path" << candidate
                                << "to list. Skipping it";
        return;
    }
    QStringList& paths = d->paths();
    // A path already listed keeps its row; it is not moved to the newest place.
    if (paths.contains(candidate))
        return;
    // Makes room before the insert, counting preset rows too: with 10 rows, last is 0 and only row
    // 0 goes, leaving 9 for the new one to follow. Each change sits between its begin and end
    // call, which views need to keep their indexes right.
    if (paths.size() > kMaximumListedPaths - 1) {
        const int last = static_cast<int>(paths.size() - kMaximumListedPaths);
        beginRemoveRows(QModelIndex(), 0, last);
        paths.erase(paths.begin(), paths.begin() + last + 1);
        endRemoveRows();
    }
    const int row = static_cast<int>(paths.size());
    beginInsertRows(QModelIndex(), row, row);
    paths.append(candidate);
    endInsertRows();
}

int PathModel::rowCount(const QModelIndex& parent) const {
    // A list has no children.
    return parent.isValid() ? 0 : static_cast<int>(d->paths().size());
}

int PathModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant PathModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // Custom roles start at Qt::UserRole, which is 256, so PathRole is 257; the private class
    // warns about any other role in this range.
    if (role > 255)
        return d->data(index.row(), static_cast<PathModelRoles>(role));
    // Columns map onto roles counted from PathRole, so column 0 shows the path.
    if (role == Qt::DisplayRole)
        return d->data(index.row(), static_cast<PathModelRoles>(PathRole + index.column()));
    qCWarning(LogFilesModels) << "Unable to handle role" << role << "request for row" << index.row()
                              << "and column" << index.column();
    return {};
}

QVariant PathModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers count from one: section 0 reads "1".
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    if (role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return QCoreApplication::translate("PathModel", "Path");
    if (section < 0)
        return QStringLiteral("?");
    return {};
}

QHash<int, QByteArray> PathModel::roleNames() const {
    static const QHash<int, QByteArray> names{{PathRole, "path"}};
    return names;
}

} // namespace tessarine

#include "moc_pathmodel.cpp"
