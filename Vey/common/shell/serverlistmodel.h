#pragma once
// The media servers heard on the network, one row per server instance, sorted by name. Rows
// come from heartbeats (and from a manual connection to a host not heard from), age with a
// one-second tick (Available, then Unresponsive after 9 s of silence, gone after 27 s), and
// each carries the list of that server's players. The number of discovered rows is bounded, so
// that a flood of made-up instance ids cannot make the program open a scene link for each.
#include "common/shell/discoverystatus.h"
#include "common/shell/receivedheartbeatmessage.h"
#include "common/vey_export.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QTimer;

namespace tessarine {

class PlayerListModel;

class VEY_EXPORT ServerListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int serverCount READ serverCount NOTIFY serverCountChanged)
public:
    enum Roles {
        NameRole = Qt::UserRole + 1,
        HostnameRole,
        AddressesRole,
        FirmwareVersionRole,
        DiscoveryStatusRole,
        PlayersRole
    };
    Q_ENUM(Roles)

    struct ServerInfo {
        // The heartbeats' instance id; kConnectedId for the placeholder of a manual connection.
        QString id;
        QString firmwareVersion;
        QString name;
        // The address the latest heartbeat came from.
        QString hostname;
        // Newest first, at most kMaximumAddresses, never empty.
        QStringList addresses;
        // Owned by the model, deleted with the row.
        PlayerListModel* players = nullptr;
        // Steady-clock nanoseconds of the latest heartbeat; 0 for the placeholder.
        qint64 lastHeartbeat = 0;
    };

    // The id of the row of a server connected by hand before it was heard from.
    static const QString kConnectedId;
    static constexpr int kMaximumAddresses = 3;
    // Discovered rows beyond this are not made; the placeholder row does not count.
    static constexpr int kMaximumServerCount = 64;
    static constexpr qint64 kUnresponsiveAfterNs = 9'000'000'000;
    static constexpr qint64 kUnavailableAfterNs = 27'000'000'000;

    // Steady-clock time in nanoseconds.
    using Clock = std::function<qint64()>;

    explicit ServerListModel(QObject* parent = nullptr);
    ~ServerListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Q_INVOKABLE QVariant data(int row, int role) const;
    QHash<int, QByteArray> roleNames() const override;

    int serverCount() const;

    static DiscoveryStatus getDiscoveryStatus(qint64 now, const ServerInfo& info);
    // -1 when no row's hostname or addresses hold the text.
    int indexOfAddressOrHostname(const QString& text) const;
    // -1 when no row has this id.
    int indexOfId(const QString& id) const;
    // Null outside the rows.
    const ServerInfo* getServerInfoByIndex(int row) const;
    // Copies the fields that differ (never id and players) and says which changed.
    void updateServerInfo(int row, const ServerInfo& info);
    // Into the first row with the record's id; nothing when there is none.
    void updateServerInfo(const ServerInfo& info);
    void addServerInfo(const ServerInfo& info);
    // The last row with this id, with its player list.
    void removeServerInfo(const QString& id);
    bool isAlreadyDiscovered(const QString& host) const;
    bool isConnectedAndUndiscovered(const QString& host) const;

    // Replaces the steady clock (tests age rows without waiting).
    void setClock(Clock clock);
    qint64 now() const;

Q_SIGNALS:
    void serverCountChanged();
    void discoveryStatusChanged(const QString& address,
                                tessarine::sessionDiscovery::DiscoveryStatus status);

public Q_SLOTS:
    void onHeartbeatReceived(const tessarine::ReceivedHeartbeatMessage& message);
    void onServerConnected(const QString& address);
    void onServerDisconnected();

private Q_SLOTS:
    void updateDiscoveryStatuses();

private:
    PlayerListModel* makePlayers(const ServerInfo& info);
    void dropRow(int row);
    int discoveredCount() const;

    QList<ServerInfo> servers_;
    QTimer* statusTimer_ = nullptr;
    Clock clock_;
    // The bound is logged once each time it is reached, not for every refused heartbeat.
    bool boundReported_ = false;
};

} // namespace tessarine
