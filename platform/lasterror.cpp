#include "platform/lasterror.h"

#include <cerrno>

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
    case ENOENT:
        code = error_file_not_found;
        break;
    case ENOTDIR:
    case ENAMETOOLONG:
        code = error_path_not_found;
        break;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        code = error_access_denied;
        break;
    case ENOMEM:
        code = error_not_enough_memory;
        break;
    case EWOULDBLOCK:
        code = error_sharing_violation;
        break;
    case EINVAL:
        code = error_invalid_parameter;
        break;
    case ENOSPC:
    case EFBIG:
        code = error_disk_full;
        break;
    default:
        code = error_other_base + static_cast<unsigned>(native_error);
        break;
    }
    t_last_error = code;
    return code;
}

} // namespace platform
