#pragma once
// The show-level operations of the main menu on the connected server: clearing, reverting and
// saving its show (commands on its show configuration, sent through the session's undo stack),
// and importing a show file into it and exporting its show to a file over HTTP. The show file
// is opaque here: read and written as bytes. Never shown itself; it owns its dialogs, made when
// first wanted (or by makeDialogs()), and parents the file choosers.
#include "common/vey_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <memory>

namespace tessarine {

class ConfirmationDialog;
class ImportShowDialog;
class Object;
class ServerConfigurationModel;
class TextInputDialog;

class VEY_EXPORT ShowManager : public QWidget {
    Q_OBJECT
public:
    static const QString _apiPath;

    explicit ShowManager(QWidget* parent = nullptr);
    ~ShowManager() override;

    // The model whose auto-start list takes a show saved under a new name.
    void setServerConfigurationModel(std::shared_ptr<ServerConfigurationModel> model);
    // Makes the dialogs now, where they were not made yet; each is otherwise made when it is
    // first wanted (the force dialog as the server's refusal comes).
    void makeDialogs();

    void clearShow();
    void revertShow();
    void saveShow();
    // Saves the working show under the one name given and adds it to the auto-start list; a
    // name that is blank or holds a comma is refused in the dialog, which closes on success.
    void saveShowAs(const QList<QString>& values);
    void exportShow(const QString& path) const;
    void sendImportRequest(bool force) const;
    // Each false, with a warning, when the command cannot be made (no server connected).
    bool sendClearShowCommand(const QString& showName);
    bool sendRevertShowCommand(const QString& showName);
    bool sendSaveShowCommand(const QString& showName);
    Object* getObject(const QString& path);

public Q_SLOTS:
    void handleSaveAs();
    void handleRevertShow();
    void handleClearShow();
    void handleImport();
    void handleExport();

private Q_SLOTS:
    void importShow(QString fileName, QList<QString> imports);
    void forceImport() const;

private:
    // The show endpoint of the connected server; empty, after telling the operator, while no
    // server is connected, so that nothing goes to a host tried last and never reached.
    QUrl showEndpoint(const QString& failureTitle) const;

    QByteArray showData_;
    QList<QString> imports_;
    ConfirmationDialog* clearDialog_ = nullptr;
    ConfirmationDialog* revertDialog_ = nullptr;
    TextInputDialog* saveDialog_ = nullptr;
    TextInputDialog* exportDialog_ = nullptr;
    ImportShowDialog* importDialog_ = nullptr;
    ConfirmationDialog* forceImportDialog_ = nullptr;
    std::shared_ptr<ServerConfigurationModel> serverConfigurationModel_;
};

} // namespace tessarine
