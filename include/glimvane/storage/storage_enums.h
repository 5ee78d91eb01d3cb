/*
 * Gives job and storage states a fixed number in C++ and a fixed text outside it. Each enumeration
 * has an EnumNames table pairing its values with their texts, and all but StorageDeviceType also
 * have VariantEnumTraits, which supply the value and message for text that matches no row. A new
 * enumerator therefore needs its own table row as well.
 */
#pragma once
// Enumerations of jobs and storages. They cross the object model and the desktop application
// as their names; Variant::as<E>() of an unknown name gives "invalid" (-1) with a warning.
#include "glimvane/core/enum.h"

#include <cstdint>

namespace tessarine {

enum class JobType : int32_t { invalid = -1, ingestion = 0, ejection = 1 };

// A Job starts as inProgress. Its cancel() leads only to cancelling, which is not an end state:
// the code running the job still has to store the final result.
enum class JobResult : int32_t {
    invalid = -1,
    inProgress = 0,
    succeeded = 1,
    cancelling = 2,
    cancelled = 3,
    failed = 4,
};

// none is a real value, the one a new Job holds; invalid instead marks text that named no error.
enum class JobError : int32_t {
    invalid = -1,
    none = 0,
    ioError = 1,
    fileSystemError = 2,
    unknownError = 3,
};

// Has no invalid member, so 0, the default of a new Storage, cannot be told from a type never set.
enum class StorageDeviceType : int32_t { internal = 0, usb = 1 };

// What an ingestion does with files that already exist at the destination.
enum class IngestionOverwrite : int32_t {
    invalid = -1,
    skip = 0,
    overwrite = 1,
    overwriteOld = 2,
    cancel = 3,
};

template <>
struct EnumNames<JobType> {
    static constexpr EnumName<JobType> table[] = {
        {JobType::invalid, "invalid"},
        {JobType::ingestion, "ingestion"},
        {JobType::ejection, "ejection"},
    };
};
template <>
struct EnumNames<JobResult> {
    static constexpr EnumName<JobResult> table[] = {
        {JobResult::invalid, "invalid"},       {JobResult::inProgress, "inProgress"},
        {JobResult::succeeded, "succeeded"},   {JobResult::cancelling, "cancelling"},
        {JobResult::cancelled, "cancelled"},   {JobResult::failed, "failed"},
    };
};
template <>
struct EnumNames<JobError> {
    static constexpr EnumName<JobError> table[] = {
        {JobError::invalid, "invalid"},
        {JobError::none, "none"},
        {JobError::ioError, "ioError"},
        {JobError::fileSystemError, "fileSystemError"},
        {JobError::unknownError, "unknownError"},
    };
};
template <>
struct EnumNames<StorageDeviceType> {
    static constexpr EnumName<StorageDeviceType> table[] = {
        {StorageDeviceType::internal, "internal"},
        {StorageDeviceType::usb, "usb"},
    };
};
template <>
struct EnumNames<IngestionOverwrite> {
    // These texts are what callers pass to Storage::ingest, so changing one breaks them.
    // "overwriteOld" gives 2; "replace" has no row and gives the fallback, -1, which is not an
    // accepted mode.
    static constexpr EnumName<IngestionOverwrite> table[] = {
        {IngestionOverwrite::invalid, "invalid"},
        {IngestionOverwrite::skip, "skip"},
        {IngestionOverwrite::overwrite, "overwrite"},
        {IngestionOverwrite::overwriteOld, "overwriteOld"},
        {IngestionOverwrite::cancel, "cancel"},
    };
};

template <>
struct VariantEnumTraits<JobType> {
    static constexpr JobType fallback = JobType::invalid;
    static constexpr const char* message = "Invalid job type";
};
template <>
struct VariantEnumTraits<JobResult> {
    static constexpr JobResult fallback = JobResult::invalid;
    static constexpr const char* message = "Invalid job result";
};
template <>
struct VariantEnumTraits<JobError> {
    static constexpr JobError fallback = JobError::invalid;
    static constexpr const char* message = "Invalid job error";
};
template <>
struct VariantEnumTraits<IngestionOverwrite> {
    static constexpr IngestionOverwrite fallback = IngestionOverwrite::invalid;
    static constexpr const char* message = "Invalid ingestion override";
};

} // namespace tessarine
