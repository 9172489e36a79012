/*
 * Wraps resampler_state: set_rates initialises it and stores both rates, which convert then uses
 * to report how many samples it wrote.
 */
#include "silk_output_resampler.h"

#include "resampler.h"

namespace silk {

output_resampler::output_resampler() : state_(std::make_unique<resampler_state>()) {}

output_resampler::~output_resampler() = default;

bool output_resampler::set_rates(int32_t input_hz, int32_t output_hz) {
  input_hz_ = input_hz;
  output_hz_ = output_hz;
  return resampler_init(state_.get(), input_hz, output_hz) == 0;
}

int32_t output_resampler::convert(const int16_t *in, int32_t in_count, int16_t *out) {
  if (resampler_process(state_.get(), out, in, in_count) != 0) return -1;
  // Widened to 64 bits before multiplying; 160 samples at 8000 to 48000 Hz yield 960.
  return static_cast<int32_t>(static_cast<int64_t>(in_count) * output_hz_ / input_hz_);
}

} // namespace silk
