// Uses a little of each kind of API: values, free functions, classes with virtual functions.
#include <glimvane/core/json.h>
#include <glimvane/core/patch.h>
#include <glimvane/core/variant.h>
#include <glimvane/util/log.h>
#include <glimvane/util/uuid.h>

#include <cstdio>

// Parses two documents, patches the first into the second and reads a variant back. The exit code
// tells which step failed: 1 parsing, 2 patching, 3 the variant.
int main() {
    tessarine::Json before, after;
    if (!tessarine::Json::parseString(R"({"a":1})", before) ||
        !tessarine::Json::parseString(R"({"a":2,"b":[true]})", after))
        return 1;
    tessarine::Patch patch;
    tessarine::Patch::diff(before, after, patch);
    // apply() changes before in place: a goes from 1 to 2 and b is added.
    if (!patch.apply(before) || !(before == after))
        return 2;
    const tessarine::Variant value(std::string("text"));
    if (value.asString() != "text")
        return 3;
    TLOG_INFO("consumer ran with {}", tessarine::Uuid::random().toHex());
    std::puts(patch.toString().c_str());
    return 0;
}
