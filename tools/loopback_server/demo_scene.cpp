#include "demo_scene.h"

#include "glimvane/core/variant.h"
#include "glimvane/object/scene.h"

namespace tessarine {

const std::vector<DemoMapping>& demoMappings() {
    // Clients take the first mapping for the preview and the second for the program (the
    // player's configure sets them in that order), so the views follow the same order.
    static const std::vector<DemoMapping> mappings{{"Right", "DP-1", "preview"},
                                                   {"Left", "HDMI-1", "program"}};
    return mappings;
}

void seedDemoScene(Scene& scene, const std::string& serverName) {
    scene.replaceProperty("/device/system/properties/name", Variant(serverName));
    scene.replaceProperty("/device/system/properties/hostname", Variant(serverName));
    // Each player comes with its program and preview feeds and its take settings.
    scene.addObject("/device/players/0", {{"name", Variant("Main")}});
    scene.addObject("/device/players/1", {{"name", Variant("Backup")}});
    // The first player shows its feeds on the two displays: on air on the left, what comes
    // next on the right.
    const std::vector<DemoMapping>& mappings = demoMappings();
    for (size_t i = 0; i < mappings.size(); ++i)
        scene.addObject("/device/players/0/mappings/" + std::to_string(i), {{"name", Variant(mappings[i].name)},
                                                                            {"target", Variant(mappings[i].target)},
                                                                            {"view", Variant(mappings[i].view)}});
    // The two standard sources: the LTC input, which no signal reaches here, and the internal
    // generator.
    scene.addObject("/device/timecodes/sources/analog0",
                    {{"type", Variant("ltc")}, {"status", Variant("noSignal")}});
    scene.addObject("/device/timecodes/sources/internal0", {{"type", Variant("internal")}});
    constexpr long long kGiB = 1LL << 30;
    scene.addObject("/device/system/storages/internal", {{"name", Variant("Internal")},
                                                         {"filesystem", Variant("ext4")},
                                                         {"totalSize", Variant(512 * kGiB)},
                                                         {"availableSize", Variant(384 * kGiB)}});
    scene.addObject("/device/system/jobs/index", {{"statusTitle", Variant("Indexing media")},
                                                  {"progress", Variant(0.25)}});
}

} // namespace tessarine
