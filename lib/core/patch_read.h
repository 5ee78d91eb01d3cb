#pragma once
// Reading one operation object, shared by the patch readers.
#include <optional>
#include <string_view>

#include "glimvane/core/json.h"
#include "glimvane/core/patch_op.h"

namespace tessarine {

// A member of an operation object that must hold a text ("from", "op", "path").
struct PatchOpText {
    enum Kind { absent, string, other };
    Kind kind = absent;
    std::string_view text; // the string's text
};

// The members of an operation object that decide the operation; any others are ignored.
struct PatchOpMembers {
    PatchOpText from;
    PatchOpText op;
    PatchOpText path;
    std::optional<Json> value; // moved into the operation when it keeps one
};

// What PatchOp::parseJson does. Quiet: nothing is logged, and an operation that would log
// anything (also the tolerated invoke arguments that are not an object) gives false.
bool readPatchOp(const JsonObject& members, PatchOp& out, bool quiet);
// The same rules over members a reader gathered itself; on false members.value is untouched.
bool readPatchOp(PatchOpMembers& members, PatchOp& out, bool quiet);

} // namespace tessarine
