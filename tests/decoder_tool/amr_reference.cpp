// Test-only reference for the decoder tool's AMR output: decodes an AMR file the plain way the
// tool must match bit for bit, every frame by opencore-amr's own decoder, then the whole signal
// at once through the SILK library's resampler.
//
//   amr_reference <in.amr> <output rate> <out.pcm>
#include "amr_codec.h"
#include "amr_container.h"

#include "silk_output_resampler.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrwb/dec_if.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Any failure to open, to write every byte or to close ends the process with status 1.
void write_bytes(const char *path, const void *data, size_t size)
{
    std::FILE *file = std::fopen(path, "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::fprintf(stderr, "amr_reference: cannot write %s\n", path);
        std::exit(1);
    }
}

// Converts the whole signal in one call into a buffer of exactly in.size() * out_hz / in_hz
// samples, truncated.
std::vector<int16_t> resampled(const std::vector<int16_t> &in, int in_hz, int out_hz)
{
    silk::output_resampler resampler;
    if (!resampler.set_rates(in_hz, out_hz)) {
        std::fprintf(stderr, "amr_reference: cannot convert %d Hz to %d Hz\n", in_hz, out_hz);
        std::exit(1);
    }
    // The product is formed in 64 bits so that a long input at a high rate cannot overflow int32.
    std::vector<int16_t> out(static_cast<size_t>(static_cast<int64_t>(in.size()) * out_hz / in_hz));
    resampler.convert(in.data(), static_cast<int32_t>(in.size()), out.data());
    return out;
}

// Decodes frames until the reader stops reporting them whole, then accepts the file only if it
// stopped at a clean end.
int reference(const char *amr_path, int out_hz, const char *out_path)
{
    std::FILE *input = std::fopen(amr_path, "rb");
    // A file that cannot be opened is reported the same way as one without the magic line.
    const std::optional<amr_band> band = input ? read_amr_magic(input) : std::nullopt;
    if (!band) {
        std::fprintf(stderr, "amr_reference: %s is no AMR file\n", amr_path);
        return 1;
    }
    const bool narrow = *band == amr_band::narrow;
    void *state = narrow ? Decoder_Interface_init() : D_IF_init();
    std::vector<int16_t> decoded;
    amr_frame frame;
    while ((frame = read_amr_frame(input, *band)).status == amr_frame_status::whole) {
        int16_t samples[amr_max_codec_samples];
        narrow ? Decoder_Interface_Decode(state, frame.bytes, samples, 0) : D_IF_decode(state, frame.bytes, samples, 0);
        // Only rate / amr_frames_per_second samples are taken from the buffer for each frame.
        decoded.insert(decoded.end(), samples, samples + amr_sample_rate(*band) / amr_frames_per_second);
    }
    narrow ? Decoder_Interface_exit(state) : D_IF_exit(state);
    std::fclose(input);
    // A truncated or otherwise damaged frame rejects the whole file, and no output is written.
    if (frame.status != amr_frame_status::end_of_stream) {
        std::fprintf(stderr, "amr_reference: %s holds a damaged frame\n", amr_path);
        return 1;
    }
    const std::vector<int16_t> out = resampled(decoded, amr_sample_rate(*band), out_hz);
    write_bytes(out_path, out.data(), out.size() * sizeof out[0]);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A wrong argument count prints usage and returns 2; std::atoi reads a non-numeric rate as 0.
    if (argc != 4) {
        std::fprintf(stderr, "usage: amr_reference <in.amr> <output rate> <out.pcm>\n");
        return 2;
    }
    return reference(argv[1], std::atoi(argv[2]), argv[3]);
}
