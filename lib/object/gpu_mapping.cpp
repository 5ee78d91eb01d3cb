/*
 * Describes what a mapping shows and on which target surface. Target and background color are
 * reached through methods that hold lock_, while name, enabled and view are registered as plain
 * members. The setters announce nothing themselves: while the mapping is in a scene, its updates
 * are switched on, and each update has the scene look for changed properties.
 */
#include "glimvane/object/gpu_mapping.h"

#include "glimvane/core/accessor.h"
#include "glimvane/core/method.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

namespace tessarine {

GpuMapping::GpuMapping() = default;

void GpuMapping::setTarget(std::string target) {
    std::lock_guard guard(lock_);
    target_ = std::move(target);
}

std::string GpuMapping::getTarget() const {
    std::lock_guard guard(lock_);
    // Returns a copy made under the lock, so the caller's text does not change when another thread
    // sets a new target.
    return target_;
}

void GpuMapping::setBackgroundColor(Color color) {
    TLOG_INFO("Setting bg color to {:.2f} {:.2f} {:.2f} {:.2f}", color.r, color.g, color.b,
              color.a);
    std::lock_guard guard(lock_);
    backgroundColor_ = color;
}

// Parses the text first and leaves logging and locking to the Color overload; taking lock_ here as
// well would lock it twice.
void GpuMapping::setBackgroundColor(const std::string& text) {
    setBackgroundColor(Color::fromString(text));
}

Color GpuMapping::getBackgroundColor() const {
    std::lock_guard guard(lock_);
    return backgroundColor_;
}

void GpuMapping::onSceneEnter(Scene* scene) { scene->enableUpdates(this); }
void GpuMapping::onSceneUpdate(Scene* scene) { scene->checkAndNotifyChangedProperties(this); }
// Undoes the enableUpdates() of onSceneEnter(), so the two calls have to stay paired.
void GpuMapping::onSceneExit(Scene* scene) { scene->disableUpdates(this); }

void GpuMapping::registerType() {
    TypeInfo* type =
        TypeInfo::add("GpuMapping", typeid(GpuMapping), TypeInfo::get(typeid(Object)));
    if (!type)
        return;
    using ColorSetter = void (GpuMapping::*)(Color);
    using TextSetter = void (GpuMapping::*)(const std::string&);
    type->addString("name", "", new AccessorImpl<GpuMapping, std::string, &GpuMapping::name>,
                    "Name of this mapping");
    type->addString("target", "",
                    new GetSetAccessor<GpuMapping, std::string, &GpuMapping::getTarget,
                                       &GpuMapping::setTarget>,
                    "Mapping target surface");
    type->addBool("enabled", true, new AccessorImpl<GpuMapping, bool, &GpuMapping::enabled>,
                  "Enable/disable this mapping");
    type->addEnum("view", "program", enumTable<MappingView>().data(),
                  new EnumAccessor<GpuMapping, MappingView, &GpuMapping::view>, "");
    // Registered as transparent black while a new mapping holds opaque black: stored files
    // and resets rely on the registered default.
    type->addColorRGBA("backgroundColor", 0.0f, 0.0f, 0.0f, 0.0f,
                       new GetSetAccessor<GpuMapping, Color, &GpuMapping::getBackgroundColor,
                                          static_cast<ColorSetter>(&GpuMapping::setBackgroundColor)>,
                       "");
    // The cast picks the overload that takes text; the property above uses the one that takes a
    // Color.
    type->addMethod("selectBackgroundColor",
                    new MethodImpl(static_cast<TextSetter>(&GpuMapping::setBackgroundColor)));
    MethodInfo* select = type->findMethod("selectBackgroundColor");
    select->description = "Sets the background color of this mapping";
    // Index 0 is there because the chosen overload has exactly one parameter.
    select->parameters[0].name = "color";
    type->setFactory(new ObjectFactoryImpl<GpuMapping>);
}

} // namespace tessarine
