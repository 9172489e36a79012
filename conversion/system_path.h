#pragma once
// A path for the system's file calls: wide, and in the extended-length form when
// it is long (extended_length_path).
#include <string>

#include "common/text.h"

std::wstring system_path(const Text& path);
