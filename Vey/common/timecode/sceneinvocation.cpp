/*
 * Resolves a path to an object, prepares a command for one of its methods and hands it to the
 * session to run.
 */
#include "common/timecode/sceneinvocation.h"

#include "common/commands/invokemethodcommand.h"
#include "common/models/objecttreemodel.h"
#include "common/session/session.h"

#include <QtCore/QDebug>

namespace tessarine {

bool invokeSceneMethod(const QString& path, const QString& method, const VariantMap& arguments,
                       const QString& undoText, const QString& failureWarning) {
    Session* session = Session::instance();
    ObjectTreeModel* tree = session ? session->objectTreeModel() : nullptr;
    const QModelIndex found = tree ? tree->index(path) : QModelIndex();
    auto* object =
        found.isValid()
            ? static_cast<Object*>(found.data(ObjectTreeModel::ObjectRole).value<void*>())
            : nullptr;
    auto* command = new InvokeMethodCommand;
    command->setText(undoText);
    // A missing session, tree or path all end in a null object, which init() is left to refuse.
    // Only a refused command is deleted here; an accepted one goes to the session and is not
    // touched again.
    if (!command->init(object, method, arguments)) {
        qWarning().noquote() << failureWarning;
        delete command;
        return false;
    }
    session->executeCommand(command);
    return true;
}

} // namespace tessarine
