#include "file_names.h"

#ifdef _WIN32
#include "common/unicode.h"

namespace {
std::wstring wide(const char* utf8)
{
    const std::u16string utf16 = *utf16_from_utf8(utf8, invalid_sequences::replace);
    return std::wstring(utf16.begin(), utf16.end());
}
}  // namespace

std::FILE* open_file(const char* path, const char* mode)
{
    return _wfopen(wide(path).c_str(), wide(mode).c_str());
}

std::vector<std::string> utf8_arguments(int argc, const wchar_t* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const std::wstring_view argument = argv[i];
        arguments.push_back(
            *utf8_from_utf16(std::u16string(argument.begin(), argument.end()), invalid_sequences::replace));
    }
    return arguments;
}
#else
std::FILE* open_file(const char* path, const char* mode)
{
    return std::fopen(path, mode);
}
#endif
