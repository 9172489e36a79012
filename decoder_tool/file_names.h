#pragma once
// The tool's arguments and file names are UTF-8. On Windows they arrive as UTF-16
// (wmain) and files open through the wide-character call, so that any file name
// works whatever the system's code page; elsewhere names pass as they are.
#include <cstdio>
#include <string>
#include <vector>

std::FILE* open_file(const char* path, const char* mode);

#ifdef _WIN32
// The arguments of wmain as UTF-8; a character that cannot be converted becomes U+FFFD.
std::vector<std::string> utf8_arguments(int argc, const wchar_t* const* argv);
#endif
