#pragma once
// The audio section of the outputs page: which audio output plays each feed of the server's
// player (embedded in the video output, the XLR outputs, the Dante network, or none). The two
// physical outputs are never offered to both feeds at once; the choice is sent to the feed as
// selectAudioDevice, and the switches follow the feeds' devices as the server reports them.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/collapse.h"

#include "glimvane/playback/playbackenums.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

class QAbstractItemModel;
class QGridLayout;

namespace tessarine {

class SwitchSelect;
class ZvLabel;

class VEY_EXPORT AudioOutputItem : public Collapse {
    Q_OBJECT
public:
    // The feed models are the session's state models of the preview and program feeds, whose
    // column 7 holds the feed's audio device; other models may be given, also later with
    // setFeedModels.
    explicit AudioOutputItem(QWidget* parent = nullptr);
    AudioOutputItem(QAbstractItemModel* previewFeedModel, QAbstractItemModel* programFeedModel,
                    QWidget* parent = nullptr);

    // Not owned. Connected to the switches at the next connection, or at once while connected.
    void setFeedModels(QAbstractItemModel* previewFeedModel, QAbstractItemModel* programFeedModel);

    SwitchSelect* previewSwitch() const;
    SwitchSelect* programSwitch() const;
    QFrame* danteEnabledMessage() const;
    ZvLabel* serverLabel() const;

    SwitchSelect* createSwitchSelect() const;
    QFrame* createDanteEnabledMessage() const;
    QWidget* createTitleWidget() const;
    QGridLayout* createContentLayout() const;

    // Sends the checked device of that feed's switch.
    void onSelectionChanged(FeedType feed);

public Q_SLOTS:
    void onAddressChanged() const;
    void onConnected();
    void onDisconnected(const QString& reason) const;
    void onPreviewDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                              const QList<int>& roles = QList<int>());
    void onProgramDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                              const QList<int>& roles = QList<int>());
    void onStyleChange(tessarine::ConfigurationOption option, const QVariant& value);

private:
    void build();
    void connectFeedModels();
    void followOtherSwitch(SwitchSelect* other, const QVariant& value);
    static void showDevice(SwitchSelect* target, QAbstractItemModel* model);

    ZvLabel* serverLabel_;
    SwitchSelect* previewSwitch_;
    SwitchSelect* programSwitch_;
    QFrame* danteEnabledMessage_;
    QPointer<QAbstractItemModel> previewFeedModel_;
    QPointer<QAbstractItemModel> programFeedModel_;
    mutable bool linked_ = false;
};

} // namespace tessarine
