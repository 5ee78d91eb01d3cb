#pragma once
// The timecode panel of the player page: the selected timecode source and its signal status,
// the show-wide cue triggering switch, the running timecode with its offset, the timecode
// cue groups and the internal generator's controls, drawn by one QML document on the
// application's QML engine.
#include "common/widgets/zvframe.h"

#include <QtQuick/QQuickWindow>

class QQuickWidget;

namespace tessarine {

class VEY_EXPORT TimecodeView : public ZvFrame {
    Q_OBJECT
public:
    explicit TimecodeView(QWidget* parent = nullptr);

    // The height that keeps the title and the running timecode in sight.
    int minimizedHeight() const;
    int minimizedWidth() const;
    // The height that shows every part with the cue list at its header only.
    int preferredHeight() const;

    QQuickWidget* quickWidget() const { return quickWidget_; }

private Q_SLOTS:
    void onSceneGraphError(QQuickWindow::SceneGraphError error, QString message) const;

private:
    int rootSize(const char* name) const;

    QQuickWidget* quickWidget_ = nullptr;
};

} // namespace tessarine
