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
    : QObject(parent), scene_(scene), factory_(factory) {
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
        scene_->apply(data, false);
        applying_ = false;
        emit sceneLoaded();
        return;
    }
    if (backlogSize() + data.size() > kMaxBacklogOps) {
        qWarning() << "More than" << kMaxBacklogOps << "changes from" << connectedAddress()
                   << "wait to be applied -> disconnecting";
        dropBacklog();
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
        applyBacklog();
}

std::size_t SceneConnection::backlogSize() const { return backlog_.size() - backlogNext_; }

void SceneConnection::dropBacklog() {
    backlog_.clear();
    backlog_.shrink_to_fit();
    backlogNext_ = 0;
}

void SceneConnection::applyBacklog() {
    applyPosted_ = false;
    if (backlogNext_ >= backlog_.size())
        return;
    QElapsedTimer spent;
    spent.start();
    Patch slice;
    applying_ = true;
    // At most kOpsPerSlice, and less when they take longer than the budget.
    const std::size_t sliceEnd = std::min(backlog_.size(), backlogNext_ + kOpsPerSlice);
    while (backlogNext_ < sliceEnd) {
        const std::size_t end = std::min(sliceEnd, backlogNext_ + kOpsPerSlice / 8);
        slice.clear();
        for (; backlogNext_ < end; ++backlogNext_)
            slice.append(std::move(backlog_[backlogNext_]));
        scene_->apply(slice, false);
        if (spent.elapsed() >= kSliceBudgetMs)
            break;
    }
    applying_ = false;
    if (backlogNext_ < backlog_.size()) {
        applyPosted_ = true;
        QMetaObject::invokeMethod(this, &SceneConnection::applyBacklog, Qt::QueuedConnection);
    } else {
        backlog_.clear();
        backlogNext_ = 0;
        // A burst's storage is given back rather than kept for the next one.
        if (backlog_.capacity() > kOpsPerSlice)
            backlog_.shrink_to_fit();
    }
}

void SceneConnection::onServerConnect() {
    const QString address = connectedAddress();
    qDebug() << "Scene connection is connected to" << address;
    emit serverConnected(address);
    restartInactivityTimer();
}

void SceneConnection::onServerDisconnect(QString address) {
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
