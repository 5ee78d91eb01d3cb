#include "core/customproperty.h"

#include "glimvane/util/log.h"

namespace tessarine {

CustomProperty::CustomProperty(const std::string& propertyName, const Variant& initial,
                               const Variant& low, const Variant& high)
    : value(initial) {
    type = initial.type();
    name = propertyName;
    def = initial;
    min = low;
    max = high;
    accessor = CustomPropertyAccessor::get();
}

CustomPropertyAccessor* CustomPropertyAccessor::get() {
    // Held for the life of the process: every custom property shares it.
    static const Ref<CustomPropertyAccessor> instance(new CustomPropertyAccessor);
    return instance.get();
}

void CustomPropertyAccessor::get(const Object*, const PropertyInfo* prop, Variant& out) {
    out = static_cast<const CustomProperty*>(prop)->value;
}

void CustomPropertyAccessor::set(Object*, const PropertyInfo* prop, const Variant& value) {
    // The description is the object's own; the accessor interface hands it over as const.
    auto* custom = const_cast<CustomProperty*>(static_cast<const CustomProperty*>(prop));
    if (value.type() != custom->value.type())
        TLOG_WARNING("Assigning {} to {} custom property", toStr(value.type()),
                     toStr(custom->value.type()));
    custom->value = value;
}

} // namespace tessarine
