/*
 * Opens files and gathers command-line arguments by UTF-8 name: on Windows they are converted to
 * and from UTF-16, and elsewhere they pass unchanged.
 */
#include "file_names.h"

#ifdef _WIN32
#include "common/unicode.h"

std::FILE* open_file(const char* path, const char* mode)
{
    // Both the path and the mode are widened for _wfopen.
    return _wfopen(wide(path).c_str(), wide(mode).c_str());
}

std::vector<std::string> utf8_arguments(int argc, const wchar_t* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(from_wide(argv[i]));
    return arguments;
}
#else
std::FILE* open_file(const char* path, const char* mode)
{
    return std::fopen(path, mode);
}
#endif
