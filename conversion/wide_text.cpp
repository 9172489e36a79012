/*
 * Converts between the program's UTF-8 text and the UTF-16 that the wide-character calls take.
 * Invalid sequences are replaced rather than failing the conversion.
 */
#include "conversion/wide_text.h"

#include "common/unicode.h"
#include "conversion/conversion_names.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide-character calls take UTF-16");

std::wstring wide(std::string_view text)
{
    const std::u16string utf16 = *utf16_from_utf8(text, invalid_sequences::replace);
    // wchar_t and char16_t have the same size, so copying each unit keeps the UTF-16 intact.
    return std::wstring(utf16.begin(), utf16.end());
}

Text from_wide(std::wstring_view text)
{
    return *utf8_from_utf16(std::u16string(text.begin(), text.end()), invalid_sequences::replace);
}

std::wstring system_path(const Text& path)
{
    return wide(extended_length_path(path));
}
