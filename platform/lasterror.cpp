/*
 * Keeps one error code per thread and translates between native error numbers, those codes and
 * readable messages. A failing call hands errno to set_last_error_from_errno, which stores the
 * code; last_error reads it back on the same thread, and error_words turns it into text. Reading a
 * code does not clear it, so it stays until the next store.
 */
#include "platform/lasterror.h"

#include <cerrno>
#include <cstring>

namespace platform
{

namespace
{
thread_local unsigned t_last_error = error_success;
} // namespace

unsigned last_error()
{
    return t_last_error;
}

void set_last_error(unsigned code)
{
    t_last_error = code;
}

unsigned set_last_error_from_errno(int native_error)
{
    unsigned code;
    switch (native_error)
    {
    case 0:
        code = error_success;
        break;
    // The system gives ENOENT for a missing folder along the path too, so this code does not prove
    // that only the last name is absent.
    case ENOENT:
        code = error_file_not_found;
        break;
    case ENOTDIR:
        code = error_path_not_found;
        break;
    case ENAMETOOLONG:
        code = error_filename_exced_range;
        break;
    case EACCES:
    case EPERM:
        code = error_access_denied;
        break;
    case EISDIR:
        code = error_directory_not_supported;
        break;
    case EROFS:
        code = error_write_protect;
        break;
    case EDQUOT:
        code = error_disk_quota_exceeded;
        break;
    case ENOMEM:
        code = error_not_enough_memory;
        break;
    // On Linux this is the same number as EAGAIN, so a separate case for that one would not
    // compile.
    case EWOULDBLOCK:
        code = error_sharing_violation;
        break;
    case EINVAL:
        code = error_invalid_parameter;
        break;
    case ENOSPC:
        code = error_disk_full;
        break;
    case EFBIG:
        code = error_file_too_large;
        break;
    default:
        // Keeps the native number recoverable: EIO, 5 on Linux, becomes 0x20000005, and
        // error_words subtracts the base again.
        code = error_other_base + static_cast<unsigned>(native_error);
        break;
    }
    t_last_error = code;
    return code;
}

std::string error_words(unsigned code)
{
    switch (code)
    {
    case error_success:
        return "no error";
    case error_file_not_found:
        return "no such file or folder";
    case error_path_not_found:
        return "a part of the path is missing or not a folder";
    case error_access_denied:
        return "permission denied";
    case error_write_protect:
        return "the file system is read-only";
    case error_not_enough_memory:
        return "not enough memory";
    case error_sharing_violation:
        return "another program holds the file";
    case error_disk_full:
        return "no space left on the device";
    case error_disk_quota_exceeded:
        return "the disk quota is used up";
    case error_filename_exced_range:
        return "the name is too long";
    case error_file_too_large:
        return "the file is larger than the file-size limit (ulimit -f)";
    case error_directory_not_supported:
        return "a folder is in the way";
    case error_file_invalid:
        return "the file cannot be mapped";
    default:
        break;
    }
    if (code > error_other_base)
        return std::strerror(static_cast<int>(code - error_other_base));
    // Reached by codes without a case above, such as error_invalid_parameter, which reads "system
    // error 87".
    return "system error " + std::to_string(code);
}

} // namespace platform
