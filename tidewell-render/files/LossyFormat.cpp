#include "tidewell-render/files/LossyFormat.h"

#include <cstdlib>
#include <iterator>

namespace tidewell::render
{
namespace
{
struct CodecFacts
{
    LossyCodec codec;
    const char* name;
    int lowestKbps, highestKbps, monoKbps, stereoKbps;
};

// Defaults are what the field publishes speech and music at: a podcast's 64 kb/s mono and
// 128 kb/s stereo MP3, Opus's transparent rates, the usual AAC rates.
constexpr CodecFacts codecs[] = {
    { LossyCodec::mp3, "MP3", 32, 320, 64, 128 },
    { LossyCodec::opus, "Opus", 6, 510, 48, 96 },
    { LossyCodec::vorbis, "Vorbis", 48, 500, 80, 128 },
    { LossyCodec::aac, "AAC", 32, 320, 64, 128 },
};

const CodecFacts& factsOf (LossyCodec codec) noexcept
{
    for (const auto& facts : codecs)
        if (facts.codec == codec)
            return facts;

    return codecs[0];
}

// The average rates of LAME 3.100's -V0 .. -V9 on stereo music at 44.1 kHz.
constexpr int lameAverageKbps[] = { 245, 225, 190, 175, 165, 130, 115, 100, 85, 65 };
} // namespace

int lowestBitRateKbps (LossyCodec codec) noexcept { return factsOf (codec).lowestKbps; }
int highestBitRateKbps (LossyCodec codec) noexcept { return factsOf (codec).highestKbps; }
const char* codecName (LossyCodec codec) noexcept { return factsOf (codec).name; }

int defaultBitRateKbps (LossyCodec codec, int channels) noexcept
{
    return channels == 1 ? factsOf (codec).monoKbps : factsOf (codec).stereoKbps;
}

int lameQualityFor (int kbps) noexcept
{
    int best = 0;

    for (int quality = 1; quality < static_cast<int> (std::size (lameAverageKbps)); ++quality)
        if (std::abs (lameAverageKbps[quality] - kbps) < std::abs (lameAverageKbps[best] - kbps))
            best = quality;

    return best;
}
} // namespace tidewell::render
