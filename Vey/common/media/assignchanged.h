#pragma once
// The setter rule of the GUI media objects: store the value and emit the property's change
// signal only when the value differs.
namespace tessarine {

template <typename Object, typename T>
bool assignChanged(T& field, const T& value, Object* object, void (Object::*signal)()) {
    if (field == value)
        return false;
    field = value;
    Q_EMIT(object->*signal)();
    return true;
}

} // namespace tessarine
