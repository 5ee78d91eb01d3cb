#pragma once
// The cue group manager of the timecode panel: forwards finding to the cue group provider and
// changes to the cue group requester, puts the mirror back when the server refuses a change,
// and keeps which groups the operator folded in the COLLAPSED_CUE_GROUPS setting, applying it
// to the mirror's groups. The folded state never reaches the server.
#include "common/timecode/abstracttimecodecuegroupmanager.h"

#include "common/config/configurationoption.h"

#include <QtCore/QVariant>

namespace tessarine {

class AbstractCueGroupRequester;
class Configuration;

class VEY_EXPORT TimecodeCueGroupManager : public AbstractTimecodeCueGroupManager {
    Q_OBJECT
public:
    // The session's provider, requester and configuration.
    explicit TimecodeCueGroupManager(QObject* parent = nullptr);
    // None is owned.
    TimecodeCueGroupManager(AbstractCueGroupProvider* provider,
                            AbstractCueGroupRequester* requester, Configuration* configuration,
                            QObject* parent = nullptr);
    ~TimecodeCueGroupManager() override;

    AbstractCueGroupProvider* provider() const override;
    GuiTimecodeCueGroup* findCueGroup(qsizetype cueGroupIndex) override;
    GuiTimecodeCue* findCue(qsizetype cueGroupIndex, qsizetype cueIndex) override;

public Q_SLOTS:
    void createNewCueGroup(QString name) override;
    void removeCueGroup(const tessarine::GuiTimecodeCueGroup* cueGroup) override;
    void removeCueGroup(qsizetype cueGroupIndex) override;
    void modifyCueGroup(const tessarine::GuiTimecodeCueGroup* cueGroup) override;
    void createNewCue(qsizetype cueGroupIndex, QString cueName) override;
    void removeCue(qsizetype cueGroupIndex, qsizetype cueIndex) override;
    void removeCue(const tessarine::GuiTimecodeCue* cue) override;
    void triggerCue(qsizetype cueGroupIndex, qsizetype cueIndex) const override;
    void duplicateCueGroup(qsizetype cueGroupIndex) override;
    void duplicateCue(qsizetype cueGroupIndex, qsizetype cueIndex) override;
    void removeAllCueGroups() override;

private Q_SLOTS:
    void handleConfigurationChanged(tessarine::ConfigurationOption opt, QVariant value) const;
    void handleCueGroupAdded(tessarine::GuiTimecodeCueGroup* cueGroup);
    void handleCueGroupRemoved(const tessarine::GuiTimecodeCueGroup* cueGroup) const;
    void handleCueGroupsReset();
    void loadCueGroupCollapsedState() const;
    void storeCueGroupCollapsedState(const tessarine::GuiTimecodeCueGroup& cueGroup);

private:
    void observeCollapsing(GuiTimecodeCueGroup* cueGroup);
    void applyCollapsedState(const QList<int>& collapsed) const;
    QList<int> collapsedCueGroups() const;
    void restore(qsizetype cueGroupIndex) const;

    AbstractCueGroupProvider* provider_;
    AbstractCueGroupRequester* requester_;
    Configuration* configuration_;
};

} // namespace tessarine
