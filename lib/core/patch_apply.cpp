#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "glimvane/core/patch.h"
#include "patch_log.h"

namespace tessarine {

namespace {

// Array indices are read leniently, the way strtol reads them: leading white space, an optional
// sign, then the digits up to the first other character ("2x" is 2). Peers rely on this.
bool readIndex(const std::string& text, long long& out) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<long long>(INT32_MAX) + 1)
            return false;
    }
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    out = value;
    return true;
}

// The index of an existing element of array, if name reads as one.
bool elementIndex(const Json& array, const PathElement& name, std::size_t& index) {
    long long value = 0;
    if (!readIndex(name.text, value) || value < 0 || value >= array.size())
        return false;
    index = static_cast<std::size_t>(value);
    return true;
}

Json* child(Json& node, const PathElement& name) {
    if (node.type() == JSON_ARRAY) {
        std::size_t index = 0;
        return elementIndex(node, name, index) ? &node.asMutableArray()[index] : nullptr;
    }
    if (node.type() == JSON_OBJECT) {
        JsonObject& members = node.asMutableObject();
        auto it = members.find(name.text);
        return it != members.end() ? &it->second : nullptr;
    }
    return nullptr;
}

Json* walk(Json& document, const PathElement* begin, const PathElement* end) {
    Json* node = &document;
    for (const PathElement* element = begin; node && element != end; ++element)
        node = child(*node, *element);
    return node;
}

Json* findParent(Json& document, const Path& path) {
    if (path.begin() == path.end()) {
        PATCH_LOG(ERROR, "findParent", "Parent not possible for '{}'", path.toString());
        return nullptr;
    }
    return walk(document, path.begin(), path.end() - 1);
}

const PathElement& lastElement(const Path& path) {
    return *(path.end() - 1);
}

// What an operation displaced, so that a failing patch can be taken back. Nodes are found again
// by their paths: undoing runs in reverse order, so each record meets the document exactly as
// its own step left it, and the walk to a parent never passes through the child that changed.
struct Undo {
    enum Kind : uint8_t {
        EraseElement,  // an element was inserted at index
        InsertElement, // the element at index was removed: value
        EraseMember,   // a member was created
        InsertMember,  // a member was removed: value
        RestoreMember, // a member was overwritten: value is the old one
        SwapNode,      // the node at the whole path was replaced: value is the old one
    };
    Kind kind;
    // The value removed by a move travels on to its destination; undoing the destination's
    // step hands it back through the rollback instead of a copy being kept.
    bool valueCarried = false;
    const Path* path;
    std::size_t index = 0;
    Json value;
};

class Applier {
public:
    explicit Applier(Json& document) : document(document) {}

    bool run(const Patch& patch) {
        undo.reserve(patch.ops.size());
        for (const PatchOp& op : patch.ops) {
            if (!step(op)) {
                rollback();
                return false;
            }
        }
        return true;
    }

private:
    bool step(const PatchOp& op) {
        switch (op.op) {
        case PatchOpType::add: {
            Json* parent = findParent(document, op.path);
            if (!parent) {
                PATCH_LOG(ERROR, "apply", "no parent");
                return false;
            }
            Json value = op.value;
            return addChild(*parent, op.path, value);
        }
        case PatchOpType::replace: {
            Json* node = walk(document, op.path.begin(), op.path.end());
            if (!node)
                return false;
            Json value = op.value;
            node->swap(value);
            undo.push_back({Undo::SwapNode, false, &op.path, 0, std::move(value)});
            return true;
        }
        case PatchOpType::remove: {
            Json* parent = findParent(document, op.path);
            return parent && removeChild(*parent, op.path);
        }
        case PatchOpType::move:
            return move(op);
        case PatchOpType::copy: {
            Json* source = walk(document, op.from.begin(), op.from.end());
            Json* parent = findParent(document, op.path);
            if (!source || !parent)
                return false;
            Json value = *source;
            return addChild(*parent, op.path, value);
        }
        case PatchOpType::get:
        case PatchOpType::invoke:
            return true;
        }
        return false;
    }

    bool move(const PatchOp& op) {
        Json* sourceParent = findParent(document, op.from);
        Json* targetParent = findParent(document, op.path);
        if (!sourceParent || !targetParent)
            return false;
        Json* source = nullptr;
        std::size_t sourceIndex = 0;
        if (sourceParent->type() == JSON_ARRAY) {
            if (elementIndex(*sourceParent, lastElement(op.from), sourceIndex))
                source = &sourceParent->asMutableArray()[sourceIndex];
        } else if (sourceParent->type() == JSON_OBJECT) {
            source = child(*sourceParent, lastElement(op.from));
        } else {
            PATCH_LOG(ERROR, "getChild", "Can't index {}", toStr(sourceParent->type()));
            return false;
        }
        if (!source)
            return false;
        if (removalMovesTarget(op.path, *sourceParent, *source)) {
            PATCH_LOG(ERROR, "apply", "Can't move '{}' into '{}'", op.from.toString(),
                      op.path.toString());
            return false;
        }
        if (!removeChild(*sourceParent, op.from))
            return false;
        // Members of an object sit in one block: taking one out moves the others, and the
        // target parent may be among them or inside one of them. Its path still leads to it.
        targetParent = findParent(document, op.path);
        if (!targetParent)
            return false;
        std::size_t removed = undo.size() - 1;
        Json value = std::move(undo[removed].value);
        undo[removed].valueCarried = true;
        if (addChild(*targetParent, op.path, value))
            return true;
        // Not placed: the rollback puts it back where it came from.
        undo[removed].value = std::move(value);
        undo[removed].valueCarried = false;
        return false;
    }

    // The target parent is found before the source leaves. Inside the moved value, or inside a
    // later element of the source's array, it would be gone or shifted by then.
    bool removalMovesTarget(const Path& target, Json& sourceParent, Json& source) {
        Json* node = &document;
        for (const PathElement* element = target.begin(); element != target.end() - 1; ++element) {
            if (node == &source)
                return true;
            Json* next = child(*node, *element);
            if (node == &sourceParent && sourceParent.type() == JSON_ARRAY && next > &source)
                return true;
            node = next;
        }
        return node == &source;
    }

    // Takes value over when it succeeds; leaves it alone when it fails.
    bool addChild(Json& parent, const Path& path, Json& value) {
        const PathElement& name = lastElement(path);
        if (parent.type() == JSON_ARRAY) {
            long long index = 0;
            if (!readIndex(name.text, index) || index < 0 || index > parent.size())
                return false;
            JsonArray& elements = parent.asMutableArray();
            elements.insert(elements.begin() + index, std::move(value));
            undo.push_back({Undo::EraseElement, false, &path, static_cast<std::size_t>(index), {}});
            return true;
        }
        if (parent.type() == JSON_OBJECT) {
            auto [it, created] = parent.asMutableObject().try_emplace(name.text);
            it->second.swap(value);
            if (created)
                undo.push_back({Undo::EraseMember, false, &path, 0, {}});
            else
                undo.push_back({Undo::RestoreMember, false, &path, 0, std::move(value)});
            return true;
        }
        PATCH_LOG(ERROR, "addChild", "Can't index {}", toStr(parent.type()));
        return false;
    }

    bool removeChild(Json& parent, const Path& path) {
        const PathElement& name = lastElement(path);
        if (parent.type() == JSON_ARRAY) {
            std::size_t index = 0;
            if (!elementIndex(parent, name, index))
                return false;
            JsonArray& elements = parent.asMutableArray();
            Json value = std::move(elements[index]);
            elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(index));
            undo.push_back({Undo::InsertElement, false, &path, index, std::move(value)});
            return true;
        }
        if (parent.type() == JSON_OBJECT) {
            JsonObject& members = parent.asMutableObject();
            auto it = members.find(name.text);
            if (it == members.end()) {
                PATCH_LOG(WARNING, "removeChild", "No such index {}", name.text);
                return false;
            }
            Json value = std::move(it->second);
            members.erase(it);
            undo.push_back({Undo::InsertMember, false, &path, 0, std::move(value)});
            return true;
        }
        return false;
    }

    void rollback() {
        // The value last taken out of a destination, for the move step that put it there.
        Json carried;
        for (auto record = undo.rbegin(); record != undo.rend(); ++record) {
            const Path& path = *record->path;
            Json& value = record->valueCarried ? carried : record->value;
            if (record->kind == Undo::SwapNode) {
                walk(document, path.begin(), path.end())->swap(value);
                continue;
            }
            Json& parent = *walk(document, path.begin(), path.end() - 1);
            const std::string& name = lastElement(path).text;
            switch (record->kind) {
            case Undo::EraseElement: {
                JsonArray& elements = parent.asMutableArray();
                carried = std::move(elements[record->index]);
                elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(record->index));
                break;
            }
            case Undo::InsertElement: {
                JsonArray& elements = parent.asMutableArray();
                elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(record->index),
                                std::move(value));
                break;
            }
            case Undo::EraseMember: {
                JsonObject& members = parent.asMutableObject();
                auto it = members.find(name);
                carried = std::move(it->second);
                members.erase(it);
                break;
            }
            case Undo::InsertMember:
                parent.asMutableObject().emplace(name, std::move(value));
                break;
            case Undo::RestoreMember: {
                Json& member = parent.asMutableObject()[name];
                member.swap(value);
                carried = std::move(value);
                break;
            }
            case Undo::SwapNode:
                break;
            }
        }
        undo.clear();
    }

    Json& document;
    std::vector<Undo> undo;
};

} // namespace

bool Patch::apply(Json& document) const {
    return Applier(document).run(*this);
}

} // namespace tessarine
