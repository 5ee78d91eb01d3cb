// Accessors bound through getters and setters, read-only ones, and enumeration accessors.
#include "reflect_sample.h"

#include <gtest/gtest.h>

namespace tessarine::test {
namespace {

// Not registered with TypeInfo: the tests build each PropertyInfo by hand and pass it to the
// object directly.
struct Gadget : Object {
    Shape shape_ = Shape::circle;
    Shape shape() const { return shape_; }
    void setShape(Shape s) { shape_ = s; }
    const std::string& name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    std::string name_ = "g";
};

// The rows leave out triangle, so a Shape of 2 can be stored without having a name in this
// property.
Ref<PropertyInfo> describe(Accessor* accessor) {
    Ref<PropertyInfo> p(new PropertyInfo);
    p->accessor = accessor;
    p->enums = {{"circle", 0}, {"square", 1}};
    return p;
}

TEST(Accessors, ReadOnlyOnesIgnoreWrites) {
    Ref<Gadget> gadget(new Gadget);
    struct Case {
        Ref<PropertyInfo> prop;
        Variant readBefore;
    };
    // The last case reads a static function of Sample through a Gadget, which works because a
    // static getter needs no instance of its class.
    const Case cases[] = {
        {describe(new GetAccessor<Gadget, std::string, &Gadget::name>), Variant("g")},
        {describe(new EnumGetAccessor<Gadget, Shape, &Gadget::shape>), Variant("circle")},
        {describe(new StaticGetAccessor<Sample, std::string, &Sample::version>), Variant("2.1")},
    };
    for (const Case& c : cases) {
        // The write reports success although nothing is stored, so a true result does not prove
        // that the value changed. "square" is a valid name for the enumeration, so only the
        // missing setter can keep it out.
        EXPECT_TRUE(gadget->setProperty(c.prop.get(), Variant(1)));
        EXPECT_TRUE(gadget->setProperty(c.prop.get(), Variant("square")));
        Variant value;
        EXPECT_TRUE(gadget->getProperty(c.prop.get(), value));
        EXPECT_TRUE(value.equals(c.readBefore)) << value.asString();
    }
    // The fields are compared directly too, so the result does not rest on the getters alone.
    EXPECT_EQ(gadget->shape_, Shape::circle);
    EXPECT_EQ(gadget->name_, "g");
}

TEST(Accessors, GetterAndSetterPairs) {
    Ref<Gadget> gadget(new Gadget);
    Ref<PropertyInfo> name = describe(new GetSetAccessor<Gadget, std::string, &Gadget::name,
                                                         &Gadget::setName>);
    Ref<PropertyInfo> shape = describe(
        new EnumGetSetAccessor<Gadget, Shape, &Gadget::shape, &Gadget::setShape>);
    // The number reaches the string setter as text, "12".
    gadget->setProperty(name.get(), Variant(12));
    EXPECT_EQ(gadget->name_, "12");

    struct Step {
        Variant written;
        int stored;
        Variant read;
    };
    // The steps share one gadget and depend on their order: an ignored write shows the value of
    // the step before, 1 after "triangle" and 2 after true. 0x100000002 is 2^32 + 2, which leaves
    // 2 in the low 32 bits.
    const Step steps[] = {
        {Variant("square"), 1, Variant("square")},
        {Variant("triangle"), 1, Variant("square")}, // not in this property's rows
        {Variant(0x100000002LL), 2, Variant(2)},     // low 32 bits, no row: read as a number
        {Variant(true), 2, Variant(2)},              // neither name nor number
        {Variant(0), 0, Variant("circle")},
    };
    for (const Step& step : steps) {
        gadget->setProperty(shape.get(), step.written);
        EXPECT_EQ(int(gadget->shape_), step.stored) << step.written.asString();
        Variant value;
        gadget->getProperty(shape.get(), value);
        EXPECT_TRUE(value.equals(step.read)) << value.asString();
    }
}

} // namespace
} // namespace tessarine::test
