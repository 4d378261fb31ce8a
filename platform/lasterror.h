#pragma once
// The last error of a failed platform call, kept per thread as the system keeps it. The
// values are the system's own codes for the failures callers can tell apart; anything else
// is reported as `error_other_base` plus the native error number.
#include "platform/api.h"

#include <string>

namespace platform
{

enum ErrorCode : unsigned
{
    error_success = 0,
    error_file_not_found = 2,
    error_path_not_found = 3,
    error_access_denied = 5,
    error_write_protect = 19, // a read-only file system
    error_invalid_handle = 6,
    error_not_enough_memory = 8,
    error_sharing_violation = 32,
    error_invalid_parameter = 87,
    error_insufficient_buffer = 122,
    error_disk_full = 112,
    error_filename_exced_range = 206,
    error_file_too_large = 223,          // past the process's file-size limit
    error_directory_not_supported = 336, // a folder where a file was to be
    error_file_invalid = 1006,           // the file cannot be mapped (for example it is empty)
    error_invalid_window_handle = 1400,
    error_control_id_not_found = 1421,
    error_disk_quota_exceeded = 1295,
    error_resource_name_not_found = 1814,
    error_other_base = 0x20000000,
};

PLATFORM_API unsigned last_error();
PLATFORM_API void set_last_error(unsigned code);

// Records the error for a native error number and returns the recorded code.
PLATFORM_API unsigned set_last_error_from_errno(int native_error);

// The error in words for a message ("no space left on the device"), never a bare number.
PLATFORM_API std::string error_words(unsigned code);

} // namespace platform
