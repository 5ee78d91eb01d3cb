#pragma once
// One storage volume of the media server ("/device/system/storages/<id>"): the internal media
// disk or a USB stick. Ejecting and ingesting a removable one is done by the server's storage
// service, which answers with the identifier of the job it started.
#include "glimvane/core/object.h"
#include "glimvane/storage/storage_enums.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessarine {

// The server's storage service.
class GLIM_EXPORT StorageInterface {
public:
    virtual ~StorageInterface();
    // Each returns the identifier of the job it started.
    virtual std::string ingest(const std::string& device, const std::string& destinationDirectory,
                               IngestionOverwrite overwrite,
                               const std::vector<std::string>& filters) = 0;
    virtual std::string eject(const std::string& deviceId) = 0;
};

class GLIM_EXPORT Storage : public Object {
public:
    // Ingested media stays inside this folder.
    static constexpr const char* kMediaRoot = "/moravelle/media";

    Storage();
    ~Storage() override;

    // Creatable by name, so that a patch can add a storage to the map.
    static void registerType();

    // Held weakly: the service's owner decides its lifetime.
    void setStorageInterface(std::weak_ptr<StorageInterface> storageInterface);

    // Removable storages with a device id only; ejectionJob becomes the service's answer, or
    // empty when the request is not passed on.
    void eject();
    // Removable, supported storages only. The overwrite mode must be one of "skip",
    // "overwrite", "overwriteOld" and "cancel", and the destination must lie inside the media
    // root: a path that begins with the media root is taken as it is, any other ("clips",
    // "/clips/", "/") under the media root, as clients browse the server's storage. The service
    // gets the destination in its normal form. ingestionJob becomes the service's answer, or
    // empty when refused.
    void ingest(const std::string& destinationDirectory, const std::string& overwrite,
                const VariantVector& filters);

    // The destination as the service gets it; false when it leaves the media root.
    static bool mediaDestination(const std::string& destinationDirectory, std::string& out);

    const std::string& getDevice() const { return device; }
    const std::string& getName() const { return name; }
    const std::string& getDeviceId() const { return deviceId; }
    const std::string& getDeviceName() const { return deviceName; }
    const std::string& getFilesystem() const { return filesystem; }
    StorageDeviceType getDeviceType() const { return deviceType_; }
    void setDeviceType(StorageDeviceType type) { deviceType_ = type; }
    int64_t getAvailableSize() const { return availableSize; }
    int64_t getTotalSize() const { return totalSize; }
    bool getSupported() const { return supported; }
    const std::string& getIngestionJob() const { return ingestionJob; }
    const std::string& getEjectionJob() const { return ejectionJob; }

    std::string device;
    std::string name;
    std::string deviceId;
    std::string deviceName;
    std::string filesystem;
    int64_t totalSize = 0;
    int64_t availableSize = 0;
    bool supported = true;
    std::string ingestionJob;
    std::string ejectionJob;

private:
    std::weak_ptr<StorageInterface> interface_;
    StorageDeviceType deviceType_ = StorageDeviceType::internal;
};

} // namespace tessarine
