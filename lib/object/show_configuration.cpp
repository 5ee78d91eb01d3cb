/*
 * Passes requests to clear, revert or save a show on to the running application, and publishes the
 * show settings as typed properties. The three requests share one helper, which checks the name
 * and then calls the matching application hook. The timecode format has its own setter, which also
 * tells the scene about the change. For that, the enter and exit callbacks keep track of the scene
 * the object is in.
 */
#include "glimvane/object/show_configuration.h"

#include "core/describe_method.h"
#include "glimvane/core/accessor.h"
#include "glimvane/core/application.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

namespace tessarine {

namespace {

// The hook of the running application, given an acceptable name; false when it was not called.
bool forward(const std::string& showName, void (Application::*hook)(const std::string&)) {
    // The name is checked before the application is looked up, so a bad name is logged even when
    // no application runs. A missing application gives false without a message.
    if (!ShowConfiguration::isAcceptableShowName(showName)) {
        TLOG_WARNING("Refusing show name '{}'", showName);
        return false;
    }
    Application* application = Application::instance();
    if (!application)
        return false;
    (application->*hook)(showName);
    // The hooks return nothing, so true means only that the hook was called, not that the show was
    // changed.
    return true;
}

} // namespace

bool ShowConfiguration::isAcceptableShowName(const std::string& showName) {
    // Only these two exact names are refused here, as they stand for folders in a file path. Names
    // such as "..." or "a.b" pass, and so does an empty one.
    if (showName == "." || showName == "..")
        return false;
    // The length is given because the third character is a NUL; without it the view would end
    // after the two slashes.
    return showName.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

bool ShowConfiguration::clearShow(const std::string& showName) {
    return forward(showName, &Application::clearShow);
}

bool ShowConfiguration::revertShow(const std::string& showName) {
    return forward(showName, &Application::revertShow);
}

bool ShowConfiguration::saveShow(const std::string& showName) {
    return forward(showName, &Application::saveShow);
}

void ShowConfiguration::setTimecodeFormat(TimecodeFormat format) {
    // Stored before the scene compares properties, so that it sees the new value. Outside a scene
    // the value is kept and nobody is notified.
    timecodeFormat_ = format;
    if (scene_)
        scene_->checkAndNotifyChangedProperties(this);
}

void ShowConfiguration::onSceneEnter(Scene* scene) { scene_ = scene; }
// Without this reset the setter would go on using a scene the object has left.
void ShowConfiguration::onSceneExit(Scene*) { scene_ = nullptr; }

void ShowConfiguration::registerType() {
    using S = ShowConfiguration;
    TypeInfo* type = TypeInfo::add("ShowConfiguration", typeid(S), TypeInfo::get(typeid(Object)));
    if (!type)
        return;
    type->addBool("autoSave", true, new AccessorImpl<S, bool, &S::autoSave>, "Autosave show");
    type->addString("autoStartShow", "", new AccessorImpl<S, std::string, &S::autoStartShow>,
                    "Show which is autostarted");
    type->addString("autoStartPlayState", "play",
                    new AccessorImpl<S, std::string, &S::autoStartPlayState>,
                    "Playstate when show is autostarted");
    type->addString("autoStartShowList", "",
                    new AccessorImpl<S, std::string, &S::autoStartShowList>,
                    "List of autostartable shows");
    type->addMethod("clearShow", new MethodImpl(&S::clearShow));
    describeMethod(type, "clearShow", "Clear show to default values with given name", {"showName"});
    type->addMethod("revertShow", new MethodImpl(&S::revertShow));
    describeMethod(type, "revertShow", "Revert show to saved version with given name",
                   {"showName"});
    type->addMethod("saveShow", new MethodImpl(&S::saveShow));
    describeMethod(type, "saveShow", "Save show with given name", {"showName"});
    // Goes through the getter and setter, unlike the other properties, which bind directly to
    // their fields. A write by property name thus runs setTimecodeFormat and its notification.
    type->addEnum("timecodeFormat", toStr(TimecodeFormat::Fps29_97DF),
                  enumTable<TimecodeFormat>().data(),
                  new EnumGetSetAccessor<S, TimecodeFormat, &S::getTimecodeFormat,
                                         &S::setTimecodeFormat>,
                  "Timecode format of the show");
    type->addBool("timecodeEnabled", false, new AccessorImpl<S, bool, &S::timecodeEnabled>,
                  "Timecode enabled");
    type->addString("timecodeSource", "internal0",
                    new AccessorImpl<S, std::string, &S::timecodeSource>, "Timecode source");
    type->addBool("triggeringEnabled", true, new AccessorImpl<S, bool, &S::triggeringEnabled>,
                  "Cue triggering enabled");
}

} // namespace tessarine
