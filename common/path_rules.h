#pragma once
// How the program reads, builds and compares Windows paths, kept as UTF-8 texts.
// Portable: no system calls. UTF-8 never uses a byte below 0x80 inside a
// character, so a byte search finds only real backslashes, dots, quotes and ";".
#include <vector>

#include "common/text.h"

// The path up to and including its last backslash; empty without one.
Text folder_part(const Text& path);
// The folder part without the backslash that ends it: the bare drive (C:) for a
// file in a drive's root, and the empty text when there is no backslash.
Text directory_of(const Text& path);
// What follows the last backslash.
Text file_name_of(const Text& path);
// The file name without its extension: up to its last dot, unless that dot
// begins the name (".silk" has none).
Text file_stem_of(const Text& path);
// folder + "\" + name.
Text path_in_directory(const Text& directory, const Text& name);
// The folder without a backslash that ends it ("E:\voice\" gives "E:\voice", "E:\"
// gives "E:"), so that a name joins it with one backslash.
Text without_trailing_backslash(const Text& folder);

// Windows compares file names without regard to case; folding ASCII letters
// covers the names the program meets twice (typed and found, ".SILK" and ".silk").
Text folded_case(const Text& path);
bool same_path(const Text& a, const Text& b);
bool ends_with_ignoring_case(const Text& name, const Text& suffix);
// The order a user expects of names such as msg2 and msg10: without regard to case, and
// each run of digits compared as the number it stands for. Names that differ in nothing
// else (msg01 and msg1, A and a) still get a fixed order.
bool natural_order_less(const Text& a, const Text& b);

// A path between double quotes, so that a blank or a ";" in it does not split it.
Text quoted(const Text& path);

// A path as a user types or pastes it: the blanks around it and the double
// quotes that Explorer's "Copy as path" puts around it are removed.
Text cleaned_path(const Text& typed);
// The edit box's text as separate paths: the pieces between ";" (a ";" between
// double quotes belongs to its path), each cleaned; empty pieces and repeated
// paths are dropped.
std::vector<Text> split_path_list(const Text& text);
// The reverse: several paths apart by ";", a path that holds ";" between double
// quotes. A single path is given as it is.
Text join_path_list(const std::vector<Text>& paths);
// The open-file dialog's buffer after a choice: either one full path, or (several
// files chosen) the folder and then the bare names, each ended by a zero byte.
// Gives the chosen paths as the edit box holds them.
Text selection_from_dialog(const Text& buffer, bool several_files);

// What a file that is still being written is called (temporary PCM, MP3 before
// its rename): "~velmora-<process>-<number>.part". A killed run leaves such
// files, which later runs recognise, never take as input, and remove once old.
Text partial_file_name(unsigned long process_id, long number);
// The pattern that finds them with the system's wildcard search.
Text partial_file_pattern();
bool is_partial_file_name(const Text& name);
// The partial file that stands for an MP3 while it is converted, in the MP3's
// folder: "~velmora-<16 hex digits>.part", the digits drawn from the MP3's name
// without regard to case. Every running program that plans that MP3 arrives at
// this one name, so whoever holds the file is converting it; a hash keeps the
// name short whatever the MP3's name is.
Text partial_file_path_for(const Text& final_path);

// The path in the form the system takes beyond its old limit of 260 characters
// (\\?\C:\..., \\?\UNC\server\share\...), for a full path that comes near that
// limit; other paths as they are. Slashes become backslashes in that form,
// which the system no longer reads for it.
Text extended_length_path(const Text& path);
