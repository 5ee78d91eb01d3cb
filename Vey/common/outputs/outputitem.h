#pragma once
// The section of one video output on the outputs page: a title with the server's address, the
// output's number and a not-connected icon over the output's configuration panel. The item owns
// the output's model, made from the session's wrappers of that output and the player's mappings.
#include "common/vey_export.h"
#include "common/widgets/collapse.h"

#include <QtCore/QList>

namespace tessarine {

class IconButton;
class OutputModel;
class VideoOutputConfiguration;
class ZvLabel;

class VEY_EXPORT OutputItem : public Collapse {
    Q_OBJECT
public:
    // index 0 is the first output, 1 the second.
    explicit OutputItem(int index, QWidget* parent = nullptr);

    void setModel(OutputModel* model);
    void updateData();

    // Null when the session has no wrapper for the index.
    OutputModel* model() const;
    VideoOutputConfiguration* configuration() const;
    IconButton* connectionIcon() const;
    ZvLabel* titleLabel() const;
    ZvLabel* serverLabel() const;

public Q_SLOTS:
    void showContextMenu();
    void onAddressChange();
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles = QList<int>());

private:
    int index_;
    ZvLabel* serverLabel_;
    ZvLabel* titleLabel_;
    VideoOutputConfiguration* configuration_;
    IconButton* connectionIcon_;
    OutputModel* model_ = nullptr;
};

} // namespace tessarine
