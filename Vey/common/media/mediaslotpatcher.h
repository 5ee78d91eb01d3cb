#pragma once
// Turns the operator's edits of a slot object (and of its adjustment objects) into slot patch
// commands: each change sends the difference from the values last sent or seen. While
// disabled, changes (those copied in from the server) are only taken into that snapshot.
#include "common/vey_export.h"

#include <QtCore/QObject>

#include <memory>

namespace tessarine {

class GuiMediaSlot;

class VEY_EXPORT MediaSlotPatcher : public QObject {
    Q_OBJECT
public:
    MediaSlotPatcher(QObject* parent, std::shared_ptr<GuiMediaSlot> slot);
    ~MediaSlotPatcher() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

private Q_SLOTS:
    void patchSlot();

private:
    std::unique_ptr<GuiMediaSlot> snapshot_;
    std::shared_ptr<GuiMediaSlot> slot_;
    bool enabled_ = true;
    // Changes were seen while disabled and are not in the snapshot yet.
    bool snapshotStale_ = false;
};

} // namespace tessarine
