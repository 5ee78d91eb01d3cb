#include "common/session/sceneconnection.h"

#include "common/session/abstractconnectionfactory.h"
#include "common/session/abstractpatchconnection.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/object/scene.h"

#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <algorithm>

namespace tessarine {

namespace {

// The scene gives an object outside its tree a path relative to that object's own top, which
// on the server would name another object (the root, for a lone one).
bool isInTree(const Scene* scene, const Object* object) {
    for (const Object* at = object; at; at = at->getParent())
        if (at == scene)
            return true;
    return false;
}

// Whether path names the root, the device or one of the fixed objects and containers every
// scene is built with: the scene never removes them, so a removal of one is refused before it
// costs a walk and a log line of its own.
bool namesFixedObject(const Path& path) {
    const std::size_t depth = static_cast<std::size_t>(path.end() - path.begin());
    if (depth == 0)
        return true;
    const PathElement* at = path.begin();
    if (at[0].text != "device")
        return false;
    if (depth == 1)
        return true;
    const std::string& child = at[1].text;
    if (depth == 2)
        return child == "showConfiguration" || child == "system" || child == "timecodes" ||
               child == "players";
    if (depth == 3) {
        const std::string& grandchild = at[2].text;
        if (child == "system")
            return grandchild == "gpus" || grandchild == "storages" || grandchild == "jobs" ||
                   grandchild == "discovery";
        if (child == "timecodes")
            return grandchild == "sources";
    }
    return false;
}

} // namespace

SceneConnection::SceneConnection(Scene* scene, AbstractConnectionFactory* factory, QObject* parent)
    : QObject(parent), scene_(scene), factory_(factory), sliceTimer_(new QTimer(this)) {
    sliceTimer_->setSingleShot(true);
    sliceTimer_->setInterval(0);
    connect(sliceTimer_, &QTimer::timeout, this, &SceneConnection::applyBacklog);
    initialize();
}

SceneConnection::~SceneConnection() {
    scene_->removeChangeCallback(this);
    delete inactivityTimer_;
    delete patchConnection_;
}

void SceneConnection::initialize() {
    delete inactivityTimer_;
    inactivityTimer_ = new QTimer();
    inactivityTimer_->setInterval(static_cast<int>(inactiveTimeoutMs_));
    inactivityTimer_->setSingleShot(true);
    connect(inactivityTimer_, &QTimer::timeout, this, &SceneConnection::onPatchReceivingTimeout);

    scene_->addChangeCallback(&SceneConnection::handleSceneChange, this);

    delete patchConnection_;
    patchConnection_ = factory_->createPatchConnection();
    patchConnection_->setParent(nullptr);
    connect(patchConnection_, &AbstractPatchConnection::patchReceived, this,
            &SceneConnection::onPatchReceived);
    connect(patchConnection_, &AbstractPatchConnection::disconnected, this,
            &SceneConnection::onServerDisconnect);
    connect(patchConnection_, &AbstractPatchConnection::connecting, this,
            &SceneConnection::serverConnecting);
    connect(patchConnection_, &AbstractPatchConnection::connected, this,
            &SceneConnection::onServerConnect);
    connect(patchConnection_, &AbstractPatchConnection::backlogExceeded, this,
            &SceneConnection::backlogExceeded);
}

PatchTransceiver* SceneConnection::patching() const { return patchConnection_; }

QString SceneConnection::connectedAddress() { return patchConnection_->getConnectedAddress(); }

bool SceneConnection::isConnected() const {
    return patchConnection_->state() == static_cast<int>(PatchConnectionState::Connected);
}

size_t SceneConnection::inactiveTimeoutMs() const { return inactiveTimeoutMs_; }

void SceneConnection::setInactiveTimeoutMs(size_t ms) {
    if (ms == 0 || ms == inactiveTimeoutMs_)
        return;
    inactiveTimeoutMs_ = ms;
    inactivityTimer_->setInterval(static_cast<int>(ms));
    emit inactiveTimeoutMsChanged();
}

void SceneConnection::connectServer(QStringList hosts) { patchConnection_->connectToServer(hosts); }

void SceneConnection::disconnectServer() { patchConnection_->disconnectFromServer(); }

void SceneConnection::restartInactivityTimer() {
    inactivityTimer_->start(static_cast<int>(inactiveTimeoutMs_));
}

void SceneConnection::onPatchReceived(bool isFirst, const tessarine::Patch& data) {
    restartInactivityTimer();
    if (isFirst) {
        // What was left of the previous connection's changes no longer applies.
        dropBacklog();
        applying_ = true;
        emit sceneAboutToBeLoaded();
        scene_->clear();
        applying_ = false;
        // The whole scene goes in the way a burst does, a slice per pass of the event loop: a
        // server of many players held the window for minutes in one call. sceneLoaded comes
        // once its last operation is in.
        backlog_.assign(data.begin(), data.end());
        backlogNext_ = 0;
        loadingEnd_ = backlog_.size();
        loading_ = true;
        if (!applyPosted_)
            applySlice();
        return;
    }
    if (changesWaiting() + data.size() > kMaxBacklogOps) {
        qWarning() << "More than" << kMaxBacklogOps << "changes from" << connectedAddress()
                   << "wait to be applied -> disconnecting";
        dropChanges();
        emit backlogExceeded();
        patchConnection_->disconnectFromServer();
        return;
    }
    if (backlogNext_ == backlog_.size()) {
        backlog_.clear();
        backlogNext_ = 0;
    }
    const std::size_t needed = backlog_.size() + data.size();
    if (needed > backlog_.capacity())
        backlog_.reserve(std::max(needed, 2 * backlog_.capacity()));
    std::size_t refused = 0;
    for (const PatchOp& op : data) {
        if (op.op == PatchOpType::remove && namesFixedObject(op.path)) {
            ++refused;
            continue;
        }
        backlog_.push_back(op);
    }
    if (refused > 0)
        qWarning() << "Refused" << refused << "removals of the scene's fixed objects from"
                   << connectedAddress();
    // Changes are applied as they come while they fit in one slice; only the rest waits.
    if (!applyPosted_)
        applySlice();
}

std::size_t SceneConnection::backlogSize() const { return backlog_.size() - backlogNext_; }

bool SceneConnection::isLoadingScene() const { return loading_; }

std::size_t SceneConnection::changesWaiting() const {
    return backlog_.size() - std::max(backlogNext_, loading_ ? loadingEnd_ : std::size_t{0});
}

void SceneConnection::dropBacklog() {
    backlog_.clear();
    backlog_.shrink_to_fit();
    backlogNext_ = 0;
    loading_ = false;
    loadingEnd_ = 0;
}

void SceneConnection::dropChanges() {
    if (!loading_) {
        dropBacklog();
        return;
    }
    // The scene itself is still applied: only the changes behind it go.
    backlog_.resize(loadingEnd_);
}

void SceneConnection::applyBacklog() {
    applyPosted_ = false;
    applySlice();
}

void SceneConnection::applySlice() {
    // An empty scene is loaded at once.
    if (backlogNext_ >= backlog_.size() && !loading_)
        return;
    QElapsedTimer spent;
    spent.start();
    Patch slice;
    applying_ = true;
    // At most kOpsPerSlice, and less when they take longer than the budget; a scene being
    // loaded ends its slice with its last operation, so that sceneLoaded comes before the
    // changes that came after it.
    std::size_t sliceEnd = std::min(backlog_.size(), backlogNext_ + kOpsPerSlice);
    if (loading_)
        sliceEnd = std::min(sliceEnd, loadingEnd_);
    while (backlogNext_ < sliceEnd) {
        const std::size_t end = std::min(sliceEnd, backlogNext_ + kOpsPerSlice / 8);
        slice.clear();
        for (; backlogNext_ < end; ++backlogNext_) {
            const bool adds = backlog_[backlogNext_].op == PatchOpType::add;
            slice.append(std::move(backlog_[backlogNext_]));
            // An added object may cost its views much more than a change (a player's pane):
            // the time is looked at after each.
            if (adds) {
                ++backlogNext_;
                break;
            }
        }
        scene_->apply(slice, false);
        if (spent.elapsed() >= kSliceBudgetMs)
            break;
    }
    applying_ = false;
    if (loading_ && backlogNext_ >= loadingEnd_) {
        loading_ = false;
        emit sceneLoaded();
    }
    if (backlogNext_ < backlog_.size()) {
        if (!applyPosted_) {
            applyPosted_ = true;
            // A timer, not a posted call: the event loop serves timers only once no posted
            // event waits, and slices posted one after the other held every timer of the
            // program (the window's own among them) until the last.
            sliceTimer_->start();
        }
    } else {
        backlog_.clear();
        backlogNext_ = 0;
        // A burst's storage is given back rather than kept for the next one.
        if (backlog_.capacity() > kOpsPerSlice)
            backlog_.shrink_to_fit();
    }
}

void SceneConnection::finishLoading() {
    while (loading_)
        applySlice();
}

void SceneConnection::onServerConnect() {
    const QString address = connectedAddress();
    qDebug() << "Scene connection is connected to" << address;
    emit serverConnected(address);
    restartInactivityTimer();
}

void SceneConnection::onServerDisconnect(QString address) {
    // The scene that came whole is whole before the link is reported down, as when it went in
    // one call: the news of the end must not come between its slices.
    finishLoading();
    qDebug() << "Scene connection is disconnected from" << address;
    inactivityTimer_->stop();
    emit serverDisconnected(address);
}

void SceneConnection::onPatchReceivingTimeout() {
    // The timer runs on this thread, which may have been held up (a long piece of work, a
    // loaded machine) while the link's worker kept receiving: what came meanwhile waits in this
    // thread's queue, behind the overdue timer. The link is silent only if the worker says so.
    const qint64 since = patchConnection_->msSinceLastReceived();
    if (since >= 0 && static_cast<size_t>(since) < inactiveTimeoutMs_) {
        inactivityTimer_->start(static_cast<int>(inactiveTimeoutMs_ - static_cast<size_t>(since)));
        return;
    }
    qDebug() << "Timeout occurred when receiving patch events from" << connectedAddress()
             << "-> disconnecting";
    emit inactivityTimeout();
    patchConnection_->disconnectFromServer();
}

void SceneConnection::handleSceneChange(Scene* scene, int count, const SceneChange* changes,
                                        void* userData) {
    auto* self = static_cast<SceneConnection*>(userData);
    if (self->applying_)
        return;
    Patch patch;
    for (int i = 0; i < count; ++i) {
        const SceneChange& change = changes[i];
        Path path;
        if (!isInTree(scene, change.object))
            continue;
        switch (change.type) {
        case SceneChangeType::add:
            if (scene->pathOf(change.object, path))
                patch.append(PatchOp::add(PathView(path), Json(JsonObject())));
            break;
        case SceneChangeType::remove:
            if (scene->pathOf(change.object, path))
                patch.append(PatchOp::remove(PathView(path)));
            break;
        case SceneChangeType::modified:
            if (scene->pathOf(change.object, change.property, path)) {
                Json value;
                Json::fromVariant(change.value, value);
                patch.append(PatchOp::replace(PathView(path), std::move(value)));
            }
            break;
        default: break;
        }
    }
    self->patchConnection_->sendPatch(patch);
}

} // namespace tessarine

#include "moc_sceneconnection.cpp"
