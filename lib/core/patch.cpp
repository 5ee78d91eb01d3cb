#include "glimvane/core/patch.h"

#include <fstream>
#include <utility>

#include "patch_log.h"

namespace tessarine {

void Patch::merge(Patch other) {
    ops.reserve(ops.size() + other.ops.size());
    for (PatchOp& op : other.ops)
        ops.push_back(std::move(op));
}

Json Patch::toJson() const {
    JsonArray elements;
    elements.reserve(ops.size());
    for (const PatchOp& op : ops)
        elements.push_back(op.toJson());
    return Json(std::move(elements));
}

bool Patch::parseJson(const Json& json) {
    if (json.type() == JSON_ARRAY)
        return parseJson(json.asArray());
    if (json.type() == JSON_OBJECT) {
        PatchOp op;
        if (!op.parseJson(json.asObject()))
            return false;
        ops.clear();
        ops.push_back(std::move(op));
        return true;
    }
    PATCH_LOG(ERROR, "parseJson", "Expecting a json array (got {})", toStr(json.type()));
    return false;
}

bool Patch::parseJson(const JsonArray& elements) {
    std::vector<PatchOp> parsed(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!parsed[i].parseJson(elements[i]))
            return false;
    }
    ops.swap(parsed);
    return true;
}

std::string Patch::toString(bool pretty) const {
    if (!pretty) {
        // The text of toJson(), printed one operation at a time: a whole scene's patch never
        // exists as one document beside its text.
        std::string text = "[";
        for (std::size_t i = 0; i < ops.size(); ++i) {
            if (i)
                text += ',';
            text += ops[i].toJson().toString(false);
        }
        text += ']';
        return text;
    }
    std::string text = "[\n";
    for (std::size_t i = 0; i < ops.size(); ++i) {
        text += ops[i].toJson().toString(false);
        if (i + 1 < ops.size())
            text += ',';
        text += '\n';
    }
    text += "]\n";
    return text;
}

bool Patch::writeFile(const std::string& path, bool pretty) const {
    if (!pretty)
        return toJson().writeFile(path, false);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file << toString(true);
    file.close();
    return !file.fail();
}

} // namespace tessarine
