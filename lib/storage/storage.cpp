/*
 * Represents one storage volume and passes eject and ingest requests on to a service that it
 * reaches through a weak pointer. Both methods clear their job identifier first and set it again
 * only from the service's answer, so after a refused request the identifier is empty. Before an
 * ingest goes out, the overwrite mode is parsed and mediaDestination turns the client's folder
 * name into a path under the media root. registerType exposes the fields and both methods to
 * clients.
 */
#include "glimvane/storage/storage.h"

#include "core/describe_method.h"
#include "glimvane/core/accessor.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <filesystem>

namespace tessarine {

StorageInterface::~StorageInterface() = default;

Storage::Storage() = default;
Storage::~Storage() = default;

void Storage::setStorageInterface(std::weak_ptr<StorageInterface> storageInterface) {
    // Held weakly, so a volume doesn't keep the service alive. Each request has to lock the
    // pointer and cope with the service being gone.
    interface_ = std::move(storageInterface);
}

void Storage::eject() {
    ejectionJob.clear();
    // Internal storage can't be ejected, and without a deviceId there is nothing to name to the
    // service. Unlike ingest, this doesn't ask for a supported filesystem, so a volume that can't
    // be read can still be ejected.
    if (deviceType_ == StorageDeviceType::internal || deviceId.empty())
        return;
    if (const auto service = interface_.lock())
        ejectionJob = service->eject(deviceId);
}

bool Storage::mediaDestination(const std::string& destinationDirectory, std::string& out) {
    // A std::string can hold a zero character, but system calls end a path there, so the folder
    // opened could differ from the one checked here.
    if (destinationDirectory.find('\0') != std::string::npos)
        return false;
    const std::filesystem::path root(kMediaRoot);
    std::filesystem::path target(destinationDirectory);
    // Clients name folders as their file view of the server's storage shows them: "/" is the
    // media folder itself and "/clips/" a folder in it. Only a path that begins with the media
    // root is taken as the server's own full path.
    const bool fullPath =
        std::mismatch(root.begin(), root.end(), target.begin(), target.end()).first == root.end();
    // relative_path drops the leading "/", which matters because joining an absolute path with
    // operator/ would replace the root altogether.
    if (!fullPath)
        target = root / target.relative_path();
    // Normalising resolves ".." by text alone, so the folder need not exist yet. It must come
    // before the check below: "/clips/../../x" first becomes a path beside the root and is then
    // seen to lie outside.
    target = target.lexically_normal();
    // "in/" and "in" name the same folder; the normal form of the first keeps the slash.
    if (!target.has_filename() && target.has_parent_path() && target != target.root_path())
        target = target.parent_path();
    const std::filesystem::path inside = target.lexically_relative(root);
    // The root itself gives "." and is accepted, "clips" gives "clips", and a path beside the root
    // starts with ".." and is refused. An empty result means that no relative path could be
    // formed. out is written only after this test, so a refused call leaves it unchanged.
    if (inside.empty() || *inside.begin() == "..")
        return false;
    out = target.string();
    return true;
}

void Storage::ingest(const std::string& destinationDirectory, const std::string& overwrite,
                     const VariantVector& filters) {
    ingestionJob.clear();
    if (deviceType_ == StorageDeviceType::internal || !supported)
        return;
    // The locked pointer keeps the service alive until the call at the end has returned.
    const auto service = interface_.lock();
    if (!service)
        return;
    // An unknown text must not fall back to a mode that replaces files.
    IngestionOverwrite mode = IngestionOverwrite::invalid;
    if (!fromStr(overwrite, mode) || mode == IngestionOverwrite::invalid) {
        TLOG_WARNING("Invalid ingestion override: {}", overwrite);
        return;
    }
    std::string destination;
    if (!mediaDestination(destinationDirectory, destination)) {
        TLOG_WARNING("Ingestion destination outside the media folder: {}", destinationDirectory);
        return;
    }
    std::vector<std::string> texts;
    texts.reserve(filters.size());
    for (const Variant& filter : filters)
        texts.push_back(filter.asString(-1));
    ingestionJob = service->ingest(device, destination, mode, texts);
}

void Storage::registerType() {
    using S = Storage;
    TypeInfo* type = TypeInfo::add("Storage", typeid(S), TypeInfo::get(typeid(Object)));
    if (!type)
        return;
    type->addString("device", "", new AccessorImpl<S, std::string, &S::device>,
                    "Device file associated with this storage");
    type->addString("name", "", new AccessorImpl<S, std::string, &S::name>,
                    "Name of this storage / volume");
    type->addString("deviceId", "", new AccessorImpl<S, std::string, &S::deviceId>,
                    "Id of the device this storage is part of");
    type->addString("deviceName", "", new AccessorImpl<S, std::string, &S::deviceName>,
                    "Name of the device this storage is part of");
    type->addString("filesystem", "", new AccessorImpl<S, std::string, &S::filesystem>,
                    "Filesystem of the device");
    type->addEnum("deviceType", "internal", enumTable<StorageDeviceType>().data(),
                  new EnumGetSetAccessor<S, StorageDeviceType, &S::getDeviceType,
                                         &S::setDeviceType>,
                  "Type of the storage device");
    type->addInt("availableSize", -1, 0, INT64_MAX,
                 new AccessorImpl<S, int64_t, &S::availableSize>,
                 "The available size of this storage");
    type->addInt("totalSize", 0, 0, INT64_MAX, new AccessorImpl<S, int64_t, &S::totalSize>,
                 "The total size of this storage");
    type->addBool("supported", true, new AccessorImpl<S, bool, &S::supported>,
                  "Set to true if the filesystem is supported");
    type->addString("ingestionJob", "", new AccessorImpl<S, std::string, &S::ingestionJob>,
                    "Identifier of an ingestion job");
    type->addString("ejectionJob", "", new AccessorImpl<S, std::string, &S::ejectionJob>,
                    "Identifier of an ejection job");
    type->addMethod("eject", new MethodImpl(&S::eject));
    type->addMethod("ingest", new MethodImpl(&S::ingest));
    // The names stand in the order of ingest's parameters and have to change together with them.
    describeMethod(type, "ingest", "Ingest this storage to disk",
                   {"destinationDirectory", "overwrite", "filters"});
    type->setFactory(new ObjectFactoryImpl<S>);
}

} // namespace tessarine
