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
    // The same call, with what the operation gives back in result (Undefined when it gives
    // nothing). Implementations that have no result to give need not override it.
    virtual bool callForResult(Object* obj, const MethodInfo* info, unsigned count,
                               const Variant* args, Variant& result) {
        result = Variant();
        return call(obj, info, count, args);
    }
};

namespace detail {
// A member function's result as a Variant: numbers, texts and the other kinds a Variant holds;
// Undefined for void and for results a Variant cannot carry.
template <typename R>
Variant methodResult(R&& value) {
    using V = std::decay_t<R>;
    if constexpr (std::is_arithmetic_v<V>)
        return ValueConversion<V>::toVariant(value);
    else if constexpr (!std::is_pointer_v<V> && std::is_constructible_v<Variant, const V&>)
        return Variant(value);
    else
        return Variant();
}
} // namespace detail

// A member function of T taking Args; arguments are converted as property writes convert
// values. The function's own result reaches callers of callForResult.
template <typename T, typename... Args>
class MethodImpl : public Method {
public:
    template <typename R>
    explicit MethodImpl(R (T::*function)(Args...)) : function_(bind<R>(function)) {}
    template <typename R>
    explicit MethodImpl(R (T::*function)(Args...) const) : function_(bind<R>(function)) {}

    unsigned argumentCount() override { return sizeof...(Args); }

    void describeParameters(std::vector<MethodParameter>& out) override {
        out = {MethodParameter{detail::ValueConversion<std::decay_t<Args>>::kind, {}, {}}...};
    }

    bool call(Object* obj, const MethodInfo* info, unsigned count, const Variant* args) override {
        Variant ignored;
        return callForResult(obj, info, count, args, ignored);
    }

    bool callForResult(Object* obj, const MethodInfo*, unsigned count, const Variant* args,
                       Variant& result) override {
        if (count != sizeof...(Args))
            return false;
        result = callWith(static_cast<T*>(obj), args, std::index_sequence_for<Args...>{});
        return true;
    }

private:
    using Bound = std::function<Variant(T*, std::decay_t<Args>&...)>;

    template <typename R, typename F>
    static Bound bind(F function) {
        return [function](T* obj, std::decay_t<Args>&... args) -> Variant {
            if constexpr (std::is_void_v<R>) {
                (obj->*function)(args...);
                return Variant();
            } else {
                return detail::methodResult((obj->*function)(args...));
            }
        };
    }

    template <size_t... I>
    Variant callWith(T* obj, const Variant* args, std::index_sequence<I...>) {
        std::tuple<std::decay_t<Args>...> values{
            detail::ValueConversion<std::decay_t<Args>>::fromVariant(args[I])...};
        (void)args;
        return function_(obj, std::get<I>(values)...);
    }

    Bound function_;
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
    // The same calls, passing back what the operation gave (Undefined when it gave nothing or
    // was not called). The bool still says only whether the call was made.
    bool invoke(Object* obj, const VariantMap& args, Variant& result) const;
    bool invoke(Object* obj, unsigned count, const Variant* args, Variant& result) const;

    // The first parameter of that name; null for the empty name.
    MethodParameter* findParameter(const std::string& name);
};

} // namespace tessarine
