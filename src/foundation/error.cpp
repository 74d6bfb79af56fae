/*
 * Builds errors whose text ends in the system's message: ENOENT for "cannot open x" reads "cannot
 * open x: No such file or directory".
 */
#include "foundation/error.h"

#include <cstring>

namespace garvish {

Error posixError(int err, const std::string& what) {
    return Error{kPosixErrorDomain, err, what + ": " + std::strerror(err)};
}

}  // namespace garvish
