#pragma once
// The hidden developer window of the main window: picks and reloads a style sheet, opens an
// inspector and shows the session's undo stack.
#include "common/vey_export.h"

#include <QtWidgets/QWidget>

class QMainWindow;
class QUndoView;

namespace tessarine {

class VEY_EXPORT DeveloperMenu : public QWidget {
    Q_OBJECT
public:
    // Built hidden; window is the main window the inspectors lay their overlay over.
    DeveloperMenu(QMainWindow* window, QWidget* parent);

    QMainWindow* mainWindow() const { return mainWindow_; }

    // Asks for a style sheet file and applies it; a cancelled dialog clears the choice.
    void loadStyleSheetFrom(bool checked);
    // Applies the chosen file to the whole application; nothing without a chosen, existing file.
    void loadStyleSheet();
    // The file a reload reads; the file dialog sets it.
    QString styleSheetPath() const { return styleSheetPath_; }
    void setStyleSheetPath(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString styleSheetPath_;
    QMainWindow* mainWindow_ = nullptr;
    QUndoView* undoView_ = nullptr;
};

} // namespace tessarine
