#pragma once
// Operations that reflected classes expose besides properties, invoked by name with named
// arguments (remote clients) or positionally (SDK code).
#include "glimvane/core/object.h"
#include "glimvane/core/valueconversion.h"
#include "glimvane/util/export.h"

#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessarine {

class MethodInfo;

struct GLIM_EXPORT MethodParameter {
    VariantType type = VariantType::Undefined;
    // Empty until the registering code names it.
    std::string name;
    // Undefined: the argument is required.
    Variant defaultValue;
};

// The callable behind a MethodInfo.
class GLIM_EXPORT Method : public RefCounted {
public:
    virtual unsigned argumentCount() = 0;
    // One unnamed, required entry per argument, of the argument's kind.
    virtual void describeParameters(std::vector<MethodParameter>& out) = 0;
    // False only when count is not the number of arguments.
    virtual bool call(Object* obj, const MethodInfo* info, unsigned count,
                      const Variant* args) = 0;
};

// A member function of T taking Args; arguments are converted as property writes convert
// values, and the function's own result is dropped.
template <typename T, typename... Args>
class MethodImpl : public Method {
public:
    template <typename R>
    explicit MethodImpl(R (T::*function)(Args...))
        : function_([function](T* obj, std::decay_t<Args>&... args) {
              (obj->*function)(args...);
          }) {}
    template <typename R>
    explicit MethodImpl(R (T::*function)(Args...) const)
        : function_([function](T* obj, std::decay_t<Args>&... args) {
              (obj->*function)(args...);
          }) {}

    unsigned argumentCount() override { return sizeof...(Args); }

    void describeParameters(std::vector<MethodParameter>& out) override {
        out = {MethodParameter{detail::ValueConversion<std::decay_t<Args>>::kind, {}, {}}...};
    }

    bool call(Object* obj, const MethodInfo*, unsigned count, const Variant* args) override {
        if (count != sizeof...(Args))
            return false;
        callWith(static_cast<T*>(obj), args, std::index_sequence_for<Args...>{});
        return true;
    }

private:
    template <size_t... I>
    void callWith(T* obj, const Variant* args, std::index_sequence<I...>) {
        std::tuple<std::decay_t<Args>...> values{
            detail::ValueConversion<std::decay_t<Args>>::fromVariant(args[I])...};
        (void)args;
        function_(obj, std::get<I>(values)...);
    }

    std::function<void(T*, std::decay_t<Args>&...)> function_;
};

template <typename T, typename R, typename... Args>
MethodImpl(R (T::*)(Args...)) -> MethodImpl<T, Args...>;
template <typename T, typename R, typename... Args>
MethodImpl(R (T::*)(Args...) const) -> MethodImpl<T, Args...>;

// Derives from Object only to be reference counted.
class GLIM_EXPORT MethodInfo : public Object {
public:
    MethodInfo() = default;

    // Unique within its type.
    std::string name;
    std::string description;
    Ref<Method> method;
    // One entry per argument, in order; registering code only names them and sets defaults.
    std::vector<MethodParameter> parameters;

    // Named call: arguments matched by name, gaps filled from defaults; refusals are logged
    // at ERROR and call nothing.
    bool invoke(Object* obj, const VariantMap& args) const;
    // Positional call; a wrong count is refused with a WARNING.
    bool invoke(Object* obj, unsigned count, const Variant* args) const;
    bool invoke(Object* obj, const std::vector<Variant>& args) const;

    // The first parameter of that name; null for the empty name.
    MethodParameter* findParameter(const std::string& name);
};

} // namespace tessarine
