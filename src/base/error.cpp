/*
 * Names errors and translates errno values. The name cases expand from base/errors.def, as the
 * enum itself does, so a new entry there reaches both.
 */
#include "base/error.h"

#include <cerrno>

namespace halvren {

std::string_view errorName(Error error) {
    switch (error) {
#define HV_ERROR(name) \
    case Error::name:  \
        return #name;
#include "base/errors.def"
#undef HV_ERROR
    }
    // Reached only by a value outside the enum, since each listed name returns above.
    return "Unexpected";
}

Error errorFromErrno(int errnoValue) {
    switch (errnoValue) {
        case ENOENT: return Error::FileNotFound;
        case ENOTDIR: return Error::NotDir;
        case EISDIR: return Error::IsDir;
        case EACCES:
        case EPERM: return Error::AccessDenied;
        case ENOMEM: return Error::OutOfMemory;
        case ENOSPC: return Error::NoSpaceLeft;
        case ENAMETOOLONG: return Error::NameTooLong;
        case EEXIST: return Error::PathAlreadyExists;
        case EFBIG: return Error::FileTooBig;
        case EIO: return Error::InputOutput;
        case ENODEV:
        case ENXIO: return Error::NoDevice;
        case EBUSY: return Error::FileBusy;
        case EROFS: return Error::ReadOnlyFileSystem;
        case EDQUOT: return Error::DiskQuota;
        case EINVAL: return Error::BadPathName;
        // Any errno without a case of its own ends here, 0 included.
        default: return Error::Unexpected;
    }
}

}  // namespace halvren
