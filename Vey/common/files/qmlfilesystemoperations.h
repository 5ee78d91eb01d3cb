/*
 * Declares a QObject wrapper that holds a guarded pointer to the queue and offers its lists as
 * read-only properties, each with its own change signal. Only the provider can be written, and
 * replacing it redirects both the lists and their signals.
 */
#pragma once
// The four operation lists of an operations queue for QML, as lists of plain pointers.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace tessarine {

// Forward declarations are enough here because the header uses pointers only; the generated
// meta-object code gets the queue's full type through Q_MOC_INCLUDE.
class BaseOperation;
class FileSystemOperations;

class VEY_EXPORT QmlFileSystemOperations : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessarine::FileSystemOperations* operationsProvider READ operationsProvider WRITE
                   setOperationsProvider NOTIFY operationsProviderChanged FINAL)
    Q_PROPERTY(QList<const tessarine::BaseOperation*> allOperations READ allOperations NOTIFY
                   allOperationsChanged FINAL)
    Q_PROPERTY(QList<const tessarine::BaseOperation*> activeOperations READ activeOperations NOTIFY
                   activeOperationsChanged FINAL)
    Q_PROPERTY(QList<const tessarine::BaseOperation*> pendingOperations READ pendingOperations
                   NOTIFY pendingOperationsChanged FINAL)
    Q_PROPERTY(QList<const tessarine::BaseOperation*> finishedOperations READ finishedOperations
                   NOTIFY finishedOperationsChanged FINAL)
    Q_MOC_INCLUDE("common/files/filesystemoperations.h")
public:
    // Not owned; null until set, and once destroyed.
    explicit QmlFileSystemOperations(FileSystemOperations* operations = nullptr,
                                     QObject* parent = nullptr);

    FileSystemOperations* operationsProvider() const;
    // Drops the old provider's connections before making the new ones; null leaves the lists
    // empty.
    void setOperationsProvider(FileSystemOperations* operations);

    // Each call builds a new list, so a caller holding an earlier one does not see later changes.
    // The same goes for the other three.
    QList<const BaseOperation*> allOperations() const;
    QList<const BaseOperation*> activeOperations() const;
    QList<const BaseOperation*> pendingOperations() const;
    QList<const BaseOperation*> finishedOperations() const;

Q_SIGNALS:
    // Emitted after the new provider is stored, so a slot already reads the new lists.
    void operationsProviderChanged();
    // This signal and the three after it are relayed straight from the provider.
    void allOperationsChanged();
    void activeOperationsChanged();
    void pendingOperationsChanged();
    void finishedOperationsChanged();

private:
    // Guarded: a provider destroyed first reads as none.
    QPointer<FileSystemOperations> operations_;
};

} // namespace tessarine
