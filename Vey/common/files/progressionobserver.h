#pragma once
// A summary of the transfers that touch one server file system, for QML: how many wait, run
// and failed, and the progress and remaining time of the running one. The target is a server
// file system, or a host whose server file system is attached once the provider makes one.
#include "common/vey_export.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

namespace tessarine {

class FileSystem;
class ServerFileSystem;

class VEY_EXPORT ProgressionObserver : public QObject {
    Q_OBJECT
    Q_PROPERTY(const tessarine::ServerFileSystem* targetFileSystem READ targetFileSystem WRITE
                   setTargetFileSystem NOTIFY targetFileSystemChanged FINAL)
    Q_PROPERTY(
        QString targetHost READ targetHost WRITE setTargetHost NOTIFY targetHostChanged FINAL)
    Q_PROPERTY(qsizetype pendingOperationCount READ pendingOperationCount NOTIFY
                   pendingOperationCountChanged FINAL)
    Q_PROPERTY(qsizetype activeOperationCount READ activeOperationCount NOTIFY
                   activeOperationCountChanged FINAL)
    Q_PROPERTY(
        double operationProgress READ operationProgress NOTIFY operationProgressChanged FINAL)
    Q_PROPERTY(unsigned short operationEtaSeconds READ operationEtaSeconds NOTIFY
                   operationEtaSecondsChanged FINAL)
    Q_PROPERTY(qsizetype failedOperationCount READ failedOperationCount NOTIFY
                   failedOperationCountChanged FINAL)
    Q_MOC_INCLUDE("common/filesystem/serverfilesystem.h")
public:
    explicit ProgressionObserver(QObject* parent = nullptr);
    ~ProgressionObserver() override;

    // Null once the file system is destroyed.
    const ServerFileSystem* targetFileSystem() const;
    void setTargetFileSystem(const ServerFileSystem* fileSystem);
    QString targetHost() const;
    void setTargetHost(const QString& host);

    qsizetype pendingOperationCount() const;
    qsizetype activeOperationCount() const;
    double operationProgress() const;
    unsigned short operationEtaSeconds() const;
    // Transfers to the target that failed while the session was connected elsewhere, counted
    // from the last scan that saw the session on the target's server, or from the target's
    // first scan.
    qsizetype failedOperationCount() const;

Q_SIGNALS:
    void targetHostChanged();
    void pendingOperationCountChanged();
    void activeOperationCountChanged();
    void operationProgressChanged();
    void targetFileSystemChanged();
    void failedOperationCountChanged();
    void operationEtaSecondsChanged();

private Q_SLOTS:
    void handleOperationFinished();
    void handleServerFileSystemCreated(tessarine::FileSystem* fileSystem);
    void handleOperationProgressChanged(double from, double to);
    void handleOperationEtaSecondsChanged(unsigned short seconds);
    void reloadProgression();

private:
    void handleServerConnected(const QString& host);
    bool isSessionOnTargetServer() const;

    qsizetype pendingOperationCount_ = 0;
    qsizetype activeOperationCount_ = 0;
    qsizetype failedOperationCount_ = 0;
    double operationProgress_ = 0.0;
    unsigned short operationEtaSeconds_ = 0;
    QMetaObject::Connection progressConnection_;
    QMetaObject::Connection etaConnection_;
    QPointer<const ServerFileSystem> targetFileSystem_;
    QString targetHost_;
    std::optional<qsizetype> failureBaseline_;
};

} // namespace tessarine
