// Jobs: properties, enumerations, acknowledging and cancelling.
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"
#include "glimvane/storage/job.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessarine::test {
namespace {

using Texts = std::vector<std::string>;

// Fixture that registers Object and Job and builds the Job by its type name, so the tests read and
// write it through the registered property table as well as through its fields.
class JobTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object::registerType();
        Job::registerType();
        made = TypeInfo::instantiate("Job");
        job = dynamic_cast<Job*>(made.get());
        ASSERT_NE(job, nullptr);
    }
    void TearDown() override {
        // The instance goes before the registry is emptied, so no Job outlives the type entries it
        // was made from.
        made.reset();
        TypeInfo::removeAll();
    }

    // A failed read is reported without ending the test; the caller then compares a default
    // Variant.
    Variant read(const char* property) {
        Variant value;
        EXPECT_TRUE(job->getProperty(property, value)) << property;
        return value;
    }

    Ref<Object> made;
    // Borrowed from made, so it dangles once made is reset.
    Job* job = nullptr;
};

TEST_F(JobTest, NewJobReadsItsDefaults) {
    // Rows stand in registration order, because the names are later compared with the type's
    // property list as a whole. A property added to Job needs a row at its own position.
    const std::pair<const char*, Variant> rows[] = {
        {"result", Variant("inProgress")}, {"error", Variant("none")},
        {"type", Variant("invalid")},      {"progress", Variant(0.0)},
        {"itemsFinished", Variant(-1)},    {"itemsTotal", Variant(-1)},
        {"timeElapsed", Variant(-1)},      {"timeTotal", Variant(-1)},
        {"statusTitle", Variant("")},      {"statusText", Variant("")},
        {"notificationRequired", Variant(false)},
    };
    Texts order;
    for (const auto& [name, value] : rows) {
        EXPECT_TRUE(read(name).equals(value)) << name;
        order.push_back(name);
    }
    Texts registered;
    for (const PropertyInfo* p : TypeInfo::get("Job")->getProperties())
        registered.push_back(p->name);
    EXPECT_EQ(registered, order);
    Texts results;
    // The numbers are pinned along with the names: invalid is -1, which leaves 0 for inProgress.
    for (const Enum& row : TypeInfo::get("Job")->findProperty("result")->enums)
        results.push_back(row.name + "=" + std::to_string(row.value));
    EXPECT_EQ(results, (Texts{"invalid=-1", "inProgress=0", "succeeded=1", "cancelling=2",
                              "cancelled=3", "failed=4"}));
}

TEST_F(JobTest, WritesConvert) {
    // Fractions are cut off, not rounded: 2.9 becomes 2.
    EXPECT_TRUE(job->setProperty("itemsFinished", Variant(2.9)));
    EXPECT_EQ(job->itemsFinished, 2);
    // 2 to the power 40 does not fit in 32 bits, so the count must stay 64 bits wide all the way
    // through.
    EXPECT_TRUE(job->setProperty("itemsTotal", Variant(int64_t(1) << 40)));
    EXPECT_EQ(job->itemsTotal, int64_t(1) << 40);
    EXPECT_TRUE(job->setProperty("progress", Variant(true)));
    EXPECT_EQ(job->progress, 1.0);
    // A number without a name is kept and reads back as the number 7. Unknown text, here wrong
    // only in its capital, also returns true but leaves the 7 in place, so the return value does
    // not tell whether the text was taken.
    EXPECT_TRUE(job->setProperty("result", Variant(7)));
    EXPECT_TRUE(read("result").equals(Variant(7)));
    EXPECT_TRUE(job->setProperty("result", Variant("Succeeded")));
    EXPECT_TRUE(read("result").equals(Variant(7)));
}

TEST_F(JobTest, CancelAndAcknowledgeAreOneWay) {
    job->cancel();
    EXPECT_TRUE(read("result").equals(Variant("cancelling")));
    // Cancelling again changes nothing, and a job that has already succeeded keeps its result.
    job->cancel();
    EXPECT_EQ(job->getResult(), JobResult::cancelling);
    job->setResult(JobResult::succeeded);
    job->cancel();
    EXPECT_EQ(job->getResult(), JobResult::succeeded);

    job->notificationRequired = true;
    job->ackNotificationRequest();
    EXPECT_FALSE(job->notificationRequired);
    job->ackNotificationRequest();
    EXPECT_FALSE(job->notificationRequired);
}

TEST_F(JobTest, MethodsInASceneQueueTheirChange) {
    ObjectMap::registerType();
    auto* jobs = new TypedObjectMap<Job>;
    Scene scene(jobs);
    ASSERT_TRUE(scene.addObject("/device/copy-1"));
    Job* queued = dynamic_cast<Job*>(scene.findObject("/device/copy-1"));
    ASSERT_NE(queued, nullptr);
    Texts changed;
    // The pointer passed last is the key by which the callback is removed at the end; the lambda
    // holds references to locals of this test.
    scene.addChangeCallback(
        [&](Scene*, int count, const SceneChange* changes, void*) {
            for (int i = 0; i < count; ++i)
                if (changes[i].type == SceneChangeType::modified && changes[i].object == queued)
                    changed.push_back(changes[i].property->name + "=" +
                                      changes[i].value.asString(-1));
        },
        this);
    // The first report of an object names all its properties; the test looks past it.
    scene.checkAndNotifyChangedProperties(queued);
    // Delivers that first report, which is then cleared so that only the effect of cancel is left
    // to compare.
    scene.update();
    changed.clear();
    // The call by path returns before the result is reported; the change reaches the callback in
    // the next update.
    ASSERT_TRUE(scene.invokeMethod("/device/copy-1/methods/cancel", {}));
    EXPECT_TRUE(changed.empty());
    scene.update();
    EXPECT_EQ(changed, Texts{"result=cancelling"});
    scene.removeChangeCallback(this);
}

TEST(JobEnums, TextForms) {
    EXPECT_EQ(Variant("cancelled").as<JobResult>(), JobResult::cancelled);
    LogCapture log(LogLevel::WARNING);
    // Names match by exact case, and unknown text turns into invalid with a warning.
    EXPECT_EQ(Variant("Cancelled").as<JobResult>(), JobResult::invalid);
    EXPECT_EQ(Variant("copy").as<JobType>(), JobType::invalid);
    EXPECT_EQ(Variant("io").as<JobError>(), JobError::invalid);
    EXPECT_TRUE(Variant::from(JobType(1)).equals(Variant("ejection")));
    // No job type is numbered 5, so its text is invalid, which adds the fourth warning; the named
    // value 1 adds none.
    EXPECT_TRUE(Variant::from(JobType(5)).equals(Variant("invalid")));
    EXPECT_EQ(log.messagesAt(LogLevel::WARNING),
              (Texts{"Invalid job result: Cancelled", "Invalid job type: copy",
                     "Invalid job error: io", "Missing enum mapping. Defaulting to 'invalid'"}));
}

} // namespace
} // namespace tessarine::test
