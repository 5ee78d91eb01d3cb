#pragma once
// The one QML engine of the process, shared by every QML view and dialog: it sets up the Qt
// Quick Controls style, registers the framework's types under Vey, Vey.Utils and Vey.Models,
// publishes the service objects as root-context properties and carries the overlay flag that
// dims every QML surface.
#include "common/vey_export.h"

#include <QtCore/QObject>

class QQmlEngine;

Q_MOC_INCLUDE("common/models/implmediacollectionmanager.h")
Q_MOC_INCLUDE("common/models/implstoragecommander.h")

namespace tessarine {

class ImplMediaCollectionManager;
class ImplStorageCommander;
class QMLManagerPrivate;

class VEY_EXPORT QMLManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQmlEngine* engine READ engine CONSTANT FINAL)
    Q_PROPERTY(
        tessarine::ImplMediaCollectionManager* commandCenter READ commandCenter CONSTANT FINAL)
    Q_PROPERTY(
        tessarine::ImplStorageCommander* storageCommander READ storageCommander CONSTANT FINAL)
    Q_PROPERTY(bool isOverlayVisible READ isOverlayVisible WRITE setIsOverlayVisible NOTIFY
                   isOverlayVisibleChanged FINAL)
public:
    // The process-wide manager; null once it has been destroyed at exit.
    static QMLManager* instance();

    ~QMLManager() override;

    // Once per process: style, types, engine, context properties and image providers. A
    // second call does nothing; after deinitialize() it builds a new engine.
    void initialize();
    // Deletes the engine; nothing when there is none.
    void deinitialize();

    // Null before initialize() and after deinitialize().
    QQmlEngine* engine() const;
    // The collection and slot edits of QML ("commandCenter") and its storage actions
    // ("storageCommander"); null before the first initialize().
    ImplMediaCollectionManager* commandCenter() const;
    ImplStorageCommander* storageCommander() const;

    // The root-context property "isOverlayVisible"; false without an engine.
    bool isOverlayVisible() const;
    void setIsOverlayVisible(bool visible);

Q_SIGNALS:
    void isOverlayVisibleChanged();

protected:
    explicit QMLManager(QObject* parent = nullptr);

private:
    QMLManagerPrivate* const d;
};

} // namespace tessarine
