#pragma once
// Which item of a scene container an object is: its key when the object sits directly in the
// container ("/device/system/jobs/7" for "/device/system/jobs"), nothing for the container
// itself and for anything deeper below an item or elsewhere.
#include <QtCore/QString>

#include <optional>

namespace tessarine {

class Object;
class Scene;

// Warns "Could not resolve path" when the scene cannot place the object.
std::optional<QString> sceneItemKey(Scene* scene, const Object* object, const char* containerPath);

} // namespace tessarine
