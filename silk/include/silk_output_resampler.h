// The library's output sample-rate converter on its own, for 16-bit mono signals that do not
// come out of the SILK decoder (AMR voice files, for one): they are brought to the output rate
// by the same filters as SILK frames.
#ifndef SILK_OUTPUT_RESAMPLER_H
#define SILK_OUTPUT_RESAMPLER_H

#include <cstdint>
#include <memory>

namespace silk {

struct resampler_state;

class output_resampler {
public:
    output_resampler();
    ~output_resampler();
    output_resampler(const output_resampler &) = delete;
    output_resampler &operator=(const output_resampler &) = delete;

    // False, leaving the converter unusable, for a rate outside 8000 to 192000 Hz.
    bool set_rates(int32_t input_hz, int32_t output_hz);

    // Converts in_count samples into out, which must not overlap in, and yields
    // in_count * output_hz / input_hz, the number of samples written, or -1 when the rates were
    // never set. Both rates must be multiples of 100 Hz for out to need no more room than that:
    // at other rates the filters write a little beyond the count. The filter state runs on from call to call, so a signal converted in pieces
    // comes out as if converted whole.
    int32_t convert(const int16_t *in, int32_t in_count, int16_t *out);

private:
    std::unique_ptr<resampler_state> state_;
    int32_t input_hz_ = 0;
    int32_t output_hz_ = 0;
};

} // namespace silk

#endif
