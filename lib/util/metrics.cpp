#include "glimvane/util/metrics.h"

#include <prometheus/registry.h>

namespace tessarine {

std::shared_ptr<prometheus::Registry>& globalMetrics() {
    static std::shared_ptr<prometheus::Registry> registry =
        std::make_shared<prometheus::Registry>();
    return registry;
}

} // namespace tessarine
