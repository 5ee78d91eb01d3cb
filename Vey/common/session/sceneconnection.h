#pragma once
// Keeps one scene in step with a server over one patch link: the server's patches are applied
// to the scene in slices that let the event loop run between them (the first of each
// connection replaces it), every change made here goes out as one patch, and a link that
// brings nothing for inactiveTimeoutMs is dropped. Lives on the GUI thread; the scene reports
// changes on whichever thread makes them.
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstddef>
#include <vector>

#include "glimvane/core/patch_op.h"

class QTimer;

Q_MOC_INCLUDE("glimvane/core/patch.h")

namespace tessarine {

class AbstractConnectionFactory;
class AbstractPatchConnection;
class Patch;
class PatchTransceiver;
class Scene;
struct SceneChange;

class VEY_EXPORT SceneConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(size_t inactiveTimeoutMs READ inactiveTimeoutMs WRITE setInactiveTimeoutMs NOTIFY
                   inactiveTimeoutMsChanged FINAL)
public:
    // scene must outlive the connection; factory is used once, here.
    SceneConnection(Scene* scene, AbstractConnectionFactory* factory, QObject* parent = nullptr);
    ~SceneConnection() override;

    // The link's sending side; null when there is no link.
    PatchTransceiver* patching() const;
    QString connectedAddress();
    // Only while the link is up, not while it connects.
    bool isConnected() const;

    size_t inactiveTimeoutMs() const;
    // 0 and the current value change nothing.
    void setInactiveTimeoutMs(size_t ms);

    // The scene's change callback; userData is the scene connection.
    static void handleSceneChange(Scene* scene, int count, const SceneChange* changes,
                                  void* userData);

Q_SIGNALS:
    void sceneAboutToBeLoaded();
    void sceneLoaded();
    void serverConnecting(QString host);
    // host: the address the link connected to.
    void serverConnected(QString host);
    void serverDisconnected(QString host);
    void inactivityTimeout();
    void inactiveTimeoutMsChanged();
    // The server sent changes faster than they could be applied; the link is being dropped.
    void backlogExceeded();

public Q_SLOTS:
    void connectServer(QStringList host);
    void disconnectServer();

private Q_SLOTS:
    void initialize();
    // The queued signal's own copy of the patch is applied, not another one.
    void onPatchReceived(bool isFirst, const tessarine::Patch& data);
    void onServerConnect();
    void onServerDisconnect(QString address);
    void onPatchReceivingTimeout();
    // The queued pass: applies the next slice of the backlog and, while some is left, comes
    // back after the event loop had its turn.
    void applyBacklog();

public:
    // Changes waiting to be applied past which the link is dropped (a scene being loaded is
    // not counted).
    static constexpr std::size_t kMaxBacklogOps = 250000;
    // What one pass of the event loop may spend on the backlog at most.
    static constexpr std::size_t kOpsPerSlice = 2048;
    static constexpr int kSliceBudgetMs = 12;
    // Changes received but not applied yet, those of a scene being loaded included.
    std::size_t backlogSize() const;
    // A connection's first patch, the whole scene, is being applied: from sceneAboutToBeLoaded
    // until sceneLoaded.
    bool isLoadingScene() const;

private:
    // Applies one slice, and asks for a pass of its own while some is left.
    void applySlice();
    // The rest of a scene being loaded, at once.
    void finishLoading();
    // The changes waiting behind the scene being loaded, or all when none is.
    std::size_t changesWaiting() const;
    void dropBacklog();
    // The changes waiting; a scene being loaded stays.
    void dropChanges();
    // The full limit from now.
    void restartInactivityTimer();

    Scene* scene_;
    AbstractConnectionFactory* factory_;
    AbstractPatchConnection* patchConnection_ = nullptr;
    // Set only while a server patch is applied, so that its changes are not sent back.
    bool applying_ = false;
    QTimer* inactivityTimer_ = nullptr;
    // The server's scene and its changes after it, applied a slice per pass of the event loop
    // from backlogNext_ on, so that neither a large scene nor a burst holds the window.
    std::vector<PatchOp> backlog_;
    std::size_t backlogNext_ = 0;
    // The next slice is asked for: sliceTimer_ runs.
    bool applyPosted_ = false;
    QTimer* sliceTimer_ = nullptr;
    // While the first patch is being applied: it ends at loadingEnd_ in the backlog.
    bool loading_ = false;
    std::size_t loadingEnd_ = 0;
    size_t inactiveTimeoutMs_ = 10000;
};

} // namespace tessarine
