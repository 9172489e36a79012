// Feeds arbitrary bytes to the decoder tool's AMR path as a voice file: the magic line check,
// the frame reader, opencore-amr's decoders and the SILK library's resampler, with every output
// buffer sized exactly, so that the address sanitizer sees any access outside it.
#include "amr_codec.h"
#include "amr_container.h"

#include "silk_output_resampler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t output_rates[] = {8000, 16000, 24000, 44100, 48000, 12000, 32000, 11000};

// The first byte chooses the output rate; the rest is the file.
void decode_file(const uint8_t *data, size_t size)
{
    const int32_t rate = output_rates[data[0] % (sizeof output_rates / sizeof output_rates[0])];
    std::FILE *file = fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "rb");
    if (file == nullptr)
        return;
    if (const std::optional<amr_band> band = read_amr_magic(file)) {
        amr_codec codec(*band);
        silk::output_resampler resampler;
        if (!resampler.set_rates(amr_sample_rate(*band), rate))
            std::abort();
        std::vector<int16_t> decoded(static_cast<size_t>(codec.samples_per_frame()));
        std::vector<int16_t> out(static_cast<size_t>(rate / amr_frames_per_second));
        amr_frame frame;
        while ((frame = read_amr_frame(file, *band)).status == amr_frame_status::whole
               || frame.status == amr_frame_status::truncated) {
            codec.decode(frame, decoded.data());
            if (resampler.convert(decoded.data(), codec.samples_per_frame(), out.data())
                != static_cast<int32_t>(out.size()))
                std::abort();
        }
    } else if (std::ftell(file) != 0) {
        std::abort();  // a file that is no AMR must be left at its start for the SILK check
    }
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 0)
        decode_file(data, size);
    return 0;
}
