#pragma once

#include "tidewell-render/files/CarriedTags.h"
#include "tidewell-render/files/TagFile.h"

#include <optional>

namespace tidewell::render
{
/** ReplayGain 2.0's reference: a track played at its gain is heard at -18 LUFS. */
constexpr double replayGainReferenceLufs = -18.0;

/** Opus's R128 tags are relative to EBU R 128's -23 LUFS (RFC 7845). */
constexpr double opusReferenceLufs = -23.0;

/** Adds the finished file's loudness tags as players read them: REPLAYGAIN_TRACK_GAIN
    ("-2.04 dB") and REPLAYGAIN_TRACK_PEAK (the true peak, linear), or for Opus
    R128_TRACK_GAIN (Q7.8 fixed point, in 1/256 dB). Nothing if the loudness was not measured. */
void addLoudnessTags (CarriedTags& tags, TagContainer container, std::optional<double> integratedLufs, std::optional<double> truePeakDb);
} // namespace tidewell::render
