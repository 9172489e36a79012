#pragma once
// The program's texts and paths are UTF-8; the system's wide-character calls
// take UTF-16. Every text crosses that boundary through these two functions.
// A sequence that cannot be converted becomes U+FFFD: a path spoilt that way
// fails to open and says so, where an exception would lose the whole step.
#include <string>
#include <string_view>

#include "common/text.h"

std::wstring wide(std::string_view text);
Text from_wide(std::wstring_view text);

// A path for the system's file calls: wide, and in the extended-length form when
// it is long (extended_length_path).
std::wstring system_path(const Text& path);
