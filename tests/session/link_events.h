#pragma once
// What a patch link reported, in order, as the GUI thread receives it (queued from the link's
// worker), one short line per signal.
#include "common/session/abstractpatchconnection.h"

#include "glimvane/core/patch.h"

#include <QtCore/QObject>

#include <string>
#include <utility>
#include <vector>

namespace tessarine::test {

class LinkEvents : public QObject {
public:
    explicit LinkEvents(AbstractPatchConnection* link) {
        connect(link, &AbstractPatchConnection::connecting, this,
                [this](QString host) { log.push_back("connecting " + host.toStdString()); });
        connect(link, &AbstractPatchConnection::connected, this,
                [this] { log.push_back("connected"); });
        connect(link, &AbstractPatchConnection::disconnected, this,
                [this](QString host) { log.push_back("disconnected " + host.toStdString()); });
        connect(link, &AbstractPatchConnection::patchReceived, this,
                [this](bool isFirst, Patch patch) {
                    if (isFirst)
                        log.push_back("first patch");
                    deliveries.emplace_back(isFirst, std::move(patch));
                });
    }

    // The lines without the patches after the first of each connection.
    std::vector<std::string> log;
    std::vector<std::pair<bool, Patch>> deliveries;

    size_t count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }
    bool has(const std::string& line) const { return count(line) > 0; }
    void clear() {
        log.clear();
        deliveries.clear();
    }
};

} // namespace tessarine::test
