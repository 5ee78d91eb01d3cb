/*
 * Fills a list model from a private scene replica in two ways. When the link reports a loaded
 * scene, onSceneLoaded merges the server's name and firmware into the server list and rebuilds the
 * rows in one go. Between loads, handleSceneChange passes modified feeds to onProgramFeedChanged,
 * which updates or inserts a single row. Both ways read a feed through getFields and keep players_
 * sorted by player number, which the binary searches in addPlayerInfo and indexOfPlayer depend on.
 */
#include "common/shell/playerlistmodel.h"

#include "common/config/configuration.h"
#include "common/shell/changedroles.h"
#include "common/session/connectionfactory.h"
#include "common/session/sceneconnection.h"
#include "common/session/session.h"
#include "common/widgets/timestampformatter.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/core/variant.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/scene.h"
#include "glimvane/playback/playbackenums.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>

namespace tessarine {

namespace {

const char* const kNamePath = "/device/system/properties/name";
const char* const kFirmwarePath = "/device/system/properties/firmwareVersion";

// Returns false and leaves out as it was when the property cannot be read, which getFields takes
// as a reason to refuse the feed.
bool readText(const Object* object, const char* name, QString& out) {
    Variant value;
    if (!object->getProperty(name, value))
        return false;
    out = QString::fromStdString(value.asString(-1));
    return true;
}

bool readNumber(const Object* object, const char* name, double& out) {
    Variant value;
    if (!object->getProperty(name, value))
        return false;
    out = value.as<double>();
    return true;
}

// getFields makes a formatter only when it could read a frame rate; a row without one shows "?" in
// place of a time.
QString formattedTime(const PlayerListModel::PlayerInfo& info) {
    return info.positionFormatter ? info.positionFormatter->formattedTimestamp()
                                  : QStringLiteral("?");
}

} // namespace

// Members are initialised in the order of their declaration, so scene_ and connectionFactory_ must
// stay declared ahead of sceneConnection_, whose constructor takes pointers to both.
PlayerListModel::PlayerListModel(ServerListModel* serverListModel,
                                 const ServerListModel::ServerInfo& serverInfo, QObject* parent)
    : QAbstractListModel(parent), serverListModel_(serverListModel), serverId_(serverInfo.id),
      scene_(new Scene()), connectionFactory_(std::make_unique<ConnectionFactory>()),
      sceneConnection_(std::make_unique<SceneConnection>(scene_.get(), connectionFactory_.get())) {
    // playerCount is a notifying property, so inserts, removals and resets all have to raise its
    // signal; otherwise a QML binding would go on showing the old count.
    connect(this, &QAbstractItemModel::rowsInserted, this, &PlayerListModel::playerCountChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &PlayerListModel::playerCountChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &PlayerListModel::playerCountChanged);
    // Connected before connectServer is called below, so that no load can finish unheard.
    connect(sceneConnection_.get(), &SceneConnection::sceneLoaded, this,
            &PlayerListModel::onSceneLoaded);
    if (Session* session = Session::instance())
        configuration_ = session->configuration();
    if (configuration_)
        connect(configuration_, &Configuration::optionChanged, this,
                &PlayerListModel::onConfigurationOptionChanged, Qt::QueuedConnection);
    if (!serverInfo.addresses.isEmpty())
        sceneConnection_->connectServer({serverInfo.addresses.first()});
    // The function together with this names the registration; the destructor passes the same pair
    // to take it back.
    scene_->addChangeCallback(&PlayerListModel::handleSceneChange, this);
}

// While the link disconnects, the callback is still registered and what it uses is still whole. It
// is removed before players_ and sceneConnection_ go, because handleSceneChange reaches both.
PlayerListModel::~PlayerListModel() {
    sceneConnection_->disconnectServer();
    scene_->removeChangeCallback(&PlayerListModel::handleSceneChange, this);
    players_.clear();
    // The link ends its worker thread as it goes; the scene it served goes last.
    sceneConnection_.reset();
    // The link was given a plain pointer to the factory, so the factory may go only after it.
    connectionFactory_.reset();
    scene_.reset();
}

int PlayerListModel::rowCount(const QModelIndex& parent) const {
    Q_UNUSED(parent)
    return static_cast<int>(players_.size());
}

QVariant PlayerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= players_.size())
        return {};
    const PlayerInfo& info = players_.at(index.row());
    switch (role) {
    case PlayerIdRole: return info.playerId;
    case PlayerNameRole: return info.playerName;
    case PlaybackStatusRole: return info.playbackStatus;
    case PlaybackPositionRole: return formattedTime(info);
    case MediaTitleRole: return info.mediaTitle;
    case MediaTypeRole: return info.mediaType;
    case EndActionRole: return info.endAction;
    default: return {};
    }
}

// For a row out of range index() gives an invalid index, which the other overload answers with an
// empty value.
QVariant PlayerListModel::data(int row, int role) const { return data(index(row, 0), role); }

QHash<int, QByteArray> PlayerListModel::roleNames() const {
    return {{PlayerIdRole, "playerId"},
            {PlayerNameRole, "playerName"},
            {PlaybackStatusRole, "playbackStatus"},
            {PlaybackPositionRole, "playbackPosition"},
            {MediaTitleRole, "mediaTitle"},
            {MediaTypeRole, "mediaType"},
            {EndActionRole, "endAction"}};
}

int PlayerListModel::playerCount() const { return rowCount(); }

// The pointer leads into players_ and holds only until the rows next change, so a caller copies
// what it wants to keep.
const PlayerListModel::PlayerInfo* PlayerListModel::getPlayerInfoByIndex(int row) const {
    if (row < 0 || row >= players_.size())
        return nullptr;
    return &players_.at(row);
}

// Inserts at the first row whose number is not lower, which keeps the order: with players 1, 2 and
// 5 present, player 4 goes in at row 2. Duplicates are not looked for, so the caller checks
// indexOfPlayer first, as onProgramFeedChanged does.
void PlayerListModel::addPlayerInfo(const PlayerInfo& info) {
    const auto at = std::lower_bound(
        players_.cbegin(), players_.cend(), info.playerId,
        [](const PlayerInfo& row, int playerId) { return row.playerId < playerId; });
    const int row = static_cast<int>(at - players_.cbegin());
    beginInsertRows(QModelIndex(), row, row);
    players_.insert(row, info);
    endInsertRows();
}

// The info must belong to the player already in this row: a different playerId would be written
// without moving the row and would break the sort order. The roles of the changed fields are
// gathered so that one dataChanged covers them together.
void PlayerListModel::updatePlayerInfo(int row, const PlayerInfo& info) {
    if (row < 0 || row >= players_.size())
        return;
    PlayerInfo& current = players_[row];
    QList<int> roles;
    copyIfChanged(current.playerId, info.playerId, PlayerIdRole, roles);
    copyIfChanged(current.playerName, info.playerName, PlayerNameRole, roles);
    copyIfChanged(current.playbackStatus, info.playbackStatus, PlaybackStatusRole, roles);
    copyIfChanged(current.mediaTitle, info.mediaTitle, MediaTitleRole, roles);
    copyIfChanged(current.mediaType, info.mediaType, MediaTypeRole, roles);
    // The row keeps its own formatter and takes the new time; a feed that lost its frame rate
    // reads "?" again.
    if (!info.positionFormatter) {
        if (current.positionFormatter) {
            current.positionFormatter.reset();
            roles.append(PlaybackPositionRole);
        }
    } else if (!current.positionFormatter) {
        // The row shares the caller's formatter from here on, and a later setTime is seen by each
        // holder of it.
        current.positionFormatter = info.positionFormatter;
        roles.append(PlaybackPositionRole);
    } else if (current.positionFormatter->time() != info.positionFormatter->time()) {
        current.positionFormatter->setTime(info.positionFormatter->time());
        roles.append(PlaybackPositionRole);
    }
    copyIfChanged(current.endAction, info.endAction, EndActionRole, roles);
    const QModelIndex at = index(row, 0);
    Q_EMIT dataChanged(at, at, roles);
}

// lower_bound only finds the first number that is not lower, so the match has to be tested: with
// players 1, 2 and 5, a search for 4 stops at 5 and gives -1.
int PlayerListModel::indexOfPlayer(int playerId) const {
    const auto at =
        std::lower_bound(players_.cbegin(), players_.cend(), playerId,
                         [](const PlayerInfo& row, int id) { return row.playerId < id; });
    if (at == players_.cend() || at->playerId != playerId)
        return -1;
    return static_cast<int>(at - players_.cbegin());
}

bool PlayerListModel::getFields(const Object* programFeed, int playerId, PlayerInfo& out) {
    if (!programFeed)
        return false;
    // Collected in a local record and handed over at the very end, so a refusal halfway leaves
    // nothing behind in out.
    PlayerInfo info;
    info.playerId = playerId;
    if (!readText(programFeed, "state", info.playbackStatus) ||
        !readText(programFeed, "mediaName", info.mediaTitle) ||
        !readText(programFeed, "mediaType", info.mediaType))
        return false;
    double position = 0;
    double duration = 0;
    if (!readNumber(programFeed, "position", position) ||
        !readNumber(programFeed, "duration", duration))
        return false;
    double fps = 0;
    if (readNumber(programFeed, "fps", fps)) {
        // The method is static and cannot use configuration_, so the session is asked on each
        // call; without a session the formatter gets null.
        Configuration* configuration =
            Session::instance() ? Session::instance()->configuration() : nullptr;
        // A duration of 10.5 and a position of 4.25 leave 6.25, which becomes 6250000000:
        // nanoseconds, if the feed counts in seconds. A position beyond the duration gives a
        // negative value.
        const auto remaining = static_cast<long long>(std::trunc((duration - position) * 1e9));
        info.positionFormatter =
            std::make_shared<TimestampFormatter>(remaining, fps, configuration, nullptr);
    }
    if (!readText(programFeed, "endAction", info.endAction))
        return false;
    out = info;
    return true;
}

SceneConnection* PlayerListModel::sceneConnection() const { return sceneConnection_.get(); }

void PlayerListModel::onSceneLoaded() {
    // The pointer is null once the server list has been destroyed; the rows below are still read
    // then.
    if (serverListModel_) {
        // Only what the replica tells is merged, into the row as it is now: the rest of the
        // record (addresses, last heartbeat) moved on since this model was made.
        Variant value;
        QString name;
        QString firmware;
        const bool hasName = scene_->getProperty(std::string(kNamePath), value);
        if (hasName)
            name = QString::fromStdString(value.asString(-1));
        const bool hasFirmware = scene_->getProperty(std::string(kFirmwarePath), value);
        if (hasFirmware)
            firmware = QString::fromStdString(value.asString(-1)).trimmed();
        // The server may have left the list in the meantime; a negative row skips the merge, and
        // only a row that was found is dereferenced below.
        const int row = serverListModel_->indexOfId(serverId_);
        if ((hasName || hasFirmware) && row >= 0) {
            ServerListModel::ServerInfo current = *serverListModel_->getServerInfoByIndex(row);
            if (hasName)
                current.name = name;
            if (hasFirmware)
                current.firmwareVersion = firmware;
            serverListModel_->updateServerInfo(row, current);
        }
    }

    // A reload (the link came back) replaces the rows rather than adding the players again.
    if (!players_.isEmpty()) {
        beginResetModel();
        players_.clear();
        endResetModel();
    }
    // The rows go in together: one insert of thousands of players, not thousands of inserts
    // each laid out again by the views. Numbered by position, they come in player order.
    QList<PlayerInfo> rows;
    const std::vector<Object*> players = scene_->findAll(TypeInfo::get("Player"));
    rows.reserve(static_cast<qsizetype>(players.size()));
    for (size_t i = 0; i < players.size(); ++i) {
        PlayerInfo info;
        const Object* feed = players[i]->findChildByName("program", true);
        // A player whose feed is absent or refused gets no row but still uses up its number: if
        // the second of three is refused, the rows are players 1 and 3. onProgramFeedChanged
        // numbers by the place in the player array, so both orders must agree for a change to find
        // its row.
        if (feed && getFields(feed, static_cast<int>(i) + 1, info))
            rows.append(std::move(info));
    }
    // Without rows the insert below would run from 0 to -1, a range beginInsertRows does not
    // accept.
    if (rows.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, static_cast<int>(rows.size()) - 1);
    players_ = std::move(rows);
    endInsertRows();
}

// The time text is made anew whenever data is asked for it, so telling the views that this role
// changed is enough and no row is touched. With no rows there is no valid index to report.
void PlayerListModel::onConfigurationOptionChanged(ConfigurationOption option, QVariant value) {
    Q_UNUSED(value)
    if (option != TIMECODE_DISPLAY_MODE || players_.isEmpty())
        return;
    Q_EMIT dataChanged(index(0, 0), index(static_cast<int>(players_.size()) - 1, 0),
                       {PlaybackPositionRole});
}

void PlayerListModel::handleSceneChange(Scene* scene, int count, const SceneChange* changes,
                                        void* key) {
    Q_UNUSED(scene)
    auto* self = static_cast<PlayerListModel*>(key);
    // What a scene brings while it goes in slices is read whole when it has loaded: a row per
    // feed meanwhile would be thousands of single inserts, each laid out by the views.
    if (self->sceneConnection_->isLoadingScene())
        return;
    for (int i = 0; i < count; ++i) {
        const SceneChange& change = changes[i];
        // Only modifications of objects of the type "Feed" go on; onProgramFeedChanged then sorts
        // out which of them are program feeds.
        if (change.type != SceneChangeType::modified || !change.object ||
            change.object->getTypeName() != "Feed")
            continue;
        self->onProgramFeedChanged(change.object);
    }
}

void PlayerListModel::onProgramFeedChanged(const Object* feed) {
    Variant type;
    if (!feed->getProperty("feedType", type) || type.as<FeedType>() != FeedType::program)
        return;
    // The player is the feed's parent and must itself sit in an object array, whose order gives
    // the number: the player at position 2 is number 3.
    const Object* player = feed->getParent();
    const ObjectArray* array = player ? Scene::asObjectArray(player->getParent()) : nullptr;
    if (!array)
        return;
    const int position = array->indexOf(player);
    PlayerInfo info;
    // A feed that lacks a required field is passed over, so an existing row keeps its last values.
    if (position < 0 || !getFields(feed, position + 1, info))
        return;
    // Rows are found by player number: a player before this one may have no row.
    const int row = indexOfPlayer(info.playerId);
    if (row >= 0)
        updatePlayerInfo(row, info);
    else
        addPlayerInfo(info);
}

} // namespace tessarine

#include "moc_playerlistmodel.cpp"
