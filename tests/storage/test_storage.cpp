// Storages: properties, and ejections and ingestions handed to the storage service.
#include "glimvane/core/typeinfo.h"
#include "glimvane/storage/storage.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessarine::test {
namespace {

using Texts = std::vector<std::string>;

// Writes each call down as one line of text and answers with a job id, so a test can compare
// exactly what reached the service and which id the storage kept.
class RecordingService : public StorageInterface {
public:
    std::string ingest(const std::string& device, const std::string& destination,
                       IngestionOverwrite overwrite, const Texts& filters) override {
        // The mode is written as its number, so overwriteOld shows as 2. Filters go in brackets,
        // which keeps their boundaries visible.
        std::string call = "ingest " + device + " " + destination + " " +
                           std::to_string(int(overwrite));
        for (const std::string& filter : filters)
            call += " [" + filter + "]";
        calls.push_back(call);
        // The id is numbered after the call is stored, so the first is 1. Ingestions and ejections
        // share the count.
        return "ingest-job-" + std::to_string(calls.size());
    }
    std::string eject(const std::string& deviceId) override {
        calls.push_back("eject " + deviceId);
        return "eject-job-" + std::to_string(calls.size());
    }
    Texts calls;
};

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object::registerType();
        Storage::registerType();
        made = TypeInfo::instantiate("Storage");
        storage = dynamic_cast<Storage*>(made.get());
        ASSERT_NE(storage, nullptr);
        // The service is handed over before any test body runs; tests that expect no calls still
        // have a live service to record one.
        storage->setStorageInterface(service);
    }
    void TearDown() override {
        made.reset();
        TypeInfo::removeAll();
    }

    // A supported USB stick on sdb1.
    void makeRemovable() {
        // The type goes in as text through the property table. Of the two names, ingest passes on
        // device and eject passes on deviceId, so they differ here to show a mix-up.
        ASSERT_TRUE(storage->setProperty("deviceType", Variant("usb")));
        storage->device = "/dev/sdb1";
        storage->deviceId = "sdb";
    }

    Ref<Object> made;
    Storage* storage = nullptr;
    // The fixture keeps the service alive; resetting this pointer is how a test takes the service
    // away from the storage.
    std::shared_ptr<RecordingService> service = std::make_shared<RecordingService>();
};

TEST_F(StorageTest, NewStorageAndRegistration) {
    Variant value;
    ASSERT_TRUE(storage->getProperty("deviceType", value));
    EXPECT_TRUE(value.equals(Variant("internal")));
    EXPECT_EQ(storage->getAvailableSize(), 0);
    EXPECT_EQ(storage->getTotalSize(), 0);
    EXPECT_TRUE(storage->getSupported());
    const TypeInfo* type = TypeInfo::get("Storage");
    Texts names;
    for (const PropertyInfo* p : type->getProperties())
        names.push_back(p->name);
    // The whole list is compared, so adding, removing or reordering a property of Storage has to
    // be matched here.
    EXPECT_EQ(names, (Texts{"device", "name", "deviceId", "deviceName", "filesystem", "deviceType",
                            "availableSize", "totalSize", "supported", "ingestionJob",
                            "ejectionJob"}));
    // The registered default is -1, while a new storage reports 0, so the two are checked apart.
    const PropertyInfo* available = type->findProperty("availableSize");
    EXPECT_EQ(available->def.as<long long>(), -1);
    EXPECT_EQ(available->max.as<long long>(), INT64_MAX);
    const MethodInfo* ingest = type->findMethod("ingest");
    ASSERT_NE(ingest, nullptr);
    EXPECT_EQ(ingest->description, "Ingest this storage to disk");
    ASSERT_EQ(ingest->parameters.size(), 3u);
    EXPECT_EQ(ingest->parameters[2].name, "filters");
    EXPECT_EQ(ingest->parameters[2].type, VariantType::VariantVector);

    // Five terabytes written as a floating-point number must arrive whole, beyond the range of 32
    // bits.
    EXPECT_TRUE(storage->setProperty("totalSize", Variant(5.0e12)));
    EXPECT_EQ(storage->getTotalSize(), 5000000000000LL);
    // The write returns true although the capitals match no device type, and the type stays
    // internal.
    EXPECT_TRUE(storage->setProperty("deviceType", Variant("USB")));
    EXPECT_EQ(storage->getDeviceType(), StorageDeviceType::internal);
    EXPECT_TRUE(storage->setProperty("ejectionJob", Variant("e1")));
    EXPECT_EQ(storage->getEjectionJob(), "e1");
    EXPECT_EQ(storage->getIngestionJob(), "");
}

TEST_F(StorageTest, InternalStoragesStartNoWork) {
    // With a device id set, the ejection is refused for the device type and not for a missing id.
    // The old job ids must be cleared too, or clients would go on following jobs that this request
    // did not start.
    storage->deviceId = "sda";
    storage->ejectionJob = "old";
    storage->ingestionJob = "old";
    storage->eject();
    storage->ingest("in", "skip", {});
    EXPECT_TRUE(service->calls.empty());
    EXPECT_EQ(storage->getEjectionJob(), "");
    EXPECT_EQ(storage->getIngestionJob(), "");
}

TEST_F(StorageTest, EjectingAUsbStick) {
    makeRemovable();
    // An ejection replaces its own job id and leaves that of the ingestion alone.
    storage->ingestionJob = "kept";
    storage->eject();
    EXPECT_EQ(service->calls, Texts{"eject sdb"});
    EXPECT_EQ(storage->getEjectionJob(), "eject-job-1");
    EXPECT_EQ(storage->getIngestionJob(), "kept");

    // Without a device id there is nothing to eject: the service is not called again and the
    // previous job id is cleared.
    storage->deviceId.clear();
    storage->eject();
    EXPECT_EQ(storage->getEjectionJob(), "");
    EXPECT_EQ(service->calls.size(), 1u);
}

TEST_F(StorageTest, IngestingPassesModeAndFiltersThroughTheMethodTable) {
    makeRemovable();
    const MethodInfo* ingest = TypeInfo::get("Storage")->findMethod("ingest");
    // Arguments are matched by name. The number 5 among the filters is turned into text, and
    // overwriteOld arrives as 2.
    ASSERT_TRUE(ingest->invoke(storage, VariantMap{{"destinationDirectory", Variant("/moravelle/media/in")},
                                         {"overwrite", Variant("overwriteOld")},
                                         {"filters", Variant(VariantVector{Variant("*.mov"),
                                                                           Variant(5)})}}));
    EXPECT_EQ(service->calls, Texts{"ingest /dev/sdb1 /moravelle/media/in 2 [*.mov] [5]"});
    EXPECT_EQ(storage->getIngestionJob(), "ingest-job-1");
    LogCapture log(LogLevel::ERROR);
    // Leaving out the mode and the filters makes the invocation fail before the service is
    // reached; no default mode is filled in.
    EXPECT_FALSE(ingest->invoke(storage, VariantMap{{"destinationDirectory", Variant("in")}}));
    EXPECT_EQ(service->calls.size(), 1u);
}

TEST_F(StorageTest, UnknownOverwriteModesAreRefused) {
    makeRemovable();
    LogCapture log(LogLevel::WARNING);
    // Empty text and the enumeration's own name invalid are refused like any other unknown word.
    // Setting an old id before each call proves that the refusal clears it.
    for (const char* mode : {"Skip", "", "OVERWRITE", "invalid", "replace"}) {
        storage->ingestionJob = "old";
        storage->ingest("in", mode, {});
        EXPECT_EQ(storage->getIngestionJob(), "") << mode;
    }
    EXPECT_TRUE(service->calls.empty()) << "no unknown text may select a mode that replaces files";
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Invalid ingestion override: Skip"));
    // The four names map to 0 to 3 in this order. Even cancel is passed on to the service, not
    // handled by the storage.
    for (const char* mode : {"skip", "overwrite", "overwriteOld", "cancel"})
        storage->ingest("in", mode, {});
    EXPECT_EQ(service->calls,
              (Texts{"ingest /dev/sdb1 /moravelle/media/in 0", "ingest /dev/sdb1 /moravelle/media/in 1",
                     "ingest /dev/sdb1 /moravelle/media/in 2", "ingest /dev/sdb1 /moravelle/media/in 3"}));
}

TEST_F(StorageTest, DestinationsStayInsideTheMediaFolder) {
    makeRemovable();
    // A path already under the media folder is taken as it stands; any other, with or without a
    // leading slash, is put below that folder. Dots are resolved afterwards and the result must
    // still lie inside: /clips/../../x becomes /moravelle/media/clips/../../x, then /moravelle/x,
    // and is refused. The folder name must match as a whole component, so /moravelle/mediaX counts
    // as a path below the media folder.
    const struct {
        const char* given;
        const char* passed; // null: refused
    } rows[] = {
        {"/moravelle/media/in", "/moravelle/media/in"},
        {"/moravelle/media/in/", "/moravelle/media/in"},
        {"in", "/moravelle/media/in"},
        {"in/../other", "/moravelle/media/other"},
        {"/moravelle/media/a/./b", "/moravelle/media/a/b"},
        {"", "/moravelle/media"},
        {"/moravelle/media", "/moravelle/media"},
        // As clients browse the server's storage: "/" is the media folder itself.
        {"/", "/moravelle/media"},
        {"/clips/", "/moravelle/media/clips"},
        {"/media/in", "/moravelle/media/media/in"},
        {"/moravelle/mediaX", "/moravelle/media/moravelle/mediaX"},
        {"..", nullptr},
        {"../cache", nullptr},
        {"/..", nullptr},
        {"/../moravelle/cache", nullptr},
        {"/clips/../../x", nullptr},
        {"/moravelle/media/../../etc", nullptr},
        {"/moravelle/media/..", nullptr},
        {"in/../../x", nullptr},
    };
    LogCapture log(LogLevel::WARNING);
    for (const auto& row : rows) {
        // Calls and job id are set back for each row, so one row's outcome cannot pass for the
        // next one's.
        service->calls.clear();
        storage->ingestionJob = "old";
        storage->ingest(row.given, "skip", {});
        if (row.passed) {
            EXPECT_EQ(service->calls, Texts{"ingest /dev/sdb1 " + std::string(row.passed) + " 0"})
                << row.given;
        } else {
            EXPECT_TRUE(service->calls.empty()) << row.given;
            EXPECT_EQ(storage->getIngestionJob(), "") << row.given;
        }
    }
    service->calls.clear();
    // The length of 13 is given because a plain literal would end at the null character and leave
    // just "in", which is accepted. A path with a null inside is refused whole.
    storage->ingest(std::string("in\0/../../etc", 13), "skip", {});
    EXPECT_TRUE(service->calls.empty());
}

TEST_F(StorageTest, IngestingNeedsASupportedFilesystemAndALiveService) {
    makeRemovable();
    // The type is removable here, so the missing filesystem support alone stops the ingestion.
    storage->supported = false;
    storage->ingest("in", "skip", {});
    EXPECT_TRUE(service->calls.empty());
    storage->supported = true;
    // Any device type but internal counts as removable, numbers without a name included.
    ASSERT_TRUE(storage->setProperty("deviceType", Variant(7)));
    storage->ingest("in", "skip", {});
    EXPECT_EQ(service->calls.size(), 1u);

    storage->ingestionJob = "old";
    // The storage does not keep the service alive: once the fixture lets go, an ingestion finds
    // none and clears the old job id.
    service.reset();
    storage->ingest("in", "skip", {});
    EXPECT_EQ(storage->getIngestionJob(), "");
}

TEST(StorageEnums, TextForms) {
    // The optional conversion yields no value for unknown text, whereas the plain one below falls
    // back to invalid and logs a warning.
    EXPECT_FALSE(Variant("USB").asOptional<StorageDeviceType>().has_value());
    EXPECT_EQ(Variant("usb").asOptional<StorageDeviceType>(), StorageDeviceType::usb);
    LogCapture log(LogLevel::WARNING);
    EXPECT_EQ(Variant("Skip").as<IngestionOverwrite>(), IngestionOverwrite::invalid);
    EXPECT_EQ(log.messagesAt(LogLevel::WARNING), Texts{"Invalid ingestion override: Skip"});
    EXPECT_TRUE(Variant::from(IngestionOverwrite::overwriteOld).equals(Variant("overwriteOld")));
    // Numbers without a name get a fallback text, and for device types that is internal. The text
    // alone therefore does not tell whether a storage counts as removable.
    EXPECT_STREQ(toStr(StorageDeviceType(5)), "internal");
    EXPECT_STREQ(toStr(IngestionOverwrite(9)), "invalid");
}

} // namespace
} // namespace tessarine::test
