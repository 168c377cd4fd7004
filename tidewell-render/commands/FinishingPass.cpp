#include "tidewell-render/commands/FinishingPass.h"

#include "finishing/Decibels.h"
#include "finishing/LevelMeter.h"
#include "finishing/LimitingForecast.h"
#include "finishing/TpdfDither.h"
#include "tidewell-render/commands/LatencyStream.h"
#include "tidewell-render/files/DecodedFileReader.h"
#include "tidewell-render/files/SoundFileReader.h"
#include "tidewell-render/files/SoundFileWriter.h"
#include "tidewell-render/presentation/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace tidewell::render
{
namespace
{
constexpr int blockFrames = 4096;
constexpr int maxPasses = 8;
constexpr double lowestLoudnessPerGain = 0.2; // LU gained per dB of gain, at the least, when limiting hard
constexpr double ceilingStepDb = 0.02; // taken off again beyond what the meter saw over the ceiling
// An encoder's peaks move by about a tenth of a dB from one encoding to the next, so a lossy
// file's ceiling comes down in steps at least that large, or it would creep down for ever.
constexpr double encodedCeilingStepDb = 0.1;
constexpr double unusedHeadroomDb = 0.3; // a lossy file this far under the ceiling has its limiter raised

struct PassResult
{
    Loudness written, preEncode;
    bool encoded = false;
    TruePeakLimiter::Statistics limiter;
    std::vector<float> reductionDb, levelsDb;
};

/** What a lossy file holds once decoded, as a player hears it: the encoder moves peaks and
    loudness, so its figures are those of the decoded file, not of what went in. */
Loudness measureDecoded (const std::string& path, const std::string& shownName)
{
    DecodedFileReader reader (path, shownName);
    LoudnessMeter meter (reader.channels(), reader.sampleRate(), LoudnessMeter::peaksForFinishing (reader.sampleRate()), LoudnessMeter::Blocks::bounded);
    std::vector<float> block (static_cast<std::size_t> (blockFrames * reader.channels()));

    while (const auto got = reader.read (block.data(), blockFrames))
        meter.add (block.data(), got);

    return meter.result();
}

/** One pass over the leveled file: gain, limiter (latency taken off), dither, write, measure. */
PassResult runPass (const std::string& leveledPath, double gainDb, double ceilingDb, const WriterFactory& openWriter,
                    int ditherBits, ProgressBar* progress)
{
    SoundFileReader reader (leveledPath);
    const auto channels = reader.channels();
    const auto sampleRate = reader.sampleRate();
    auto writer = openWriter();
    LoudnessMeter meter (channels, sampleRate, LoudnessMeter::peaksForFinishing (sampleRate), LoudnessMeter::Blocks::bounded);
    LevelMeter levels (sampleRate);
    TpdfDither dither (ditherBits > 0 ? ditherBits : 16);

    TruePeakLimiter limiter;
    TruePeakLimiter::Settings settings;
    settings.sampleRate = sampleRate;
    settings.channels = channels;
    settings.maxBlockFrames = blockFrames;
    settings.ceilingDb = ceilingDb;
    limiter.prepare (settings);

    const auto gain = static_cast<float> (gainFromDecibels (gainDb));
    const auto hopFrames = std::max (1, static_cast<int> (std::lround (LevelMeter::hopSeconds * sampleRate)));
    std::vector<float> interleaved (static_cast<std::size_t> (blockFrames * channels));
    std::vector<std::vector<float>> planar (static_cast<std::size_t> (channels), std::vector<float> (blockFrames));
    std::vector<float*> planarPointers;

    for (auto& channel : planar)
        planarPointers.push_back (channel.data());

    PassResult result;
    float hopLowestGain = 1.0f;
    int framesInHop = 0;

    // Past the end the limiter is fed silence until its delayed audio has come out.
    const auto process = [&] (int got, int frames) {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frames; ++i)
                planar[static_cast<std::size_t> (ch)][static_cast<std::size_t> (i)] = i < got ? gain * interleaved[static_cast<std::size_t> (i * channels + ch)] : 0.0f;

        limiter.process (planarPointers.data(), frames);
    };

    const auto emit = [&] (int first, int count, std::int64_t framesWritten) {
        for (int i = 0; i < count; ++i)
        {
            for (int ch = 0; ch < channels; ++ch)
                interleaved[static_cast<std::size_t> (i * channels + ch)] = planar[static_cast<std::size_t> (ch)][static_cast<std::size_t> (first + i)];

            hopLowestGain = std::min (hopLowestGain, limiter.appliedGains()[first + i]);

            if (++framesInHop == hopFrames)
            {
                result.reductionDb.push_back (-20.0f * std::log10 (hopLowestGain));
                hopLowestGain = 1.0f;
                framesInHop = 0;
            }
        }

        if (count > 0)
        {
            if (ditherBits > 0)
                dither.apply (interleaved.data(), count * channels);

            meter.add (interleaved.data(), count);
            levels.add (interleaved.data(), channels, count);
            writer->write (interleaved.data(), count);
        }

        if (progress != nullptr)
            progress->update (framesWritten);
    };

    streamThroughLatency (reader, interleaved.data(), blockFrames, limiter.latencyFrames(), StageBlocks::asNeeded, process, emit);

    writer->close();

    result.encoded = writer->encodes();
    result.preEncode = meter.result();
    result.written = result.encoded ? measureDecoded (writer->writtenPath(), writer->shownPath()) : meter.result();
    result.limiter = limiter.statistics();
    result.levelsDb = levels.windowLevelsDb();
    return result;
}
} // namespace

FinishingResult finishLeveledFile (const std::string& leveledPath, const Loudness& leveled, const FinishingTarget& target,
                                   const LimitingForecast* forecast, const WriterFactory& openWriter, int ditherBits,
                                   ProgressBar* progress)
{
    FinishingResult result;
    const bool aimsAtLoudness = target.loudnessLufs.has_value() && leveled.integratedLufs.has_value();
    const auto wantedLu = aimsAtLoudness ? *target.loudnessLufs - *leveled.integratedLufs : 0.0;
    auto limiterCeilingDb = target.truePeakDb - target.encoderHeadroomDb;
    struct Tried
    {
        double gainDb, loudnessLufs, ceilingDb; // a pass's gain and limiter ceiling, and the loudness they gave (before encoding)
    };
    std::optional<Tried> previous;

    // Without limiting the gain lands exactly on the target; with it, the forecast of what the
    // limiter takes aims the first pass.
    const auto limits = leveled.truePeakDb && *leveled.truePeakDb + wantedLu > target.truePeakDb - TruePeakLimiter::safetyMarginDb;
    const auto* aim = aimsAtLoudness && limits ? forecast : nullptr;
    result.gainDb = aim != nullptr ? aim->gainForLoudnessChange (wantedLu, limiterCeilingDb) : wantedLu;

    for (result.passes = 1;; ++result.passes)
    {
        auto pass = runPass (leveledPath, result.gainDb, limiterCeilingDb, openWriter, ditherBits, progress);
        const auto achieved = pass.written.integratedLufs;
        const auto missedBy = aimsAtLoudness && achieved ? *target.loudnessLufs - *achieved : 0.0;
        result.loudnessReached = ! aimsAtLoudness || std::abs (missedBy) <= loudnessToleranceLu;
        result.finished = pass.written;
        result.limiter = pass.limiter;
        result.limiterReductionDb = std::move (pass.reductionDb);
        result.finishedLevelsDb = std::move (pass.levelsDb);
        const auto overCeiling = result.finished.truePeakDb ? *result.finished.truePeakDb - target.truePeakDb : 0.0;
        const auto passCeilingDb = limiterCeilingDb;

        if ((result.loudnessReached && overCeiling <= 0.0) || result.passes >= maxPasses)
            break;

        if (overCeiling > 0.0)
            limiterCeilingDb -= pass.encoded ? std::max (overCeiling + ceilingStepDb, encodedCeilingStepDb) : overCeiling + ceilingStepDb;

        // A lossy file that must be written again anyway, and came out of its first pass well
        // under the ceiling, gets its limiter back up by what the encoder left unused: the
        // headroom it started with is a guess, and limiting deeper than needed costs the sound.
        // Only then: later, an encoder's peaks move too much from one encoding to the next.
        if (pass.encoded && result.passes == 1 && ! result.loudnessReached && overCeiling < -unusedHeadroomDb && pass.limiter.largestReductionDb > 0.0)
            limiterCeilingDb = std::min (target.truePeakDb, limiterCeilingDb - overCeiling - encodedCeilingStepDb);

        if (result.loudnessReached)
            continue; // the same gain again, under the lower ceiling

        // Two passes under one ceiling tell how much of any extra gain the limiter takes back
        // (for a lossy file, as the samples went into the encoder: what the encoder adds or
        // takes varies by a tenth of a LU from one encoding to the next, and would tell it
        // wrong); otherwise the forecast, moved by what it missed under this pass's ceiling
        // (an encoder's loss of loudness included), tells it for the next pass's.
        const auto gainDb = result.gainDb;
        const auto beforeEncoding = pass.encoded && pass.preEncode.integratedLufs ? *pass.preEncode.integratedLufs : *achieved;

        if (previous && previous->ceilingDb == passCeilingDb && std::abs (gainDb - previous->gainDb) > 1.0e-3)
        {
            const auto loudnessPerGain = std::clamp ((beforeEncoding - previous->loudnessLufs) / (gainDb - previous->gainDb), lowestLoudnessPerGain, 1.0);
            result.gainDb += missedBy / loudnessPerGain;
        }
        else if (aim != nullptr)
        {
            const auto forecastMissedBy = *achieved - (*leveled.integratedLufs + gainDb + aim->loudnessChangeLu (gainDb, passCeilingDb));
            result.gainDb = aim->gainForLoudnessChange (wantedLu - forecastMissedBy, limiterCeilingDb);
        }
        else
            result.gainDb += missedBy;

        previous = Tried { gainDb, beforeEncoding, passCeilingDb };
    }

    return result;
}
} // namespace tidewell::render
