/*
 * Lets the user clear, revert, save, import and export the server's show, along two separate
 * routes. Clear, revert and save go out as commands through the session, on the object found at
 * the show configuration path. Import and export are HTTP requests to the connected host, whose
 * outcome arrives later in a handler tied to the reply. The handle methods open the dialogs, and
 * confirming one leads to the method that does the work. An import keeps the file's bytes and the
 * chosen parts in members, so that a show refused as incompatible can be sent again with force
 * once the user agrees.
 */
#include "common/shell/showmanager.h"

#include "common/commands/invokecommands.h"
#include "common/config/serverconfigurationmodel.h"
#include "common/models/objecttreemodel.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/shell/importshowdialog.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/textinputdialog.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtWidgets/QFileDialog>

namespace tessarine {

namespace {

// The show that clear, revert and plain save act on; saveShowAs sends the name the user typed
// instead.
const char* const kWorkingShowName = "default";
const char* const kShowConfigurationPath = "/device/showConfiguration";
// The server's answer to a show it will take only with "force" (a newer show format).
constexpr int kIncompatibleShowStatus = 409;

// The details carry what the server or the system said and file paths: shown as plain text.
void tellShowFailure(const QString& title, const QString& details) {
    // Without a notification manager the message is dropped, so callers need no check of their
    // own.
    if (NotificationManagerImpl* notifications = NotificationManagerImpl::instance())
        notifications->createPlainTextNotification(Notification::MessageType::ErrorMessage, title,
                                                   details);
}

// What the server said about a refused request, else what went wrong on the way.
QString showFailureText(QNetworkReply* reply, const QByteArray& body) {
    // A body that is not JSON, or has no "error" text, passes through these steps as an empty
    // string, and the network error is used instead. The body {"error":"disk full"} gives "disk
    // full".
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QString message = document.object().value(QStringLiteral("error")).toString();
    return message.isEmpty() ? reply->errorString() : message;
}

// Makes, initialises and hands over one show command; false, with the warning, when the command
// cannot be initialised on the object.
template <typename Command>
bool sendShowCommand(Object* object, const QString& showName, const char* warning) {
    // The scene keeps its skeleton without a server: a command made on it would go nowhere.
    Session* const session = Session::instance();
    if (!session || !session->isConnected())
        object = nullptr;
    // Owned by this function until executeCommand gets it, so the failing path below has to delete
    // it.
    auto* command = new Command();
    if (!command->initialize(object, showName)) {
        qWarning() << warning;
        delete command;
        return false;
    }
    // The true returned after this means that the command was handed over, not that the server has
    // carried it out.
    Session::instance()->executeCommand(command);
    return true;
}

} // namespace

// Ends in a slash because showEndpoint appends the last part directly, which gives
// /api/core/v1/show/current.
const QString ShowManager::_apiPath = QStringLiteral("/api/core/v1/show/");

// The six dialogs took a tenth of the window's construction; most starts never open one.
ShowManager::ShowManager(QWidget* parent) : QWidget(parent) {}

// The dialogs are made without being given a parent, so they are deleted here by hand. Those never
// made are null, and deleting null does nothing.
ShowManager::~ShowManager() {
    delete clearDialog_;
    delete revertDialog_;
    delete saveDialog_;
    delete exportDialog_;
    delete importDialog_;
    delete forceImportDialog_;
}

// Shared ownership keeps the model alive for as long as this widget holds it. While it is null,
// saveShowAs sends nothing.
void ShowManager::setServerConfigurationModel(std::shared_ptr<ServerConfigurationModel> model) {
    serverConfigurationModel_ = std::move(model);
}

void ShowManager::makeDialogs() {
    // One pointer stands for all six dialogs, since they are made together. The early return also
    // keeps the signals from being connected a second time, which would run an action twice for
    // one confirmation. A method that uses a dialog has to call makeDialogs first.
    if (clearDialog_)
        return;
    clearDialog_ = new ConfirmationDialog();
    revertDialog_ = new ConfirmationDialog();
    saveDialog_ = new TextInputDialog();
    exportDialog_ = new TextInputDialog();
    importDialog_ = new ImportShowDialog();
    forceImportDialog_ = new ConfirmationDialog();
    clearDialog_->setObjectNames(QStringLiteral("clearShowDialog"));
    revertDialog_->setObjectNames(QStringLiteral("revertShowDialog"));
    saveDialog_->setObjectNames(QStringLiteral("saveShowDialog"));
    exportDialog_->setObjectNames(QStringLiteral("exportShowDialog"));
    importDialog_->setObjectNames(QStringLiteral("importShowDialog"));
    forceImportDialog_->setObjectNames(QStringLiteral("confirmImportDialog"));

    clearDialog_->setTitle(tr("Clear show"));
    clearDialog_->setText(tr("All show content will be cleared including:\n\nMedia "
                             "collections\nPlaylists\nCues and Cue groups\nPlayback "
                             "configuration\nVideo configuration\nAudio configuration\nTimecode "
                             "configuration\n\nPlease note that media files are not cleared\n\nDo "
                             "you want to continue?"));
    clearDialog_->setConfirmButtonText(tr("CLEAR"));
    connect(clearDialog_, &ConfirmationDialog::confirmed, this, &ShowManager::clearShow);

    revertDialog_->setTitle(tr("Revert show"));
    revertDialog_->setText(tr("All unsaved changes will be lost. Do you want to continue?"));
    revertDialog_->setConfirmButtonText(tr("REVERT"));
    connect(revertDialog_, &ConfirmationDialog::confirmed, this, &ShowManager::revertShow);

    saveDialog_->setTitle(tr("Save show as"));
    // This single input is why saveShowAs accepts exactly one value; with a second input here it
    // would return at once.
    saveDialog_->addInput(tr("Name of show:"), QString(), QString());
    saveDialog_->hideErrorText();
    saveDialog_->setConfirmButtonText(tr("SAVE"));
    connect(saveDialog_, &TextInputDialog::confirmed, this, &ShowManager::saveShowAs);

    forceImportDialog_->setTitle(tr("Force import"));
    forceImportDialog_->setText(tr("The imported show is not compatible with the Vantorix Vree "
                                   "version. Do you want to continue?"));
    forceImportDialog_->setConfirmButtonText(tr("IMPORT"));
    // The dialog passes no data on: forceImport sends what importShow stored.
    connect(forceImportDialog_, &ConfirmationDialog::confirmed, this, &ShowManager::forceImport);

    connect(importDialog_, &ImportShowDialog::importShow, this, &ShowManager::importShow);
}

void ShowManager::handleClearShow() {
    makeDialogs();
    clearDialog_->show();
}

void ShowManager::handleRevertShow() {
    makeDialogs();
    revertDialog_->show();
}

void ShowManager::handleSaveAs() {
    makeDialogs();
    // The dialog is reused, so an error from an earlier attempt would otherwise still be shown.
    saveDialog_->hideErrorText();
    saveDialog_->show();
}

void ShowManager::handleImport() {
    // The URL is wanted only for its check and the notification, so that the user learns of a
    // missing connection before choosing a file. sendImportRequest builds it anew, since the
    // connection may end while the dialog is open.
    if (showEndpoint(tr("Show import failed")).isEmpty())
        return;
    makeDialogs();
    importDialog_->show();
}

void ShowManager::handleExport() {
    if (showEndpoint(tr("Show export failed")).isEmpty())
        return;
    // The time has a hyphen between hours and minutes because Windows file names cannot contain a
    // colon.
    const QString proposal =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
        QStringLiteral("/default_") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm")) +
        QStringLiteral(".show");
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Export Show"), proposal, tr("Show Files (*.show)"));
    // The path is empty when the user cancels the file dialog.
    if (path.isEmpty())
        return;
    // Only starts the download; the file is written when the reply has finished.
    exportShow(path);
    qDebug() << "Selected file to export:" << path;
}

void ShowManager::clearShow() { sendClearShowCommand(QString::fromLatin1(kWorkingShowName)); }

void ShowManager::revertShow() { sendRevertShowCommand(QString::fromLatin1(kWorkingShowName)); }

void ShowManager::saveShow() { sendSaveShowCommand(QString::fromLatin1(kWorkingShowName)); }

// A refusal with a message leaves the dialog open, so that the name can be corrected or the save
// tried again. The dialog closes only after the command has been handed over.
void ShowManager::saveShowAs(const QList<QString>& values) {
    if (values.size() != 1 || !Session::instance())
        return;
    makeDialogs();
    const QString& name = values.constFirst();
    // The auto-start list is one comma-separated text on the server: a comma would split the
    // name, and a blank name would add an entry that names no show.
    if (name.trimmed().isEmpty()) {
        saveDialog_->setErrorText(tr("Please enter a name for the show."), {0});
        return;
    }
    if (name.contains(QLatin1Char(','))) {
        saveDialog_->setErrorText(tr("A show name cannot contain \",\"."), {0});
        return;
    }
    if (!serverConfigurationModel_)
        return;
    // Checked before the list changes, so a refused save leaves the list as it was.
    if (!Session::instance()->isConnected() ||
        !getObject(QString::fromLatin1(kShowConfigurationPath))) {
        saveDialog_->setErrorText(tr("The show cannot be saved: no server is connected."), {});
        return;
    }
    serverConfigurationModel_->addShow(name);
    if (!sendSaveShowCommand(name)) {
        saveDialog_->setErrorText(tr("The show cannot be saved: no server is connected."), {});
        return;
    }
    saveDialog_->hideErrorText();
    saveDialog_->close();
}

// The three senders differ only in the command type and the warning. The object is looked up for
// each call, so no pointer into the tree is kept from one command to the next.
bool ShowManager::sendClearShowCommand(const QString& showName) {
    return sendShowCommand<ClearShowCommand>(getObject(QString::fromLatin1(kShowConfigurationPath)),
                                             showName, "Failed to init ClearShowCommand");
}

bool ShowManager::sendRevertShowCommand(const QString& showName) {
    return sendShowCommand<RevertShowCommand>(
        getObject(QString::fromLatin1(kShowConfigurationPath)), showName,
        "Failed to init RevertShowCommand");
}

bool ShowManager::sendSaveShowCommand(const QString& showName) {
    return sendShowCommand<SaveShowCommand>(getObject(QString::fromLatin1(kShowConfigurationPath)),
                                            showName, "Failed to init SaveShowCommand");
}

// Gives null when there is no session or model, when the path is unknown, or when the row carries
// no pointer.
Object* ShowManager::getObject(const QString& path) {
    Session* const session = Session::instance();
    ObjectTreeModel* const model = session ? session->objectTreeModel() : nullptr;
    if (!model)
        return nullptr;
    const QModelIndex index = model->index(path);
    if (!index.isValid())
        return nullptr;
    const QVariant data = index.data(ObjectTreeModel::ObjectRole);
    if (!data.canConvert<void*>())
        return nullptr;
    // The variant holds an untyped pointer, so the compiler cannot check this cast. It is right
    // only as long as the model stores an Object* under ObjectRole.
    return static_cast<Object*>(data.value<void*>());
}

void ShowManager::importShow(QString fileName, QList<QString> imports) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open import file:" << file.errorString();
        tellShowFailure(tr("Show import failed"),
                        tr("The file %1 cannot be read: %2").arg(fileName, file.errorString()));
        return;
    }
    // Both members outlive this call because a forced import sends them again without opening the
    // file a second time. They are set only after the file has opened, and before
    // sendImportRequest reads them.
    imports_ = imports;
    showData_ = file.readAll();
    file.close();
    sendImportRequest(false);
}

void ShowManager::forceImport() const { sendImportRequest(true); }

// An empty URL means failure, and the user has been told by then, so callers just return. A
// non-empty one also shows that a session exists, which the requests below rely on when they fetch
// the network manager.
QUrl ShowManager::showEndpoint(const QString& failureTitle) const {
    Session* const session = Session::instance();
    ConnectionProvider* const provider = session ? session->connectionProvider() : nullptr;
    if (!provider || !provider->isServerConnected() || provider->hostAddress().isEmpty()) {
        qWarning() << failureTitle << "- no server is connected";
        tellShowFailure(failureTitle, tr("No server is connected."));
        return {};
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // setHost takes IPv6 literals as they are and brackets them in the URL.
    url.setHost(provider->hostAddress());
    url.setPath(_apiPath + QStringLiteral("current"));
    return url;
}

void ShowManager::sendImportRequest(bool force) const {
    QUrl url = showEndpoint(tr("Show import failed"));
    if (url.isEmpty())
        return;
    // With the parts a and b and force set, the query reads include=a,b&force=. An empty selection
    // leaves "include" out altogether instead of sending an empty list.
    QUrlQuery query;
    if (!imports_.isEmpty())
        query.addQueryItem(QStringLiteral("include"), imports_.join(QLatin1Char(',')));
    if (force)
        // Empty, not null: a null value would leave out the "=" the server's query ends in.
        query.addQueryItem(QStringLiteral("force"), QStringLiteral(""));
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply =
        Session::instance()->getQNetworkAccessManager()->post(request, showData_);
    // The force dialog may not be made yet when the refusal comes; a manager gone by then offers
    // nothing.
    QPointer<ShowManager> manager(const_cast<ShowManager*>(this));
    // The reply is the context object, not this widget, so the handler still runs and releases the
    // reply when the widget has been destroyed in the meantime. For the same reason it captures
    // the guarded pointer and not "this".
    connect(
        reply, &QNetworkReply::finished, reply,
        [reply, force, manager] {
            // Read once and kept: readAll() consumes the data, and both the failure text and the
            // success log need it.
            const QByteArray body = reply->readAll();
            if (reply->error() != QNetworkReply::NoError) {
                qDebug() << "Error:" << reply->errorString();
                // Without an HTTP answer, as after a refused connection, the attribute is missing
                // and toInt() gives 0, so the error is reported as an ordinary failure.
                const int status =
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // Only the server's refusal of a show it can take with force is offered as
                // such; anything else would fail again.
                if (!force && status == kIncompatibleShowStatus && manager) {
                    // Reached only from an unforced request. A 409 to a forced one is reported as
                    // a failure, so the question cannot come up again and again.
                    manager->makeDialogs();
                    manager->forceImportDialog_->show();
                } else
                    tellShowFailure(force ? tr("Forced show import failed")
                                          : tr("Show import failed"),
                                    showFailureText(reply, body));
            } else {
                qDebug() << "Success:" << body;
            }
            // Deferred because the reply is still emitting finished() here; deleting it directly
            // would destroy the sender in the middle of its own signal.
            reply->deleteLater();
        },
        Qt::DirectConnection);
}

void ShowManager::exportShow(const QString& path) const {
    const QUrl url = showEndpoint(tr("Show export failed"));
    if (url.isEmpty())
        return;
    QNetworkReply* reply =
        Session::instance()->getQNetworkAccessManager()->get(QNetworkRequest(url));
    // The handler runs after exportShow has returned, so the path is captured by value. It uses
    // nothing of this widget, which may be gone by then.
    connect(
        reply, &QNetworkReply::finished, reply,
        [reply, path] {
            const QByteArray body = reply->readAll();
            if (reply->error() != QNetworkReply::NoError) {
                qWarning() << "Download failed:" << reply->errorString();
                tellShowFailure(tr("Show export failed"), showFailureText(reply, body));
            } else {
                // Opened only after a successful download, so a failed request leaves an existing
                // file of that name as it was.
                QFile file(path);
                // The tests run from left to right and stop at the first failure. Writes are
                // buffered, so a full disk may show only at flush(); without that call, success
                // could be logged for an incomplete file.
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                    file.write(body) != body.size() || !file.flush()) {
                    qWarning() << "Failed to save the file!";
                    tellShowFailure(tr("Show export failed"),
                                    tr("%1 cannot be written: %2").arg(path, file.errorString()));
                } else {
                    qDebug() << "File downloaded successfully!";
                }
            }
            // Each outcome above ends here. A branch that returned early would have to release the
            // reply itself.
            reply->deleteLater();
        },
        Qt::DirectConnection);
}

} // namespace tessarine
