#pragma once
// Walks the folder tree under one path of one file system, breadth first, one folder request
// at a time, each as soon as the one before has answered (a 10 ms tick checks on waits for the
// file system), and turns what it recorded into a tree with summed sizes. It works alike
// against a file system that answers at once and one that answers by signal.
#include "common/filesystem/filesystem.h"
#include "common/vey_export.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

class QTimer;

namespace tessarine {

class VEY_EXPORT RecursiveDirectoryLister : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString directoryPath READ directoryPath CONSTANT FINAL)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged FINAL)
    Q_PROPERTY(bool hasFinished READ hasFinished NOTIFY hasFinishedChanged FINAL)
    Q_PROPERTY(bool isValid READ isValid NOTIFY isValidChanged FINAL)
    Q_PROPERTY(qsizetype depthLimit READ depthLimit CONSTANT FINAL)
public:
    struct DirectoryItem {
        QString name;
        qint64 size = 0;
        FileSystem::ItemType type = FileSystem::Directory;
        DirectoryItem* parent = nullptr;
        QList<DirectoryItem> children;
    };

    // depthLimit 0 lists the whole tree; 1 the folder alone.
    RecursiveDirectoryLister(FileSystem* fileSystem, QString path, long long depthLimit,
                             QObject* parent = nullptr);
    ~RecursiveDirectoryLister() override;

    FileSystem* fileSystem() const;
    QString directoryPath() const;
    bool isRunning() const;
    bool hasFinished() const;
    bool isValid() const;
    qsizetype depthLimit() const;

    bool getRootListing(DirectoryItem& item) const;
    // False unless the walk finished successfully and every folder in range was listed.
    bool getListing(QString path, DirectoryItem& item) const;

    // How long the walk waits for a file system that is not ready (or loading) before it
    // ends as invalid; a walk must not hang a queue of operations for ever.
    void setNotReadyPatience(int milliseconds);

public Q_SLOTS:
    void start();
    void stop();

Q_SIGNALS:
    void isRunningChanged();
    void hasFinishedChanged();
    void isValidChanged();

private Q_SLOTS:
    void handleNextDirectoryRequest();
    void handleInvalidDirectoryRequest(QString path);
    void onDirectoryChanged(tessarine::FileSystemDirectory directory);
    void scheduleNextRequest();

private:
    void stopRequests(bool success);
    void savePathContent(const QString& path, const QList<FileSystemDirectory>& directories,
                         const QList<FileSystemFile>& files);
    QString printLister() const;

    QPointer<FileSystem> fileSystem_;
    QString directoryPath_;
    qint64 depthLimit_ = 0;
    bool isRunning_ = false;
    bool hasFinished_ = false;
    bool isValid_ = false;
    bool nextRequestScheduled_ = false;
    QMap<QString, QList<FileSystemDirectory>> directoriesByPath_;
    QMap<QString, QList<FileSystemFile>> filesByPath_;
    QStringList requestQueue_;
    QString currentRequest_;
    QTimer* requestTimer_ = nullptr;
    QMap<QString, qint64> pathDepths_;
    qint64 invalidRequestCount_ = 0;
    int notReadyPatienceMs_;
    QElapsedTimer notReadySince_;
};

} // namespace tessarine
