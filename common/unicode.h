#pragma once
// Texts are UTF-8 inside the program; the system's wide-character calls take
// UTF-16. These two conversions are the only bridge between them.
//
// Invalid input (a byte sequence that is not UTF-8, an unpaired surrogate) is
// either a failure (std::nullopt) or, where the caller asks for it, replaced by
// U+FFFD so that the rest of the text survives.
#include <optional>
#include <string>
#include <string_view>

enum class invalid_sequences { fail, replace };

std::optional<std::u16string> utf16_from_utf8(std::string_view utf8,
                                              invalid_sequences invalid = invalid_sequences::fail);
std::optional<std::string> utf8_from_utf16(std::u16string_view utf16,
                                           invalid_sequences invalid = invalid_sequences::fail);

#ifdef _WIN32
// The system's wide-character calls take UTF-16 in wchar_t. A sequence that cannot
// be converted becomes U+FFFD: a path spoilt that way fails to open and says so,
// where a failure here would lose the whole step.
std::wstring wide(std::string_view utf8);
std::string from_wide(std::wstring_view utf16);
#endif
