#pragma once
// One patch operation: the unit in which client and server tell each other what changed,
// modelled on JSON Patch with two operations of our own, "get" and "invoke".
#include <cstdint>
#include <string>
#include <string_view>

#include "glimvane/core/json.h"
#include "glimvane/core/path.h"
#include "glimvane/util/export.h"

namespace tessarine {

// The names are the "op" texts on the wire.
enum class PatchOpType : int32_t {
    add = 0,     // insert or set the value at path
    get = 1,     // ask for the value at path
    replace = 2, // replace the existing value at path
    remove = 3,  // remove the value at path
    move = 4,    // move the value at from to path
    copy = 5,    // copy the value at from to path
    invoke = 6,  // call the method at path with named arguments
};

// "add" ... "invoke"; "<invalid>" for any other value.
GLIM_EXPORT const char* toStr(PatchOpType type);

class GLIM_EXPORT PatchOp {
public:
    PatchOpType op = PatchOpType::get;
    Path path; // the target; the root when empty
    Path from; // the source of move and copy
    Json value; // new value of add and replace, argument object of invoke, optional for get

    // Makers. A path given as text is parsed like Path(text): text not starting with '/' is the
    // root. move and copy take the destination first and the source second.
    static PatchOp add(PathView path, Json value);
    static PatchOp add(std::string_view path, Json value);
    static PatchOp get(PathView path);
    static PatchOp get(std::string_view path);
    static PatchOp replace(PathView path, Json value);
    static PatchOp replace(std::string_view path, Json value);
    static PatchOp remove(PathView path);
    static PatchOp remove(std::string_view path);
    static PatchOp move(PathView path, PathView from);
    static PatchOp move(std::string_view path, std::string_view from);
    static PatchOp copy(PathView path, PathView from);
    static PatchOp copy(std::string_view path, std::string_view from);
    static PatchOp invoke(PathView path, const JsonObject& arguments);
    static PatchOp invoke(std::string_view path, const JsonObject& arguments);

    // The wire object: "op" and "path" always, "value" for add, replace, invoke and a get with
    // a value, "from" for move and copy.
    Json toJson() const;
    // Reads a wire object; on failure (logged) this operation is left unchanged.
    bool parseJson(const Json& json);
    bool parseJson(const JsonObject& members);

    void swap(PatchOp& other) noexcept;
};

} // namespace tessarine
