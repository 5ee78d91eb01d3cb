#pragma once
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtQuick/QQuickWindow>

#include <array>
#include <functional>

class QQuickWidget;

namespace tessarine {

class FileSystemProvider;
class ImageSequenceCreator;
class MediaView;

class VEY_EXPORT MediaViewPrivate : public QObject {
    Q_OBJECT
public:
    // Makes the object that takes what is dropped on a slot ("mediaSlotDropHandler"); tests
    // put in their own to see what the scene hands it.
    using DropHandlerFactory =
        std::function<QObject*(ImageSequenceCreator*, FileSystemProvider*, QObject* parent)>;
    static DropHandlerFactory& dropHandlerFactory();

    explicit MediaViewPrivate(MediaView* view);
    ~MediaViewPrivate() override;

    static constexpr int kContextCount = 4;

    MediaView* view;
    // A child widget of the view; the context objects are its children.
    QQuickWidget* quickWidget = nullptr;
    // collectionModel, sortedMediaLibraryModel, imageSequences, mediaSlotDropHandler.
    std::array<QObject*, kContextCount> contextObjects{};

public Q_SLOTS:
    void onSceneGraphError(QQuickWindow::SceneGraphError error, QString message);
};

} // namespace tessarine
