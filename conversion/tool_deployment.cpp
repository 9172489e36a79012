/*
 * Writes the decoder and encoder tool images, and the encoder's licence text, into a folder where
 * they can be run. The preferred folder is tried first, then a fallback folder. deploy_tool leaves
 * a file alone when it already holds the image; otherwise it writes a temporary file beside the
 * target and swaps it in.
 */
#include "conversion/tool_deployment.h"

#include "common/path_rules.h"
#include "conversion/file_operations.h"
#include "conversion/tool_commands.h"
#include "tool_images/tool_images.h"

bool deploy_tool(const Text& path, const ByteBlock& image)
{
    if (image.empty())
        return false;  // a build without the tool must not leave an empty file to run
    // An unchanged file is not rewritten, so a repeated deployment writes nothing.
    if (file_holds(path, image))
        return true;
    const Text partial = new_temporary_file(directory_of(path));
    if (partial.empty())
        return false;
    if (write_file(partial, image) && replace_file(partial, path))
        return true;
    // Reached only when the write or the replace failed; the temporary file is removed so no stray
    // copy stays behind.
    delete_file(partial);
    return false;
}

namespace {
std::optional<tool_paths> deploy_tools_in(const Text& directory)
{
    if (directory.empty())
        return std::nullopt;
    tool_paths tools{path_in_directory(directory, decoder_tool_name),
                     path_in_directory(directory, encoder_tool_name)};
    // The && stops at the first failure: a failed decoder leaves the encoder and licence untried.
    // The tools are returned only when all three files hold their images.
    if (deploy_tool(tools.decoder, decoder_tool_image) && deploy_tool(tools.encoder, encoder_tool_image)
        && deploy_tool(path_in_directory(directory, encoder_licence_name), encoder_licence_text))
        return tools;
    return std::nullopt;
}
}  // namespace

std::optional<tool_paths> deploy_tools_into(const Text& preferred_directory, const Text& fallback_directory)
{
    if (auto tools = deploy_tools_in(preferred_directory))
        return tools;
    // The fallback folder is created only after the preferred one has failed.
    if (fallback_directory.empty() || !create_directories(fallback_directory))
        return std::nullopt;
    return deploy_tools_in(fallback_directory);
}

std::optional<tool_paths> deploy_tools()
{
    return deploy_tools_into(run_directory(), local_tools_directory());
}
