/*
 * Carries out storage and job actions as method calls on scene objects, and tells the operator how
 * an ingestion ended. The actions look up a wrapper by index, row or id and pass it to invoke(),
 * which makes the command and gives it to the session. The notification path starts from a job
 * model change, filters the rows through shouldNotify(), raises a message for success or failure
 * and then acknowledges the job through the same invoke(). The session and its models are looked
 * up on each call, and a missing one ends the action quietly.
 */
#include "common/models/implstoragecommander.h"

#include "common/commands/invokemethodcommand.h"
#include "common/files/jobmodel.h"
#include "common/files/storagemodel.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/session/guijob.h"
#include "common/session/guistorage.h"
#include "common/session/jobs.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"
#include "common/session/storages.h"

#include <QtCore/QDebug>

#include <memory>

namespace tessarine {

namespace {

// The models take and report roles as plain ints, so the scoped enum values are converted once
// here.
constexpr int kResultRole = static_cast<int>(JobModel::Role::ResultRole);
constexpr int kErrorRole = static_cast<int>(JobModel::Role::ErrorRole);
constexpr int kItemsFinishedRole = static_cast<int>(JobModel::Role::ItemsFinishedRole);
constexpr int kIdRole = static_cast<int>(JobModel::Role::IdRole);
constexpr int kNotificationRole = static_cast<int>(JobModel::Role::NotificationRole);
constexpr int kIngestionJobRole = static_cast<int>(StorageModel::Role::IngestionJobRole);

// Values of the job model's error role that get their own message in handleFailedJob(); others get
// the general one.
constexpr int kJobErrorInputOutput = 1;
constexpr int kJobErrorFileSystem = 2;

SceneObjectProvider* sceneObjects() {
    Session* session = Session::instance();
    return session ? session->sceneObjectProvider() : nullptr;
}

// Hands the invocation to the session when the command could be made; otherwise deletes it.
bool invoke(const std::shared_ptr<SceneObjectWrapper>& wrapper, const char* method,
            const VariantMap& arguments = {}) {
    // One test for all the lookups below: no session, no list and no such object all arrive as a
    // null wrapper.
    if (!wrapper)
        return false;
    auto command = std::make_unique<InvokeMethodCommand>();
    if (!command->init(wrapper->object(), QString::fromLatin1(method), arguments))
        return false;
    // A wrapper can only have come through the session, so the session is not tested again.
    Session::instance()->executeCommand(command.release());
    return true;
}

std::shared_ptr<SceneObjectWrapper> storageAt(int index) {
    SceneObjectProvider* provider = sceneObjects();
    const std::shared_ptr<Storages> storages = provider ? provider->storages() : nullptr;
    return storages ? storages->at(index) : nullptr;
}

// ackNotification() is called with job model rows, so this list and the job model must number
// their jobs alike; otherwise the wrong job would be acknowledged.
std::shared_ptr<SceneObjectWrapper> jobAt(int row) {
    SceneObjectProvider* provider = sceneObjects();
    const std::shared_ptr<Jobs> jobs = provider ? provider->jobs() : nullptr;
    return jobs ? jobs->at(row) : nullptr;
}

// Cancelling goes by id, so it does not depend on a row that may shift as jobs come and go.
std::shared_ptr<SceneObjectWrapper> jobWithId(const QString& id) {
    SceneObjectProvider* provider = sceneObjects();
    const std::shared_ptr<Jobs> jobs = provider ? provider->jobs() : nullptr;
    return jobs ? jobs->job(id) : nullptr;
}

} // namespace

ImplStorageCommander::ImplStorageCommander(QObject* parent) : QObject(parent) {}

bool ImplStorageCommander::eject(int index) { return invoke(storageAt(index), "eject"); }

bool ImplStorageCommander::ingest(int index, const QString& destinationDirectory,
                                  const QString& overwrite) {
    static const QStringList kOverwriteModes{
        QStringLiteral("overwrite"), QStringLiteral("overwriteOld"), QStringLiteral("skip")};
    // The comparison is exact and case-sensitive: "skip" passes, "Skip" is refused before a
    // storage is looked up.
    if (!kOverwriteModes.contains(overwrite)) {
        qWarning() << "Unknown overwrite mode for ingestion:" << overwrite;
        return false;
    }
    const VariantMap arguments{
        {"destinationDirectory", Variant(destinationDirectory.toStdString())},
        {"overwrite", Variant(overwrite.toStdString())},
        {"filters", Variant(std::string())},
    };
    return invoke(storageAt(index), "ingest", arguments);
}

bool ImplStorageCommander::cancelJob(const QString& id) { return invoke(jobWithId(id), "cancel"); }

bool ImplStorageCommander::ackNotification(int row) {
    return invoke(jobAt(row), "ackNotificationRequest");
}

void ImplStorageCommander::notifyStorageJobChange(const QModelIndex& topLeft,
                                                  const QModelIndex& bottomRight,
                                                  const QList<int>& roles) {
    // Without this test, any other change to a row whose flag is still set, such as its count of
    // finished items, would raise the notification again.
    if (!roles.contains(kNotificationRole))
        return;
    Session* session = Session::instance();
    const JobModel* model = session ? session->jobModel() : nullptr;
    if (!model)
        return;
    // Both ends are included: a change from row 2 to row 4 looks at rows 2, 3 and 4. Column 0 is
    // enough, as the values are told apart by role.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (!shouldNotify(model, index))
            continue;
        // A result that is neither success nor failure raises nothing and is not acknowledged.
        const int result = model->data(index, kResultRole).toInt();
        if (result == static_cast<int>(JobModel::JobModelResult::JobResultSucceeded))
            handleSuccessJob(model, index, row);
        else if (result == static_cast<int>(JobModel::JobModelResult::JobResultFailed))
            handleFailedJob(model, index, row);
    }
}

bool ImplStorageCommander::shouldNotify(const JobModel* model, const QModelIndex& index) const {
    if (!index.isValid())
        return false;
    // The flag's value is needed as well as the fact that it changed, since switching it off also
    // arrives here and must stay silent. The id test keeps out jobs that no storage names as its
    // ingestion.
    return storagesContainJob(model->data(index, kIdRole).toString()) &&
           model->data(index, kNotificationRole).toBool();
}

bool ImplStorageCommander::storagesContainJob(const QString& id) const {
    Session* session = Session::instance();
    const StorageModel* storages = session ? session->storageModel() : nullptr;
    if (!storages)
        return false;
    // Wrapped once so that it compares directly with what the storage model returns; the first
    // match ends the walk.
    const QVariant wanted(id);
    for (int row = 0; row < storages->rowCount(); ++row)
        if (storages->data(storages->index(row, 0), kIngestionJobRole) == wanted)
            return true;
    return false;
}

void ImplStorageCommander::handleSuccessJob(const JobModel* model, const QModelIndex& index,
                                            int row) {
    const int finished = model->data(index, kItemsFinishedRole).toInt();
    NotificationManagerImpl::instance()->createNotification(
        Notification::MessageType::CheckedMessage, tr("File transfer complete"),
        tr("%1 files have been transferred to server. You can now remove the device safely.")
            .arg(finished));
    // Comes last, after the count has been read and the message raised. With 12 finished items the
    // operator reads "12 files have been transferred to server".
    ackNotification(row);
}

void ImplStorageCommander::handleFailedJob(const JobModel* model, const QModelIndex& index,
                                           int row) {
    QString title;
    QString text;
    // A missing error value reads as 0, which matches neither code and gives the general text.
    switch (model->data(index, kErrorRole).toInt()) {
    case kJobErrorFileSystem:
        title = tr("Failed to access storage");
        text = tr("Could not access USB storage device. Please reconnect it or try a different "
                  "device.");
        break;
    case kJobErrorInputOutput:
        title = tr("Failed to import storage");
        text = tr("Import failed due to a faulty USB storage device. Please try another device.");
        break;
    default:
        title = tr("Ingestion failed");
        text = tr("USB file transfer failed");
        break;
    }
    NotificationManagerImpl::instance()->createNotification(Notification::MessageType::ErrorMessage,
                                                            title, text);
    // Failures are acknowledged just like successes, whichever text was chosen.
    ackNotification(row);
}

} // namespace tessarine

#include "moc_implstoragecommander.cpp"
