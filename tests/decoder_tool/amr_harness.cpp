// Test-only companion of the decoder tool for AMR: makes AMR files from raw PCM with the
// encoders of opencore-amr (narrow band) and vo-amrwbenc (wide band), and decodes them the
// plain way the tool's output must match: every frame by opencore-amr's own decoder, then the
// whole signal at once through the SILK library's resampler.
//
//   amr_harness encode nb|wb <mode> <dtx 0|1> <in.pcm> <its rate> <out.amr>
//   amr_harness reference <in.amr> <output rate> <out.pcm>
#include "amr_container.h"

#include "silk_output_resampler.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
#include <opencore-amrwb/dec_if.h>
#include <vo-amrwbenc/enc_if.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// Reads the whole file and pairs its bytes as little-endian 16-bit samples; an odd last byte is
// dropped, because the sample count is the byte count halved.
std::vector<int16_t> read_pcm(const char *path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return samples;
}

// Any failure to open, to write every byte or to close ends the process with status 1 instead of
// returning.
void write_bytes(const char *path, const void *data, size_t size)
{
    std::FILE *file = std::fopen(path, "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::fprintf(stderr, "amr_harness: cannot write %s\n", path);
        std::exit(1);
    }
}

// Converts the whole signal in one call; the result keeps exactly in.size() * out_hz / in_hz
// samples, truncated.
std::vector<int16_t> resampled(const std::vector<int16_t> &in, int in_hz, int out_hz)
{
    silk::output_resampler resampler;
    if (!resampler.set_rates(in_hz, out_hz)) {
        std::fprintf(stderr, "amr_harness: cannot convert %d Hz to %d Hz\n", in_hz, out_hz);
        std::exit(1);
    }
    // The product is taken in 64 bits because ten minutes at 48000 Hz times 48000 already passes
    // the int32 range.
    const int64_t count = static_cast<int64_t>(in.size()) * out_hz / in_hz;
    // The buffer gets out_hz / 100 spare samples, 10 ms beyond the truncated length, and is cut
    // back to count after the call.
    std::vector<int16_t> out(static_cast<size_t>(count + out_hz / 100));
    resampler.convert(in.data(), static_cast<int32_t>(in.size()), out.data());
    out.resize(static_cast<size_t>(count));
    return out;
}

// Brings the PCM to the band's own rate, encodes it frame by frame and writes the magic line
// followed by the frames.
int encode(amr_band band, int mode, int dtx, const char *pcm_path, int pcm_hz, const char *out_path)
{
    const int rate = amr_sample_rate(band);
    const std::vector<int16_t> speech = resampled(read_pcm(pcm_path), pcm_hz, rate);
    const size_t frame_samples = static_cast<size_t>(rate / amr_frames_per_second);
    std::string file = band == amr_band::narrow ? "#!AMR\n" : "#!AMR-WB\n";
    // Narrow band fixes DTX once at init, while wide band is given it again with every frame
    // below.
    void *state = band == amr_band::narrow ? Encoder_Interface_init(dtx) : E_IF_init();
    // Only whole frames are encoded: with 160 samples per frame, 500 samples make three frames and
    // the last 20 are dropped.
    for (size_t start = 0; start + frame_samples <= speech.size(); start += frame_samples) {
        unsigned char frame[amr_max_frame_bytes];
        const int size = band == amr_band::narrow
                             ? Encoder_Interface_Encode(state, static_cast<Mode>(mode), &speech[start], frame, 0)
                             : E_IF_encode(state, mode, &speech[start], frame, dtx);
        // Just the bytes the encoder reports as filled are appended.
        file.append(reinterpret_cast<const char *>(frame), static_cast<size_t>(size));
    }
    band == amr_band::narrow ? Encoder_Interface_exit(state) : E_IF_exit(state);
    write_bytes(out_path, file.data(), file.size());
    return 0;
}

int reference(const char *amr_path, int out_hz, const char *out_path)
{
    std::FILE *input = std::fopen(amr_path, "rb");
    const std::optional<amr_band> band = input ? read_amr_magic(input) : std::nullopt;
    if (!band) {
        std::fprintf(stderr, "amr_harness: %s is no AMR file\n", amr_path);
        return 1;
    }
    const bool narrow = *band == amr_band::narrow;
    void *state = narrow ? Decoder_Interface_init() : D_IF_init();
    std::vector<int16_t> decoded;
    amr_frame frame;
    // Frames are decoded while the reader reports them whole; the first other status ends the loop
    // and is checked below.
    while ((frame = read_amr_frame(input, *band)).status == amr_frame_status::whole) {
        int16_t samples[320];
        narrow ? Decoder_Interface_Decode(state, frame.bytes, samples, 0) : D_IF_decode(state, frame.bytes, samples, 0);
        // Only rate / amr_frames_per_second samples of the buffer are kept for the band in use.
        decoded.insert(decoded.end(), samples, samples + amr_sample_rate(*band) / amr_frames_per_second);
    }
    narrow ? Decoder_Interface_exit(state) : D_IF_exit(state);
    std::fclose(input);
    // A stream that stopped on anything but a clean end, such as a truncated frame, is rejected
    // and nothing is written.
    if (frame.status != amr_frame_status::end_of_stream) {
        std::fprintf(stderr, "amr_harness: %s holds a damaged frame\n", amr_path);
        return 1;
    }
    // The decoded signal is resampled as one piece, not frame by frame.
    const std::vector<int16_t> out = resampled(decoded, amr_sample_rate(*band), out_hz);
    write_bytes(out_path, out.data(), out.size() * sizeof out[0]);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    // Any band word other than wb selects narrow band, and std::atoi turns a non-numeric mode,
    // flag or rate into 0.
    if (command == "encode" && argc == 8)
        return encode(std::string(argv[2]) == "wb" ? amr_band::wide : amr_band::narrow, std::atoi(argv[3]),
                      std::atoi(argv[4]), argv[5], std::atoi(argv[6]), argv[7]);
    if (command == "reference" && argc == 5)
        return reference(argv[2], std::atoi(argv[3]), argv[4]);
    // A wrong command or argument count ends here with status 2.
    std::fprintf(stderr, "usage: amr_harness encode nb|wb <mode> <dtx> <in.pcm> <rate> <out.amr>\n"
                         "       amr_harness reference <in.amr> <output rate> <out.pcm>\n");
    return 2;
}
