// The AMR decoders of opencore-amr behind one face for both bands.
#ifndef DECODER_TOOL_AMR_CODEC_H
#define DECODER_TOOL_AMR_CODEC_H

#include "amr_container.h"

#include <cstdint>

// A frame of the codec's own output at most: 20 ms at 16000 Hz.
inline constexpr int amr_max_codec_samples = 320;

class amr_codec {
public:
    explicit amr_codec(amr_band band);
    ~amr_codec();
    amr_codec(const amr_codec &) = delete;
    amr_codec &operator=(const amr_codec &) = delete;

    // 20 ms at the band's own rate.
    int samples_per_frame() const;

    // Writes samples_per_frame() samples of the frame to out. NO_DATA and SID frames give the
    // codec's comfort noise or concealment; a damaged frame (amr_frame_damaged) is concealed as
    // a lost one.
    void decode(const amr_frame &frame, int16_t *out);

private:
    amr_band band_;
    void *state_;
};

#endif
