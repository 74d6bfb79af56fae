#pragma once

#include <string>

namespace garvish {

// A failure as a value: handed to a delegate, shown to the user, never thrown across the
// logic's interfaces.
struct Error {
    std::string domain;
    int code = 0;
    std::string localizedDescription;

    static Error errorWithDomainCodeDescription(std::string domain, int code,
                                                std::string description) {
        return Error{std::move(domain), code, std::move(description)};
    }

    friend bool operator==(const Error&, const Error&) = default;
};

// The domain of errors that come from the operating system (code is errno).
inline constexpr const char* kPosixErrorDomain = "NSPOSIXErrorDomain";

// An error for the current errno-style code `err`, described as "what: strerror(err)".
Error posixError(int err, const std::string& what);

}  // namespace garvish
