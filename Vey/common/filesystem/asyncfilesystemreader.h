#pragma once
// The reader of drops onto media collections: told beforehand which folders will be asked for
// and how deep, it lists them in the background one after another, and then answers at once
// from those listings. It never lists on demand.
#include "common/filesystem/defaultfilesystemreader.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSharedPointer>

class QTimer;

namespace tessarine {

class RecursiveDirectoryLister;

class VEY_EXPORT AsyncFileSystemReader : public DefaultFileSystemReader {
    Q_OBJECT
    Q_PROPERTY(QStringList cachePaths READ cachePaths NOTIFY cachePathsChanged FINAL)
    Q_PROPERTY(qsizetype searchDepth READ searchDepth WRITE setSearchDepth NOTIFY
                   searchDepthChanged FINAL)
    Q_PROPERTY(bool isCaching READ isCaching NOTIFY isCachingChanged FINAL)
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged FINAL)
public:
    explicit AsyncFileSystemReader(QObject* parent = nullptr);
    ~AsyncFileSystemReader() override;

    void setFileSystem(FileSystem* fileSystem) override;
    std::vector<std::filesystem::path>
    getFileSystemPaths(const std::filesystem::path& path) override;
    QStringList getFileSystemPaths(const QString& path) override;

    QStringList cachePaths() const;
    qsizetype searchDepth() const;
    // Depth given to paths added from now on; 0 lists whole trees.
    void setSearchDepth(qsizetype depth);
    bool isCaching() const;
    bool isReady() const;

    bool addCachePath(const QString& path);
    bool addCachePaths(const QStringList& paths);

public Q_SLOTS:
    bool startCaching();
    void reset();

Q_SIGNALS:
    void cachePathsChanged();
    void searchDepthChanged();
    void isCachingChanged();
    void isReadyChanged();

private Q_SLOTS:
    void handleDirectoryListerFinishing();
    void hanldeDirectoryListerRunningChanged();
    void resetDirectoryListers();
    void startNextDirectoryLister();

private:
    using Lister = QSharedPointer<RecursiveDirectoryLister>;

    // Refuses a change while caching runs or after it finished; the warning names what.
    bool refusedWhileBusy(const QString& what) const;
    QMap<QString, qsizetype> pathsToList() const;

    QMap<QString, qsizetype> cachePaths_;
    qsizetype searchDepth_ = 1;
    QTimer* timer_ = nullptr;
    Lister currentLister_;
    QList<Lister> waitingListers_;
    QList<Lister> succeededListers_;
    QList<Lister> failedListers_;
};

} // namespace tessarine
