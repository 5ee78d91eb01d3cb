/*
 * Gives the reflection tests two Object classes whose fields, getters and methods can be reached
 * by name through TypeInfo. Each registerType() adds its type beneath Object, binds an accessor to
 * each property and sets a factory, or returns at once if TypeInfo::add() gives null. SampleTypes
 * runs the registrations with Object first, because the other two look it up as their parent. The
 * registry is shared state, so a SampleTypes has to live as long as a test uses the types, and two
 * should not overlap.
 */
#pragma once
// A reflected class registered the way the SDK's own classes register themselves, with one
// property of each kind the scene uses, a method with defaulted arguments and a child array.
#include "glimvane/core/accessor.h"
#include "glimvane/core/enum.h"
#include "glimvane/core/method.h"
#include "glimvane/core/object.h"
#include "glimvane/core/typeinfo.h"

#include <string>
#include <vector>

namespace tessarine::test {

enum class Shape : int32_t { circle = 0, square = 1, triangle = 2 };

} // namespace tessarine::test

namespace tessarine {
template <>
struct EnumNames<test::Shape> {
    // These are the names by which the "shape" property is registered below; a new enumerator
    // needs a row here to have one.
    static constexpr EnumName<test::Shape> table[] = {
        {test::Shape::circle, "circle"},
        {test::Shape::square, "square"},
        {test::Shape::triangle, "triangle"},
    };
};
} // namespace tessarine

namespace tessarine::test {

class SampleItem : public Object {
public:
    long long weight = 0;

    static void registerType() {
        TypeInfo* type = TypeInfo::add("SampleItem", typeid(SampleItem), TypeInfo::get(typeid(Object)));
        if (!type)
            return;
        type->addInt("weight", 0, new AccessorImpl<SampleItem, long long, &SampleItem::weight>,
                     "Weight of the item");
        type->setFactory(new ObjectFactoryImpl<SampleItem>);
    }
};

class Sample : public Object {
public:
    // The initial values repeat the defaults given in registerType(), such as 5, "none" and
    // circle, so a new Sample starts at its declared defaults. Change both together.
    int count = 5;
    bool enabled = false;
    std::string label = "none";
    Shape shape = Shape::circle;
    Color tint{1.0f, 0.5f, 0.25f, 1.0f};
    Timecode position;
    VariantMap settings;
    std::vector<std::string> tags;

    double gain() const { return gain_; }
    // Stores what it is given: the range 0.0 to 2.0 belongs to the registered property, so
    // setGain(3.0) called directly keeps 3.0.
    void setGain(double gain) { gain_ = gain; }
    static std::string version() { return "2.1"; }

    // Records what it was called with.
    void configure(const std::string& name, int times, double level) {
        // Each call becomes one text joined with slashes, so a test can compare the converted
        // arguments and the order of calls at once.
        calls.push_back(name + "/" + std::to_string(times) + "/" + Variant(level).asString(2));
    }
    std::vector<std::string> calls;

    static void registerType() {
        TypeInfo* type = TypeInfo::add("Sample", typeid(Sample), TypeInfo::get(typeid(Object)));
        if (!type)
            return;
        // The default comes first, then the range: 5 within 0 to 100. "weight" above is registered
        // without a range.
        type->addInt("count", 5, 0, 100, new AccessorImpl<Sample, int, &Sample::count>,
                     "How many");
        type->addBool("enabled", false, new AccessorImpl<Sample, bool, &Sample::enabled>,
                      "Switched on");
        type->addDouble("gain", 1.0, 0.0, 2.0,
                        new GetSetAccessor<Sample, double, &Sample::gain, &Sample::setGain>,
                        "Linear gain");
        type->addString("label", "none", new AccessorImpl<Sample, std::string, &Sample::label>,
                        "Shown name");
        type->addEnum("shape", "circle", enumTable<Shape>().data(),
                      new EnumAccessor<Sample, Shape, &Sample::shape>, "Outline");
        type->addColorRGBA("tint", 1.0f, 0.5f, 0.25f, 1.0f,
                           new AccessorImpl<Sample, Color, &Sample::tint>, "Tint colour");
        type->addTimecode("position", new AccessorImpl<Sample, Timecode, &Sample::position>,
                          "Play position");
        type->addVariantMap("settings", VariantMap{},
                            new AccessorImpl<Sample, VariantMap, &Sample::settings>,
                            "Free settings");
        type->addStringArray("tags", {}, new AccessorImpl<Sample, std::vector<std::string>, &Sample::tags>,
                             "Tags");
        type->addString("version", "", new StaticGetAccessor<Sample, std::string, &Sample::version>,
                        "Class version");
        type->addMethod("configure", new MethodImpl(&Sample::configure));
        // The member function's type carries no parameter names or defaults, so they are filled in
        // afterwards, in the order of the C++ parameters. The second is published as "count"
        // although the function calls it times. "name" gets no default; the other two fall back to
        // 1 and 0.5.
        MethodInfo* configure = type->findMethod("configure");
        configure->description = "Set name, count and level at once";
        configure->parameters[0].name = "name";
        configure->parameters[1].name = "count";
        configure->parameters[1].defaultValue = 1;
        configure->parameters[2].name = "level";
        configure->parameters[2].defaultValue = 0.5;
        // The array is declared in the type alone; Sample has no field that holds the items.
        type->arrays.push_back({"items", typeid(SampleItem)});
        type->setFactory(new ObjectFactoryImpl<Sample>);
    }

private:
    double gain_ = 1.0;
};

// Registers Object, SampleItem and Sample; empties the registry again when it goes.
struct SampleTypes {
    SampleTypes() {
        Object::registerType();
        SampleItem::registerType();
        Sample::registerType();
    }
    ~SampleTypes() { TypeInfo::removeAll(); }
};

} // namespace tessarine::test
