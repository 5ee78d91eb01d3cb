#pragma once
// The players of one discovered server with what each is playing: its state, media, end
// action and remaining time. The model keeps a private replica of that server's scene over a
// scene link of its own, reads the server's name and firmware back into the server list when
// the replica loads, and follows the players' program feeds from then on. Rows are keyed by
// player number (position in the server's player array plus 1).
#include "common/config/configurationoption.h"
#include "common/shell/serverlistmodel.h"
#include "common/vey_export.h"

#include "glimvane/core/refcounted.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

namespace tessarine {

class Configuration;
class ConnectionFactory;
class Object;
class Scene;
class SceneConnection;
class TimestampFormatter;
struct SceneChange;

class VEY_EXPORT PlayerListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int playerCount READ playerCount NOTIFY playerCountChanged)
public:
    enum Roles {
        PlayerIdRole = Qt::UserRole + 1,
        PlayerNameRole,
        PlaybackStatusRole,
        PlaybackPositionRole,
        MediaTitleRole,
        MediaTypeRole,
        EndActionRole
    };
    Q_ENUM(Roles)

    struct PlayerInfo {
        int playerId = 0;
        // Always empty: the cards name players by number.
        QString playerName;
        QString playbackStatus;
        QString mediaTitle;
        QString mediaType;
        QString endAction;
        // The remaining time of the media; none for a feed without a frame rate.
        std::shared_ptr<TimestampFormatter> positionFormatter;
    };

    // Links to the first of the record's addresses at once.
    PlayerListModel(ServerListModel* serverListModel, const ServerListModel::ServerInfo& serverInfo,
                    QObject* parent);
    ~PlayerListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Q_INVOKABLE QVariant data(int row, int role) const;
    QHash<int, QByteArray> roleNames() const override;

    int playerCount() const;
    // Null outside the rows.
    const PlayerInfo* getPlayerInfoByIndex(int row) const;
    void addPlayerInfo(const PlayerInfo& info);
    void updatePlayerInfo(int row, const PlayerInfo& info);
    // -1 when no row has this player number.
    int indexOfPlayer(int playerId) const;

    // False, out untouched, for a null feed or one that lacks state, mediaName, mediaType,
    // position, duration or endAction.
    static bool getFields(const Object* programFeed, int playerId, PlayerInfo& out);

    // The replica's link, for tests that watch it.
    SceneConnection* sceneConnection() const;

    // The replica's change callback; key is the model.
    static void handleSceneChange(Scene* scene, int count, const SceneChange* changes, void* key);

Q_SIGNALS:
    void playerCountChanged();

private Q_SLOTS:
    void onSceneLoaded();
    void onConfigurationOptionChanged(tessarine::ConfigurationOption option, QVariant value);

private:
    void onProgramFeedChanged(const Object* feed);

    QPointer<ServerListModel> serverListModel_;
    // The server's row is found again by its id: the rest of the record moves on.
    QString serverId_;
    Configuration* configuration_ = nullptr;
    Ref<Scene> scene_;
    std::unique_ptr<ConnectionFactory> connectionFactory_;
    std::unique_ptr<SceneConnection> sceneConnection_;
    QList<PlayerInfo> players_;
};

} // namespace tessarine
