// Module list files: one module name a line.
#include "glimvane/core/module_manager.h"

#include "glimvane/util/log.h"

#include <fstream>
#include <stdexcept>

namespace tessarine {

void ModuleManager::collectModulesFromFile(const std::string& path,
                                           std::vector<std::string>& names) {
    names.clear();
    std::ifstream in(path);
    if (!in.is_open())
        throw std::runtime_error("error reading module list: " + path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t\n");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // Kept exactly: leading and trailing blanks are part of the name.
        names.push_back(line);
    }
    // A file that opens but cannot be read (a directory) is as unreadable as a missing one.
    if (in.bad())
        throw std::runtime_error("error reading module list: " + path);
}

void ModuleManager::loadModuleList(const std::string& path) {
    std::vector<std::string> names;
    collectModulesFromFile(path, names);
    for (const std::string& name : names) {
        try {
            load(name);
        } catch (const std::exception& error) {
            TLOG_ERROR("Error loading module: {}", error.what());
        }
    }
}

} // namespace tessarine
