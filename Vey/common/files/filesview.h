#pragma once
// The page of the main window's FILES tab: the local disk, the server's storage and its
// storage devices side by side in one Qt Quick scene on the application's QML engine.
#include "common/widgets/zvframe.h"

#include <memory>

class QQuickWidget;

namespace tessarine {

class FileSystemDropHandler;
class FilesViewPrivate;

class VEY_EXPORT FilesView : public ZvFrame {
    Q_OBJECT
public:
    explicit FilesView(QWidget* parent = nullptr);
    ~FilesView() override;

    QQuickWidget* quickWidget() const;
    FileSystemDropHandler* dropHandler() const;

private:
    std::unique_ptr<FilesViewPrivate> d;
};

} // namespace tessarine
