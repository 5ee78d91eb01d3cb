// Reflected property access against Qt's dynamic properties on equivalent objects: reads and
// writes by name, by description, type lookups, and one change-detection pass over many
// objects. Run: build/bin/bench_reflect --benchmark_min_time=0.2
#include <array>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <benchmark/benchmark.h>

#include "glimvane/core/accessor.h"
#include "glimvane/core/object.h"
#include "glimvane/core/typeinfo.h"

namespace {

using namespace tessarine;

// The twenty matches the four arrays of Device: 8 + 6 + 4 + 2. The name table, the index cycles
// and the item counts rely on that sum, so an added element has to be reflected in all of them.
constexpr int kProperties = 20;
constexpr int kObjects = 10000;

// Twenty properties: 8 ints, 6 doubles, 4 strings, 2 bools, named p00..p19.
struct Device : Object {
    // The arrays are registered in this order, so ints become p00 to p07, doubles p08 to p13,
    // strings p14 to p17 and flags p18 and p19. The write benchmarks depend on the numeric ones
    // coming first.
    std::array<long long, 8> ints{};
    std::array<double, 6> doubles{};
    std::array<std::string, 4> strings{"alpha", "beta", "gamma", "delta"};
    std::array<bool, 2> flags{};
};

const char* const kNames[kProperties] = {"p00", "p01", "p02", "p03", "p04", "p05", "p06",
                                         "p07", "p08", "p09", "p10", "p11", "p12", "p13",
                                         "p14", "p15", "p16", "p17", "p18", "p19"};

// One accessor class is generated per array element. The member pointer and the index are template
// arguments, so the accessor holds no data and ignores the PropertyInfo it is given.
template <typename V, size_t N, std::array<V, N> Device::*Array, size_t I>
struct ElementAccessor : Accessor {
    // The downcast is unchecked: obj has to be a Device, which holds as long as the accessor is
    // attached only to the Device type.
    void get(const Object* obj, const PropertyInfo*, Variant& out) override {
        out = detail::ValueConversion<V>::toVariant((static_cast<const Device*>(obj)->*Array)[I]);
    }
    // Conversion goes through the element type, so the same integer Variant can be written to a
    // long long or a double element.
    void set(Object* obj, const PropertyInfo*, const Variant& value) override {
        (static_cast<Device*>(obj)->*Array)[I] = detail::ValueConversion<V>::fromVariant(value);
    }
};

// Expands to one addProperty call per index. The comma fold runs left to right, so properties are
// registered in ascending index order.
template <typename V, size_t N, std::array<V, N> Device::*Array, size_t... I>
void addElements(TypeInfo* type, int first, std::index_sequence<I...>) {
    (type->addProperty([&] {
         auto* p = new PropertyInfo;
         // first is the position of the array's first element among all twenty names: for strings
         // first is 14, so I = 2 gives p16.
         p->name = kNames[first + static_cast<int>(I)];
         p->type = detail::ValueConversion<V>::kind;
         p->accessor = new ElementAccessor<V, N, Array, I>;
         return p;
     }()),
     ...);
}

// The constructor does the whole registration, in an order that matters: Object first, because its
// TypeInfo is looked up as the parent of Device, then the properties, then the factory that
// instantiate() needs.
struct Registry {
    Registry() {
        Object::registerType();
        TypeInfo* type = TypeInfo::add("Device", typeid(Device), TypeInfo::get("Object"));
        // The offsets 0, 8, 14 and 18 are running sums of the array sizes. A wrong offset would
        // give two elements the same name and leave another name unused.
        addElements<long long, 8, &Device::ints>(type, 0, std::make_index_sequence<8>{});
        addElements<double, 6, &Device::doubles>(type, 8, std::make_index_sequence<6>{});
        addElements<std::string, 4, &Device::strings>(type, 14, std::make_index_sequence<4>{});
        addElements<bool, 2, &Device::flags>(type, 18, std::make_index_sequence<2>{});
        type->setFactory(new ObjectFactoryImpl<Device>);
    }
};

// The function-local static makes registration happen once, on the first call, however many
// benchmarks or objects ask for it.
const Registry& registry() {
    static const Registry instance;
    return instance;
}

// The Qt peer: a plain QObject holding the same twenty values as dynamic properties.
std::unique_ptr<QObject> makeQtDevice() {
    // A plain QObject declares none of these names, so each setProperty() call creates a dynamic
    // property instead of writing a declared one.
    auto object = std::make_unique<QObject>();
    for (int i = 0; i < kProperties; ++i) {
        QVariant value;
        // The limits repeat the layout of Device: 0 to 7 integers, 8 to 13 doubles, 14 to 17
        // strings, 18 and 19 booleans.
        if (i < 8)
            value = QVariant::fromValue<qlonglong>(0);
        else if (i < 14)
            value = 0.0;
        else if (i < 18)
            value = QStringLiteral("alpha");
        else
            value = false;
        object->setProperty(kNames[i], value);
    }
    return object;
}

// Registration has to come before the lookup by name, so every creation passes through registry();
// after the first call that is only a check of the static.
Ref<Object> makeDevice() {
    registry();
    return TypeInfo::instantiate("Device");
}

// Reads cycle through all twenty names so that a linear search pays its average cost.
void ReflectGetByName(benchmark::State& state) {
    Ref<Object> device = makeDevice();
    // The Variant lives outside the loop and is reused, so its construction is not part of each
    // timed read.
    Variant value;
    int i = 0;
    for (auto _ : state) {
        device->getProperty(kNames[i], value);
        benchmark::DoNotOptimize(value);
        i = (i + 1) % kProperties;
    }
}
BENCHMARK(ReflectGetByName);

void PeerQtGetByName(benchmark::State& state) {
    auto device = makeQtDevice();
    int i = 0;
    for (auto _ : state) {
        QVariant value = device->property(kNames[i]);
        benchmark::DoNotOptimize(value);
        i = (i + 1) % kProperties;
    }
}
BENCHMARK(PeerQtGetByName);

void ReflectSetByName(benchmark::State& state) {
    Ref<Object> device = makeDevice();
    // An int value is enough for both numeric kinds, since the accessor converts it to the element
    // type.
    const Variant value(7);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(device->setProperty(kNames[i], value));
        // Wrapping at 14 keeps the index within p00 to p13, the 8 ints and 6 doubles, so the 7 is
        // never written to a string or a boolean.
        i = (i + 1) % 14; // the numeric ones
    }
}
BENCHMARK(ReflectSetByName);

void PeerQtSetByName(benchmark::State& state) {
    auto device = makeQtDevice();
    const QVariant value = QVariant::fromValue<qlonglong>(7);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(device->setProperty(kNames[i], value));
        i = (i + 1) % 14;
    }
}
BENCHMARK(PeerQtSetByName);

void ReflectGetByInfo(benchmark::State& state) {
    Ref<Object> device = makeDevice();
    // The descriptions are fetched once before timing, so the loop measures access through a
    // PropertyInfo without the search by name.
    const std::vector<PropertyInfo*> properties = device->getProperties();
    Variant value;
    int i = 0;
    for (auto _ : state) {
        device->getProperty(properties[i], value);
        benchmark::DoNotOptimize(value);
        i = (i + 1) % kProperties;
    }
}
BENCHMARK(ReflectGetByInfo);

void ReflectSetByInfo(benchmark::State& state) {
    Ref<Object> device = makeDevice();
    const std::vector<PropertyInfo*> properties = device->getProperties();
    const Variant value(7);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(device->setProperty(properties[i], value));
        // The list is used by position here: its first fourteen entries stand for the numeric
        // properties, which were registered first.
        i = (i + 1) % 14;
    }
}
BENCHMARK(ReflectSetByInfo);

void ReflectTypeByName(benchmark::State& state) {
    registry();
    for (auto _ : state)
        benchmark::DoNotOptimize(TypeInfo::get(std::string_view("Device")));
}
BENCHMARK(ReflectTypeByName);

void PeerQtMetaTypeByName(benchmark::State& state) {
    const QByteArray name("QString");
    for (auto _ : state)
        benchmark::DoNotOptimize(QMetaType::fromName(name));
}
BENCHMARK(PeerQtMetaTypeByName);

void ReflectTypeByIndex(benchmark::State& state) {
    registry();
    // The type_index is built outside the loop, leaving only the lookup itself to be timed.
    const std::type_index index(typeid(Device));
    for (auto _ : state)
        benchmark::DoNotOptimize(TypeInfo::get(index));
}
BENCHMARK(ReflectTypeByIndex);

// One pass of the scene's change detection: every property of every object read, compared
// with the value seen last and recorded; one object in ten has one changed value.
void ReflectPropertyChangedPass(benchmark::State& state) {
    std::vector<Ref<Object>> devices;
    for (int i = 0; i < kObjects; ++i)
        devices.push_back(makeDevice());
    // All devices share one type, so the descriptions taken from the first one serve for every
    // object.
    const std::vector<PropertyInfo*> properties = devices[0]->getProperties();
    Variant value;
    // An untimed pass records the starting values; without it the first timed pass would meet
    // values that had not been seen before.
    for (const Ref<Object>& device : devices) {
        for (const PropertyInfo* prop : properties)
            device->propertyChanged(prop, value);
    }
    long long tick = 0;
    size_t changes = 0;
    for (auto _ : state) {
        // The tick starts at 1 while the integers start at 0, and grows with each pass, so every
        // written value differs from the recorded one.
        ++tick;
        // Writes go straight to the field behind p00, leaving reflection out of this step. With
        // 10,000 objects and a stride of 10, that is 1,000 changed values among 200,000 checked.
        for (int i = 0; i < kObjects; i += 10)
            static_cast<Device&>(*devices[i]).ints[0] = tick;
        for (const Ref<Object>& device : devices) {
            for (const PropertyInfo* prop : properties)
                changes += device->propertyChanged(prop, value);
        }
    }
    benchmark::DoNotOptimize(changes);
    // An item is one property check, so a pass counts 10,000 * 20 = 200,000 items.
    state.SetItemsProcessed(state.iterations() * kObjects * kProperties);
}
BENCHMARK(ReflectPropertyChangedPass)->Unit(benchmark::kMillisecond);

void PeerQtPropertyChangedPass(benchmark::State& state) {
    std::vector<std::unique_ptr<QObject>> devices;
    // Qt's dynamic properties keep no last seen value for this comparison, so the peer stores its
    // own, twenty per object, indexed like kNames.
    std::vector<std::array<QVariant, kProperties>> last(kObjects);
    for (int i = 0; i < kObjects; ++i)
        devices.push_back(makeQtDevice());
    // Fills the stored values before timing, so that the timed passes find only the values written
    // by the loop.
    for (int i = 0; i < kObjects; ++i) {
        for (int p = 0; p < kProperties; ++p)
            last[i][p] = devices[i]->property(kNames[p]);
    }
    long long tick = 0;
    size_t changes = 0;
    for (auto _ : state) {
        ++tick;
        for (int i = 0; i < kObjects; i += 10)
            devices[i]->setProperty(kNames[0], QVariant::fromValue<qlonglong>(tick));
        for (int i = 0; i < kObjects; ++i) {
            for (int p = 0; p < kProperties; ++p) {
                QVariant current = devices[i]->property(kNames[p]);
                if (current != last[i][p]) {
                    ++changes;
                    // current is moved because it is not used again; the comparison and the count
                    // have to come first.
                    last[i][p] = std::move(current);
                }
            }
        }
    }
    benchmark::DoNotOptimize(changes);
    state.SetItemsProcessed(state.iterations() * kObjects * kProperties);
}
BENCHMARK(PeerQtPropertyChangedPass)->Unit(benchmark::kMillisecond);

} // namespace
