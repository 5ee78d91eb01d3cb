/*
 * Calls a reflected method with arguments given by name or by position. Named arguments are sorted
 * into positional slots, gaps are filled from the parameter defaults, and the positional overload
 * then checks the count and passes the call to the method object. The overloads without a result
 * parameter discard the result.
 */
#include "glimvane/core/method.h"

#include "glimvane/util/log.h"

namespace tessarine {

bool MethodInfo::invoke(Object* obj, const VariantMap& args) const {
    Variant ignored;
    return invoke(obj, args, ignored);
}

bool MethodInfo::invoke(Object* obj, const VariantMap& args, Variant& result) const {
    result = Variant();
    if (!method)
        return false;
    std::vector<Variant> slots(method->argumentCount());
    for (const auto& [key, value] : args) {
        if (key.empty()) {
            TLOG_ERROR("Empty parameter name");
            return false;
        }
        // Undefined marks an empty slot further down, so an explicit undefined value is refused
        // here instead of being silently replaced by the default.
        if (value.type() == VariantType::Undefined) {
            TLOG_ERROR("No value given for argument {}", key);
            return false;
        }
        size_t index = 0;
        while (index < parameters.size() && parameters[index].name != key)
            ++index;
        if (index == parameters.size()) {
            TLOG_ERROR("Parameter '{}' does not exist", key);
            return false;
        }
        // The slot count comes from the method and the names from parameters; this check keeps a
        // longer parameter list from writing past the slots.
        if (index < slots.size())
            slots[index] = value;
    }
    // With three slots and only the second one named, the first and third must both have defaults
    // or the call fails.
    for (size_t index = 0; index < slots.size(); ++index) {
        if (slots[index].type() != VariantType::Undefined)
            continue;
        const MethodParameter* parameter = index < parameters.size() ? &parameters[index] : nullptr;
        if (!parameter || parameter->defaultValue.type() == VariantType::Undefined) {
            TLOG_ERROR("No required argument given for '{}'", parameter ? parameter->name : "");
            return false;
        }
        slots[index] = parameter->defaultValue;
    }
    return invoke(obj, static_cast<unsigned>(slots.size()), slots.data(), result);
}

bool MethodInfo::invoke(Object* obj, unsigned count, const Variant* args) const {
    Variant ignored;
    return invoke(obj, count, args, ignored);
}

bool MethodInfo::invoke(Object* obj, unsigned count, const Variant* args, Variant& result) const {
    result = Variant();
    if (!method)
        return false;
    // Defaults are not applied to positional calls: one value for a two-argument method fails even
    // if the second parameter has a default.
    if (count != method->argumentCount()) {
        TLOG_WARNING("Incorrect number of arguments");
        return false;
    }
    return method->callForResult(obj, this, count, args, result);
}

bool MethodInfo::invoke(Object* obj, const std::vector<Variant>& args) const {
    return invoke(obj, static_cast<unsigned>(args.size()), args.data());
}

MethodParameter* MethodInfo::findParameter(const std::string& parameterName) {
    if (parameterName.empty())
        return nullptr;
    for (MethodParameter& parameter : parameters) {
        if (parameter.name == parameterName)
            return &parameter;
    }
    return nullptr;
}

} // namespace tessarine
