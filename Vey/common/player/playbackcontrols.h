#pragma once
// The transport buttons of one feed panel. Seeks, previous and next go to the server as method
// calls on the feed object; play, pause and stop become the requested state, which the owner
// sends as the feed's "state" property and reports back through setState.
#include "common/widgets/zvframe.h"

#include "util/playbackviewmode.h"

#include <QtCore/QString>

class QHBoxLayout;

namespace tessarine {

class IconButton;
class InvokeMethodCommand;
class Object;
class PushButton;
class ZvButton;

class VEY_EXPORT PlaybackControls : public ZvFrame {
    Q_OBJECT
    Q_PROPERTY(QString state READ state WRITE setState NOTIFY stateChanged)
public:
    PlaybackControls(PlaybackViewMode mode, QWidget* parent = nullptr);

    QString state() const { return state_; }
    // Checks the button of "play", "pause" or "stop"; always ends in stateChangeDone().
    void setState(const QString& state);
    // No state button checked: the feed is gone. Ends in stateChangeDone() as well.
    void clearState();
    // The feed object every command targets; not owned, may be null.
    void setObject(Object* object);
    // The seek-to and set in and out point buttons.
    void setSeekButtonsVisible(bool visible);
    void setSeekButtonsEnabled(bool enabled);
    void setButton(ZvButton* button);
    void setEffects(IconButton* button);

Q_SIGNALS:
    // The operator asked for state().
    void stateChanged();
    void stateChangeDone();
    void setInpoint();
    void seekPosition();
    void setOutpoint();

public Q_SLOTS:
    void handleSeekInpoint();
    void handleSetInpoint();
    void handlePrevFrame();
    void handlePrevious();
    void handlePause();
    void handlePlay();
    void handleStop();
    void handleNext();
    void handleNextFrame();
    void handleSeekOutpoint();
    void handleSetOutpoint();
    // Seconds.
    void handleSeekPosition(double position);
    void handleSeekStarting();
    void handleSeekEnding();

    // The buttons at their closest: a narrow feed brings them together before cutting any, and
    // narrower still puts the in and out point buttons on a row below the others.
    QSize minimumSizeHint() const override;
    bool isFolded() const { return folded_; }
    // The least width of all the buttons on one row.
    int oneRowWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The shown buttons, left to right: all of them, those of the top row (previous to next)
    // and those of the in and out points.
    QList<QWidget*> placedButtons() const;
    QList<QWidget*> transportButtons() const;
    QList<QWidget*> pointButtons() const;
    void refit();
    void setFolded(bool folded);
    void invoke(const char* method, const QString& text, const char* failure);
    void requestState(const QString& state);

    QString prefix_;
    QString state_ = QStringLiteral("play");
    QString stateBeforeSeeking_ = QStringLiteral("play");
    Object* object_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
    QHBoxLayout* pointsRow_ = nullptr;
    bool folded_ = false;
    IconButton* setInpoint_ = nullptr;
    IconButton* seekInpoint_ = nullptr;
    IconButton* previous_ = nullptr;
    PushButton* pause_ = nullptr;
    PushButton* play_ = nullptr;
    PushButton* stop_ = nullptr;
    IconButton* next_ = nullptr;
    IconButton* seekOutpoint_ = nullptr;
    IconButton* setOutpoint_ = nullptr;
};

} // namespace tessarine
