#pragma once

#include <cstdarg>
#include <string>

namespace garvish {

// printf-style formatting into a std::string (the compiler checks the arguments).
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatStringV(const char* format, va_list args);

}  // namespace garvish
