#pragma once
// The SDK's installation paths, read from the environment once per process.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

class TypeInfo;

class GLIM_EXPORT Config : public Object {
public:
    // "/opt/moravelle", overridden by "GLIMVANE_PATH" and then by "TOLVSERVERHOME" when they
    // are set and not empty.
    Config();
    ~Config() override;

    // The process-wide instance, made on the first call from any thread.
    static Config* get();
    static TypeInfo* registerType();

    std::string rootPath;
    std::string fragmentPath;
    // Neither set nor read by the library.
    std::string thirdPath;
};

} // namespace tessarine
