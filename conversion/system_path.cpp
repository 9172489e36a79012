/*
 * Turns a path into the wide form the system's file calls take.
 */
#include "conversion/system_path.h"

#include "common/path_rules.h"
#include "common/unicode.h"

std::wstring system_path(const Text& path)
{
    return wide(extended_length_path(path));
}
