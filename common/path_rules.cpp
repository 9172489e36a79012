/*
 * Parses, builds and compares Windows paths held as UTF-8 text, using only byte searches for
 * backslashes, dots, quotes and semicolons. Edit-box text passes through piece_end, trimming and
 * quote removal into a list without repeats, and join_path_list turns such a list back into one
 * text, quoting any path that holds ";". Comparisons fold ASCII case through folded_case, and the
 * natural order walks both texts, reading each run of digits as a number. The partial-file helpers
 * build temporary names from a fixed prefix and suffix, either from a process and a counter or
 * from a hash of the final file's name.
 */
#include "common/path_rules.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "common/unicode.h"

namespace {
constexpr char blanks[] = " \t\r\n";
constexpr char partial_file_prefix[] = "~velmora-";
constexpr char partial_file_suffix[] = ".part";

Text trimmed(const Text& piece)
{
    // A piece made only of blanks gives the empty text; otherwise the piece runs from its first
    // non-blank to its last.
    const auto first = piece.find_first_not_of(blanks);
    if (first == Text::npos)
        return Text();
    return piece.substr(first, piece.find_last_not_of(blanks) - first + 1);
}

Text without_surrounding_quotes(const Text& path)
{
    // Quotes are removed only when they are at both ends and the text is at least two long, so a
    // lone '"' stays.
    return path.size() >= 2 && path.front() == '"' && path.back() == '"' ? path.substr(1, path.size() - 2) : path;
}

// Where the piece that starts at start ends: at the first ";" outside double quotes.
Text::size_type piece_end(const Text& text, Text::size_type start)
{
    // Each quote toggles the quoted flag. An unclosed quote therefore makes the rest of the text
    // one piece.
    bool quoted_part = false;
    for (auto position = start; position < text.size(); ++position) {
        if (text[position] == '"')
            quoted_part = !quoted_part;
        else if (text[position] == ';' && !quoted_part)
            return position;
    }
    return text.size();
}

bool starts_with_ignoring_case(const Text& name, const Text& prefix)
{
    return name.size() >= prefix.size() && same_path(name.substr(0, prefix.size()), prefix);
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The run of digits that starts at position, without its leading zeros; position moves past it.
std::string_view number_at(std::string_view text, std::size_t& position)
{
    const std::size_t start = position;
    while (position < text.size() && is_digit(text[position]))
        ++position;
    const std::string_view digits = text.substr(start, position - start);
    // "007" gives "7". With "000", find_first_not_of gives npos, min turns that into the size, and
    // the view becomes empty.
    return digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
}

// Numbers of any length: more digits is more, else digit by digit.
std::strong_ordering compare_numbers(std::string_view a, std::string_view b)
{
    // "10" against "9": two digits against one, so 10 sorts after 9. Digit strings of equal length
    // compare byte by byte, which matches their numeric order.
    if (a.size() != b.size())
        return a.size() <=> b.size();
    return a.compare(b) <=> 0;
}

// Byte by byte, which for UTF-8 is the order of the characters, but digits by number.
std::strong_ordering compare_naturally(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            // When the numbers are equal, number_at has already moved i and j past their runs, and
            // the runs may differ in length ("01" against "1").
            if (const auto order = compare_numbers(number_at(a, i), number_at(b, j)); order != 0)
                return order;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) <=> static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    // When one side runs out, the side with bytes left is greater, so "msg" sorts before "msg2".
    return (a.size() - i) <=> (b.size() - j);
}
}  // namespace

Text folder_part(const Text& path)
{
    const auto last_backslash = path.rfind('\\');
    return last_backslash == Text::npos ? Text() : path.substr(0, last_backslash + 1);
}

Text directory_of(const Text& path)
{
    const Text folder = folder_part(path);
    // "C:\" gives "C:".
    return folder.empty() ? Text() : folder.substr(0, folder.size() - 1);
}

Text file_name_of(const Text& path)
{
    return path.substr(folder_part(path).size());
}

Text file_stem_of(const Text& path)
{
    const Text name = file_name_of(path);
    const auto dot = name.rfind('.');
    // ".silk" stays whole because its only dot is at position 0, and "a.b.c" gives "a.b".
    return dot == Text::npos || dot == 0 ? name : name.substr(0, dot);
}

Text path_in_directory(const Text& directory, const Text& name)
{
    return directory + "\\" + name;
}

Text without_trailing_backslash(const Text& folder)
{
    const Text parent = directory_of(folder);
    // "E:\voice\" has the parent "E:\voice", which rebuilds to "E:\voice\", so the parent is
    // returned. "E:\voice" has the parent "E:", which rebuilds to "E:\", so the input stays
    // unchanged.
    return !parent.empty() && path_in_directory(parent, Text()) == folder ? parent : folder;
}

Text folded_case(const Text& path)
{
    Text result = path;
    std::ranges::transform(result, result.begin(), fold_ascii_case);
    return result;
}

bool same_path(const Text& a, const Text& b)
{
    return folded_case(a) == folded_case(b);
}

bool ends_with_ignoring_case(const Text& name, const Text& suffix)
{
    return name.size() >= suffix.size() && same_path(name.substr(name.size() - suffix.size()), suffix);
}

bool natural_order_less(const Text& a, const Text& b)
{
    const Text folded_a = folded_case(a);
    const Text folded_b = folded_case(b);
    if (const auto order = compare_naturally(folded_a, folded_b); order != 0)
        return order < 0;
    // Texts that compare equal are ordered by their folded form and then their original bytes.
    // "msg01" and "msg1" compare equal as numbers, but in folded form '0' comes before '1'. "A"
    // comes before "a" by their original bytes.
    return std::tie(folded_a, a) < std::tie(folded_b, b);
}

Text quoted(const Text& path)
{
    return "\"" + path + "\"";
}

Text cleaned_path(const Text& typed)
{
    return trimmed(without_surrounding_quotes(trimmed(typed)));
}

std::vector<Text> split_path_list(const Text& text)
{
    std::vector<Text> paths;
    std::set<Text> seen;
    Text::size_type start = 0;
    // Using <= lets a trailing ";" produce one last empty piece, which is then dropped. An empty
    // text yields no paths.
    while (start <= text.size()) {
        const auto end = piece_end(text, start);
        const Text piece = cleaned_path(text.substr(start, end - start));
        // seen holds folded forms, so "C:\A" and "c:\a" count once, and the first spelling is
        // kept.
        if (!piece.empty() && seen.insert(folded_case(piece)).second)
            paths.push_back(piece);
        start = end + 1;
    }
    return paths;
}

Text join_path_list(const std::vector<Text>& paths)
{
    // A single path is returned without quotes, even when it holds ";". An empty list gives the
    // empty text.
    if (paths.size() == 1)
        return paths.front();
    Text text;
    for (const Text& path : paths)
        text += (text.empty() ? "" : ";") + (path.find(';') == Text::npos ? path : quoted(path));
    return text;
}

Text selection_from_dialog(const Text& all, bool several_files)
{
    const Text first = all.substr(0, all.find('\0'));
    if (!several_files)
        return first;
    // The buffer "C:\dir", "a.wav", "b.wav", each ended by a zero byte, gives
    // "C:\dir\a.wav;C:\dir\b.wav". The root "C:\" becomes "C:" first, so names join it as
    // "C:\a.wav".
    const Text folder = without_trailing_backslash(first);
    std::vector<Text> paths;
    auto start = first.size() + 1;
    while (start < all.size() && all[start] != '\0') {
        // min covers a buffer whose last name has no zero byte after it.
        const auto end = std::min(all.find('\0', start), all.size());
        paths.push_back(path_in_directory(folder, all.substr(start, end - start)));
        start = end + 1;
    }
    return join_path_list(paths);
}

Text partial_file_name(unsigned long process_id, long number)
{
    // Process 4120 with number 7 puts "4120-7" between the prefix and the suffix.
    return partial_file_prefix + std::to_string(process_id) + "-" + std::to_string(number) + partial_file_suffix;
}

Text partial_file_pattern()
{
    return Text(partial_file_prefix) + "*" + partial_file_suffix;
}

bool is_partial_file_name(const Text& name)
{
    const Text prefix = partial_file_prefix;
    const Text suffix = partial_file_suffix;
    // The length check keeps the prefix and suffix from overlapping in a short name.
    return name.size() >= prefix.size() + suffix.size() && starts_with_ignoring_case(name, prefix)
        && ends_with_ignoring_case(name, suffix);
}

Text partial_file_path_for(const Text& final_path)
{
    // FNV-1a, 64 bits: a name of one folder meets another's digits by chance once in 2^64.
    std::uint64_t hash = 14695981039346656037ull;
    // Only the folded file name is hashed, so names that differ only in case give the same digits.
    // The folder part is joined on afterwards.
    for (const char byte : folded_case(file_name_of(final_path)))
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    char digits[17];
    // %016llx writes 16 lowercase hex digits, padded with zeros; the 17th byte holds the
    // terminator.
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return folder_part(final_path) + partial_file_prefix + digits + partial_file_suffix;
}

Text extended_length_path(const Text& path)
{
    // CreateDirectory's limit, 12 below that of files, so that a name fits after a folder.
    constexpr std::size_t longest_plain_path = 247;
    // The limit counts UTF-16 units, so the length is measured after conversion, with invalid
    // sequences replaced.
    const std::size_t utf16_length = utf16_from_utf8(path, invalid_sequences::replace)->size();
    if (utf16_length <= longest_plain_path || path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\"))
        return path;
    Text backslashed = path;
    std::ranges::replace(backslashed, '/', '\\');
    const bool drive_path = backslashed.size() >= 3 && backslashed[1] == ':' && backslashed[2] == '\\';
    if (drive_path)
        return "\\\\?\\" + backslashed;
    if (backslashed.starts_with("\\\\"))
        return "\\\\?\\UNC\\" + backslashed.substr(2);
    return path;
}
