/*
 * Puts the narrow-band and wide-band opencore-amr decoders behind one type. The band fixed at
 * construction picks which library's init, decode and exit calls are made on the one state
 * pointer.
 */
#include "amr_codec.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrwb/dec_if.h>

amr_codec::amr_codec(amr_band band)
    : band_(band), state_(band == amr_band::narrow ? Decoder_Interface_init() : D_IF_init())
{
}

amr_codec::~amr_codec()
{
    if (band_ == amr_band::narrow)
        Decoder_Interface_exit(state_);
    else
        D_IF_exit(state_);
}

int amr_codec::samples_per_frame() const
{
    // For example, 8000 / 50 = 160 samples in narrow band and 16000 / 50 = 320 in wide band.
    return amr_sample_rate(band_) / amr_frames_per_second;
}

void amr_codec::decode(const amr_frame &frame, int16_t *out)
{
    // Damaged frames set the library's bad-frame flag, so the decoder conceals them.
    const int bad_frame = amr_frame_damaged(frame) ? 1 : 0;
    if (band_ == amr_band::narrow)
        Decoder_Interface_Decode(state_, frame.bytes, out, bad_frame);
    else
        D_IF_decode(state_, frame.bytes, out, bad_frame);
}
