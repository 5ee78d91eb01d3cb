#pragma once
// A stand-in for the session's feed state model in the one column the audio section reads:
// column 7 of row 0 is the feed's audio device, announced as that single cell when the server
// changes it.
#include "common/session/guifeed.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QPointer>

namespace tessarine::test {

class FeedAudioModel : public QAbstractTableModel {
public:
    explicit FeedAudioModel(GUIFeed* feed) : feed_(feed) {
        connect(feed, &GUIFeed::audioDeviceChanged, this,
                [this] { Q_EMIT dataChanged(index(0, 7), index(0, 7)); });
        connect(feed, &SceneObjectWrapper::reset, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 12;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!feed_ || index.column() != 7 || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return static_cast<int>(feed_->audioDevice());
    }

private:
    QPointer<GUIFeed> feed_;
};

} // namespace tessarine::test
