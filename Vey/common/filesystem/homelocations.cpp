/*
 * Keeps the list of drives as a snapshot of the volumes folder. The list is unset until the event
 * loop runs the first update; after that, each change reported by the watcher rebuilds it and then
 * emits the signal. Manual additions and removals edit the same snapshot, so the next rebuild
 * overrides them.
 */
#include "common/filesystem/homelocations.h"

#include "common/filesystem/logfilesystem.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QTimer>

// The type of the process-wide instance, whose holder may construct and destroy it.
class LocalHomeLocationsWrapper : public tessarine::LocalHomeLocations {
public:
    ~LocalHomeLocationsWrapper() override = default;
};

namespace tessarine {

namespace {
Q_GLOBAL_STATIC(LocalHomeLocationsWrapper, localHomeLocationsInstance)
const QString kHomeLocationsPath = QCoreApplication::translate("QObject", "Drives");
} // namespace

LocalHomeLocations* LocalHomeLocations::instance() { return localHomeLocationsInstance(); }

LocalHomeLocations::LocalHomeLocations(const QString& volumesPath)
    : volumesPath_(volumesPath), watcher_(new QFileSystemWatcher(this)) {
    // Checked only once: a folder that appears after construction is not watched.
    if (QDir(volumesPath_).exists())
        watcher_->addPath(volumesPath_);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // Rebuilt before the signal, so that listeners reading the list get the new one.
        updateHomeLocations();
        Q_EMIT homeLocationsChanged();
    });
    // The first list becomes available without a signal.
    QTimer::singleShot(0, this, &LocalHomeLocations::updateHomeLocations);
}

LocalHomeLocations::~LocalHomeLocations() = default;

QString LocalHomeLocations::homePath() const { return kHomeLocationsPath; }

QList<HomeLocation> LocalHomeLocations::homeLocations() {
    return locations_.value_or(QList<HomeLocation>());
}

void LocalHomeLocations::addHomeLocation(const HomeLocation& location) {
    // An unset list differs from an empty one: before the first update nothing can be added, while
    // an empty list accepts entries.
    if (!locations_ || locations_->contains(location))
        return;
    locations_->append(location);
    Q_EMIT homeLocationsChanged();
}

bool LocalHomeLocations::removeHomeLocation(const HomeLocation& location) {
    if (!locations_ || locations_->removeAll(location) == 0)
        return false;
    Q_EMIT homeLocationsChanged();
    return true;
}

void LocalHomeLocations::updateHomeLocations() {
    QList<HomeLocation> locations;
    // Hidden entries and plain files are included, sorted by name regardless of case. A missing
    // folder yields no entries, so the list becomes set but empty.
    const QFileInfoList entries =
        QDir(volumesPath_)
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        locations.append(HomeLocation{entry.fileName(), entry.filePath(), 1});
    locations_ = locations;
    qCDebug(LogFilesFileSystem) << "Updated home locations on" << homePath()
                                << "- Count:" << locations.size();
}

} // namespace tessarine

#include "moc_homelocations.cpp"
