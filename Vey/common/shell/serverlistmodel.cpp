/*
 * Keeps one row per known server from two sources: heartbeats, which create or refresh a row by
 * instance id, and connect and disconnect calls, which add or remove a placeholder row. A
 * heartbeat from the placeholder's address drops the placeholder first, so that the host is not
 * listed twice. The status is not stored but worked out from the age of the last heartbeat
 * whenever it is read; a timer announces it and drops rows that are too old. Rows enter through
 * addServerInfo and leave through dropRow, which pair each list change with the model's begin and
 * end calls.
 */
#include "common/shell/serverlistmodel.h"

#include "common/shell/changedroles.h"
#include "common/shell/playerlistmodel.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>

namespace tessarine {

namespace {

// Also sets how late a removal can be: a row past the 27 s limit stays listed, read as
// Unavailable, until the next tick.
constexpr int kStatusIntervalMs = 1000;

// Monotonic, so a change of the system's wall clock neither ages nor revives a row. The epoch is
// arbitrary: only the difference between two readings means something.
qint64 steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

const QString ServerListModel::kConnectedId = QStringLiteral("CONNECTED_ID");

ServerListModel::ServerListModel(QObject* parent) : QAbstractListModel(parent), clock_(&steadyNow) {
    // Registered at run time because queued connections copy their arguments and have to find the
    // types by then.
    qRegisterMetaType<DiscoveryStatus>("tessarine::DiscoveryStatus");
    qRegisterMetaType<ReceivedHeartbeatMessage>("tessarine::ReceivedHeartbeatMessage");
    qRegisterMetaType<PlayerListModel*>("tessarine::PlayerListModel*");
    // The count is not stored, so the base model's own signals for a changed number of rows serve
    // as its change notification.
    connect(this, &QAbstractItemModel::rowsInserted, this, &ServerListModel::serverCountChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ServerListModel::serverCountChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &ServerListModel::serverCountChanged);
    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(kStatusIntervalMs);
    connect(statusTimer_, &QTimer::timeout, this, &ServerListModel::updateDiscoveryStatuses);
    statusTimer_->start();
}

// The player lists are children of the model and go with it.
ServerListModel::~ServerListModel() = default;

int ServerListModel::rowCount(const QModelIndex& parent) const {
    Q_UNUSED(parent)
    return static_cast<int>(servers_.size());
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= servers_.size())
        return {};
    const ServerInfo& info = servers_.at(index.row());
    switch (role) {
    case NameRole: return info.name;
    case HostnameRole: return info.hostname;
    case AddressesRole: return info.addresses;
    case FirmwareVersionRole: return info.firmwareVersion;
    case DiscoveryStatusRole: return QVariant::fromValue(getDiscoveryStatus(now(), info));
    case PlayersRole: return QVariant::fromValue(info.players);
    default: return {};
    }
}

// For callers that have only a row number. index() gives an invalid index for a row outside the
// list, which the other overload answers with an empty variant.
QVariant ServerListModel::data(int row, int role) const { return data(index(row, 0), role); }

QHash<int, QByteArray> ServerListModel::roleNames() const {
    return {{NameRole, "name"},
            {HostnameRole, "hostname"},
            {AddressesRole, "addresses"},
            {FirmwareVersionRole, "firmwareVersion"},
            {DiscoveryStatusRole, "discoveryStatus"},
            {PlayersRole, "players"}};
}

int ServerListModel::serverCount() const { return rowCount(); }

// Each limit belongs to the worse state: an age of 8.9 s is Available, exactly 9 s Unresponsive,
// exactly 27 s Unavailable. The placeholder's id is tested first because its heartbeat time of 0
// says nothing about the server's age.
DiscoveryStatus ServerListModel::getDiscoveryStatus(qint64 now, const ServerInfo& info) {
    if (info.id == kConnectedId)
        return DiscoveryStatus::Available;
    const qint64 age = now - info.lastHeartbeat;
    if (age < kUnresponsiveAfterNs)
        return DiscoveryStatus::Available;
    if (age < kUnavailableAfterNs)
        return DiscoveryStatus::Unresponsive;
    return DiscoveryStatus::Unavailable;
}

int ServerListModel::indexOfAddressOrHostname(const QString& text) const {
    for (int row = 0; row < servers_.size(); ++row) {
        const ServerInfo& info = servers_.at(row);
        if (info.hostname == text || info.addresses.contains(text))
            return row;
    }
    return -1;
}

int ServerListModel::indexOfId(const QString& id) const {
    for (int row = 0; row < servers_.size(); ++row)
        if (servers_.at(row).id == id)
            return row;
    return -1;
}

// The pointer leads into servers_, so it must not be kept: a later insertion or removal can leave
// it dangling.
const ServerListModel::ServerInfo* ServerListModel::getServerInfoByIndex(int row) const {
    if (row < 0 || row >= servers_.size())
        return nullptr;
    return &servers_.at(row);
}

void ServerListModel::updateServerInfo(int row, const ServerInfo& info) {
    if (row < 0 || row >= servers_.size())
        return;
    ServerInfo& current = servers_[row];
    QList<int> roles;
    copyIfChanged(current.name, info.name, NameRole, roles);
    copyIfChanged(current.addresses, info.addresses, AddressesRole, roles);
    copyIfChanged(current.hostname, info.hostname, HostnameRole, roles);
    copyIfChanged(current.firmwareVersion, info.firmwareVersion, FirmwareVersionRole, roles);
    // The heartbeat time has no role of its own. It is reported as the status role because a fresh
    // heartbeat can turn Unresponsive back into Available.
    copyIfChanged(current.lastHeartbeat, info.lastHeartbeat, DiscoveryStatusRole, roles);
    const QModelIndex at = index(row, 0);
    Q_EMIT dataChanged(at, at, roles);
}

void ServerListModel::updateServerInfo(const ServerInfo& info) {
    // An unknown id gives row -1, which the row overload ignores.
    updateServerInfo(indexOfId(info.id), info);
}

void ServerListModel::addServerInfo(const ServerInfo& info) {
    // The binary search relies on rows ordered by this same comparison and finds the first name
    // not below the new one. Adding B to A, B, C gives row 1, ahead of the older B.
    const auto at = std::lower_bound(servers_.cbegin(), servers_.cend(), info,
                                     [](const ServerInfo& row, const ServerInfo& added) {
                                         return row.name.localeAwareCompare(added.name) < 0;
                                     });
    const int row = static_cast<int>(at - servers_.cbegin());
    beginInsertRows(QModelIndex(), row, row);
    servers_.insert(row, info);
    endInsertRows();
}

void ServerListModel::removeServerInfo(const QString& id) {
    for (int row = static_cast<int>(servers_.size()) - 1; row >= 0; --row) {
        if (servers_.at(row).id == id) {
            dropRow(row);
            return;
        }
    }
}

bool ServerListModel::isAlreadyDiscovered(const QString& host) const {
    return std::any_of(servers_.cbegin(), servers_.cend(),
                       [&](const ServerInfo& info) { return info.addresses.contains(host); });
}

bool ServerListModel::isConnectedAndUndiscovered(const QString& host) const {
    return std::any_of(servers_.cbegin(), servers_.cend(), [&](const ServerInfo& info) {
        return info.id == kConnectedId && info.addresses.contains(host);
    });
}

void ServerListModel::setClock(Clock clock) { clock_ = clock ? std::move(clock) : &steadyNow; }

qint64 ServerListModel::now() const { return clock_(); }

void ServerListModel::onHeartbeatReceived(const ReceivedHeartbeatMessage& message) {
    const QString id = QString::fromStdString(message.heartbeat.instanceId());
    const QString address = QString::fromUtf8(message.senderAddress);
    // Done before the row lookup below, since a removal moves later rows up by one and would make
    // a row number found earlier stale.
    if (isConnectedAndUndiscovered(address))
        removeServerInfo(kConnectedId);

    const int row = indexOfId(id);
    // Only ids without a row are refused; servers already listed go on being refreshed while the
    // bound is reached.
    if (row < 0 && discoveredCount() >= kMaximumServerCount) {
        if (!boundReported_) {
            boundReported_ = true;
            qWarning() << "Already" << kMaximumServerCount
                       << "servers listed; heartbeats of new ones are ignored, the latest from"
                       << address;
        }
        return;
    }
    // Starting from a copy keeps what a heartbeat does not carry: the player list and the earlier
    // addresses.
    ServerInfo info = row >= 0 ? servers_.at(row) : ServerInfo();
    info.id = id;
    info.firmwareVersion = QString::fromStdString(message.heartbeat.firmwareVersion()).trimmed();
    info.name = QString::fromStdString(message.heartbeat.instanceName());
    info.hostname = address;
    info.lastHeartbeat = now();
    // A known address keeps its place. With A, B, C listed, a heartbeat from D gives D, A, B; C is
    // forgotten and would count as new if heard again.
    if (!info.addresses.contains(address)) {
        info.addresses.prepend(address);
        while (info.addresses.size() > kMaximumAddresses)
            info.addresses.removeLast();
        qInfo().noquote() << QStringLiteral(" Received an heartbeat from new address ") + address +
                                 QStringLiteral(" for ") + info.name;
    }
    if (row >= 0) {
        updateServerInfo(row, info);
        return;
    }
    // Made only for a new row and after the bound check, so a refused id costs no player list.
    info.players = makePlayers(info);
    addServerInfo(info);
}

void ServerListModel::onServerConnected(const QString& address) {
    // Matches the placeholder as well as discovered rows, so connecting again to a listed host
    // adds nothing.
    if (isAlreadyDiscovered(address))
        return;
    ServerInfo info;
    info.id = kConnectedId;
    info.name = address;
    info.hostname = address;
    info.addresses = {address};
    info.players = makePlayers(info);
    addServerInfo(info);
}

void ServerListModel::onServerDisconnected() { removeServerInfo(kConnectedId); }

void ServerListModel::updateDiscoveryStatuses() {
    const qint64 time = now();
    // Runs backwards because dropRow shifts only the rows after the dropped one, and those have
    // been handled already.
    for (int row = static_cast<int>(servers_.size()) - 1; row >= 0; --row) {
        const ServerInfo& info = servers_.at(row);
        const DiscoveryStatus status = getDiscoveryStatus(time, info);
        // Copied before a possible drop: info refers into servers_ and is no longer valid after
        // dropRow.
        const QString address = info.addresses.value(0);
        if (status != DiscoveryStatus::Unavailable) {
            const QModelIndex at = index(row, 0);
            Q_EMIT dataChanged(at, at, {DiscoveryStatusRole});
        } else {
            dropRow(row);
        }
        // Sent for each row visited, whether or not its status changed. For Unavailable it follows
        // the removal, so a receiver no longer finds that row.
        Q_EMIT discoveryStatusChanged(address, status);
    }
}

PlayerListModel* ServerListModel::makePlayers(const ServerInfo& info) {
    return new PlayerListModel(this, info, this);
}

void ServerListModel::dropRow(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    // Taken out together with the row, because once the row is gone servers_ no longer holds the
    // pointer needed for the deletion below.
    PlayerListModel* players = servers_.takeAt(row).players;
    endRemoveRows();
    // Views may still hold the list while the removal is delivered; it goes, with its scene
    // link and the link's thread, once control is back in the event loop.
    if (players)
        players->deleteLater();
    // Falling below the bound re-arms the warning, so reaching it again is logged again.
    if (discoveredCount() < kMaximumServerCount)
        boundReported_ = false;
}

int ServerListModel::discoveredCount() const {
    return static_cast<int>(
        std::count_if(servers_.cbegin(), servers_.cend(),
                      [](const ServerInfo& info) { return info.id != kConnectedId; }));
}

} // namespace tessarine

#include "moc_serverlistmodel.cpp"
