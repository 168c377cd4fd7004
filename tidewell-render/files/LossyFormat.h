#pragma once

#include <optional>
#include <string>

namespace tidewell::render
{
/** The compressed formats the tool delivers, each encoded by FFmpeg's libraries. */
enum class LossyCodec
{
    mp3,
    opus,
    vorbis,
    aac,
};

/** How a compressed file is encoded: the codec, its bit rate and, for MP3, whether the rate
    is held constant or is the average that LAME's variable-rate quality aims at. */
struct EncodingSettings
{
    LossyCodec codec = LossyCodec::mp3;
    int bitRateKbps = 128;
    bool variableBitRate = false;
};

/** A lossy output's bit rate: --bitrate's kb/s (absent: the format's default) and --vbr. */
struct BitRateChoice
{
    std::optional<int> kbps;
    bool variable = false;
};

/** The lowest and highest bit rate --bitrate takes for a codec, per file (all channels). */
int lowestBitRateKbps (LossyCodec codec) noexcept;
int highestBitRateKbps (LossyCodec codec) noexcept;

/** The bit rate a file of this codec is written at when --bitrate is not given. */
int defaultBitRateKbps (LossyCodec codec, int channels) noexcept;

/** LAME's variable-rate quality (0 best .. 9 smallest) whose files average nearest `kbps`. */
int lameQualityFor (int kbps) noexcept;

/** The codec's name in messages: "MP3", "Opus", "Vorbis", "AAC". */
const char* codecName (LossyCodec codec) noexcept;
} // namespace tidewell::render
