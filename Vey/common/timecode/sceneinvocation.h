#pragma once
// Calls a method of a scene object of the replica on the server, as one undoable command run
// through the session.
#include "glimvane/core/variant.h"

#include <QtCore/QString>

namespace tessarine {

// The object is looked up by path in the session's object tree. False, after the warning
// failureWarning, when there is no such object or it has no such method: nothing is sent.
bool invokeSceneMethod(const QString& path, const QString& method, const VariantMap& arguments,
                       const QString& undoText, const QString& failureWarning);

} // namespace tessarine
