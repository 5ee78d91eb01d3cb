#pragma once
// The starting places offered when browsing the local disk: the drives mounted on the machine,
// listed as the pseudo-folder homePath() ("Drives").
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

class QFileSystemWatcher;

namespace tessarine {

struct VEY_EXPORT HomeLocation {
    Q_GADGET
public:
    QString name;
    QString path;
    // 1: a drive (the only kind made).
    int kind = 1;

    friend bool operator==(const HomeLocation& a, const HomeLocation& b) {
        return a.name == b.name && a.path == b.path && a.kind == b.kind;
    }
    friend bool operator!=(const HomeLocation& a, const HomeLocation& b) { return !(a == b); }
};

class VEY_EXPORT HomeLocations : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString homePath READ homePath CONSTANT FINAL)
    Q_PROPERTY(QList<tessarine::HomeLocation> homeLocations READ homeLocations NOTIFY
                   homeLocationsChanged FINAL)
public:
    using QObject::QObject;

    virtual QString homePath() const = 0;
    virtual QList<HomeLocation> homeLocations() = 0;

Q_SIGNALS:
    void homeLocationsChanged();
};

// The entries of the volumes folder, followed while it changes. The process-wide instance
// reads "/Volumes/", which Debian does not have: its drives page stays empty there.
class VEY_EXPORT LocalHomeLocations : public HomeLocations {
    Q_OBJECT
public:
    // Null once destroyed at exit.
    static LocalHomeLocations* instance();

    QString homePath() const override;
    // Empty until the event loop has run the first update.
    QList<HomeLocation> homeLocations() override;

    // Ignored before the first update and for a location already listed.
    void addHomeLocation(const HomeLocation& location);
    bool removeHomeLocation(const HomeLocation& location);

protected:
    explicit LocalHomeLocations(const QString& volumesPath = QStringLiteral("/Volumes/"));
    ~LocalHomeLocations() override;

private Q_SLOTS:
    void updateHomeLocations();

private:
    QString volumesPath_;
    QFileSystemWatcher* watcher_ = nullptr;
    std::optional<QList<HomeLocation>> locations_;
};

} // namespace tessarine
