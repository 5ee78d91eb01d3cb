/*
 * Registers the data of a display mode, such as its size and refresh rate, as properties. The
 * accessors read and write the members directly, with no setter in between, so a change has no
 * further effect here.
 */
#include "glimvane/object/modeline.h"

#include "glimvane/core/accessor.h"
#include "glimvane/core/typeinfo.h"

namespace tessarine {

void Modeline::registerType() {
    TypeInfo* type = TypeInfo::add("Modeline", typeid(Modeline), TypeInfo::get(typeid(Object)));
    if (!type)
        return;
    type->addString("id", "", new AccessorImpl<Modeline, std::string, &Modeline::id>,
                    "Id of this modeline");
    type->addString("label", "", new AccessorImpl<Modeline, std::string, &Modeline::label>,
                    "GUI label of this modeline");
    // The numbers are default, minimum and maximum: a width starts at 0 and is described as lying
    // between 0 and 16384.
    type->addInt("width", 0, 0, 16384, new AccessorImpl<Modeline, int32_t, &Modeline::width>,
                 "Horizontal resolution of the modeline");
    type->addInt("height", 0, 0, 16384, new AccessorImpl<Modeline, int32_t, &Modeline::height>,
                 "Vertical resolution of the modeline");
    type->addBool("standard", false, new AccessorImpl<Modeline, bool, &Modeline::standard>,
                  "Modeline is a standard modeline");
    type->addBool("interlaced", false, new AccessorImpl<Modeline, bool, &Modeline::interlaced>,
                  "Modeline is interlaced");
    type->addDouble("refreshRate", 0.0, 0.0, 1000.0,
                    new AccessorImpl<Modeline, double, &Modeline::refreshRate>,
                    "Refresh rate of the modeline");
    // Lets the type system create a Modeline from its type info.
    type->setFactory(new ObjectFactoryImpl<Modeline>);
}

} // namespace tessarine
