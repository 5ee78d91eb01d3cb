/*
 * Makes the media modules available to the process. The base types are registered first, then the
 * folder joins the search paths, and the module is loaded last because tryLoad gets a name without
 * a folder.
 */
#include "media_modules.h"

#include "glimvane/core/decoder.h"
#include "glimvane/core/demuxer.h"
#include "glimvane/core/engine_registration.h"
#include "glimvane/core/module_manager.h"
#include "glimvane/core/renderer.h"
#include "glimvane/core/typeinfo.h"

#include <algorithm>

namespace tessarine {

bool loadMediaModules(const std::string& moduleFolder) {
    if (!TypeInfo::get(typeid(Demuxer)) && !TypeInfo::get(typeid(Decoder)))
        registerEngine();
    if (!TypeInfo::get(typeid(Renderer)))
        registerVideo();
    ModuleManager* modules = ModuleManager::get();
    std::vector<std::string> paths = modules->getSearchPaths();
    // A repeated call must not list the folder twice.
    if (std::find(paths.begin(), paths.end(), moduleFolder) == paths.end()) {
        paths.push_back(moduleFolder);
        modules->setSearchPaths(paths);
    }
    return modules->tryLoad("stand_in_media") != nullptr;
}

} // namespace tessarine
