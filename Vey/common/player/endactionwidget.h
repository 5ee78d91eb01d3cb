#pragma once
// The toggle buttons of a feed's footer that show and choose what the feed does when its media
// ends: next, pause, stop or repeat. A playlist entry offers them all, a single slot all but
// next, and with nothing to act on none is enabled.
#include "common/models/feedmodel.h"

#include "glimvane/media/playlist_entry.h"

#include <QtCore/QMap>
#include <QtWidgets/QWidget>

#include <memory>

class QAbstractButton;
class QButtonGroup;

namespace tessarine {

class EndActionButton;

class VEY_EXPORT EndActionWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(
        tessarine::EndAction endAction READ endAction WRITE setEndAction NOTIFY endActionChanged)
    Q_PROPERTY(tessarine::FeedModel::EndActionMode endActionMode READ endActionMode WRITE
                   setEndActionMode NOTIFY endActionModeChanged)
public:
    explicit EndActionWidget(QWidget* parent = nullptr);
    ~EndActionWidget() override;

    EndAction endAction() const { return endAction_; }
    void setEndAction(EndAction action);
    FeedModel::EndActionMode endActionMode() const { return endActionMode_; }
    void setEndActionMode(FeedModel::EndActionMode mode);

    // Names the widget prefix and the buttons prefix + "-next-button" and so on.
    void setObjectNames(const QString& prefix);
    // On: each button enabled exactly when the widget is; off: every button disabled. The
    // widget's own state and the mode are left alone.
    void setEnabled(bool on);
    // What a single slot allows: everything but next (and go to).
    void setPartialEnabled();
    void updateButtonStates();
    EndActionButton* createButton(const QString& icon, const QString& offIcon);
    void populateButtonToEndActionMap();

    // Index by EndAction value; the go-to button is never shown.
    EndActionButton* button(EndAction action) const;

Q_SIGNALS:
    void endActionChanged();
    void endActionModeChanged();

protected:
    void changeEvent(QEvent* event) override;

private Q_SLOTS:
    void handleButtonPress(QAbstractButton* button);
    void updateButtonEnabledState();

private:
    void checkButtonOf(EndAction action);

    EndAction endAction_ = EndAction::next;
    FeedModel::EndActionMode endActionMode_ = FeedModel::DISABLED;
    EndActionButton* next_ = nullptr;
    EndActionButton* pause_ = nullptr;
    EndActionButton* stop_ = nullptr;
    EndActionButton* repeat_ = nullptr;
    // Outside the layout and the group, so owned here.
    std::unique_ptr<EndActionButton> goTo_;
    QButtonGroup* group_ = nullptr;
    QMap<QAbstractButton*, EndAction> buttonToEndAction_;
};

} // namespace tessarine
