/*
 * Builds the text printed after a render as aligned columns, and returns it instead of printing
 * it. The leveling summary and the check for an unchanged level both derive the gain from the same
 * pair of window level lists, so the two agree on what counts as measured. The finishing summary
 * has a third column for the finished file and shows a placeholder where a figure is missing.
 * Lines about unusual samples or a missed target appear only when they apply.
 */
#include "tidewell-render/presentation/Summary.h"

#include <cmath>
#include <cstdio>

namespace tidewell::render
{
namespace
{
// A result longer than 255 characters is cut there. Paths and preset names are joined with +
// instead, so they keep their full length.
std::string format (const char* pattern, auto... values)
{
    char line[256];
    std::snprintf (line, sizeof (line), pattern, values...);
    return line;
}

// Any count other than 1 reads as stereo.
const char* channelName (int channels) { return channels == 1 ? "mono" : "stereo"; }
} // namespace

std::string renderSummary (const SummaryHeading& heading, const RenderMeasurements& measured)
{
    const auto& in = measured.input;
    const auto& out = measured.output;
    const auto gain = appliedGainRange (in.windowLevelsDb(), out.windowLevelsDb());
    // 60 s of audio processed in 2 s gives 30x; a processing time of zero gives 0x instead of a
    // division by zero.
    const auto speed = measured.processingSeconds > 0.0 ? measured.audioSeconds / measured.processingSeconds : 0.0;

    std::string text;
    text += heading.inputPath + " -> " + heading.outputPath + "\n";
    text += format ("  %.1f s, %.0f Hz, %s in, %s out, settings: %s\n", measured.audioSeconds, heading.sampleRate,
                    channelName (heading.inputChannels), channelName (heading.outputChannels), heading.settingsName.c_str());
    text += "                    input   output\n";
    text += format ("  peak           %7.1f  %7.1f  dBFS\n", static_cast<double> (in.peakDb()), static_cast<double> (out.peakDb()));
    text += format ("  RMS            %7.1f  %7.1f  dBFS\n", static_cast<double> (in.rmsDb()), static_cast<double> (out.rmsDb()));
    text += format ("  level spread   %7.2f  %7.2f  dB (std. dev. of 400 ms levels above -60 dBFS)\n",
                    static_cast<double> (in.spreadDb()), static_cast<double> (out.spreadDb()));

    // This test must come first: an unchanged level is also a measured one, and would otherwise
    // print as a range around 0.0 dB. An unmeasured gain fails both tests and reaches the last
    // branch.
    if (leftTheLevelAsItWas (measured))
        text += "  applied gain   none: at these settings the plug-in left the level as it was (for leveling, try --preset " + heading.presetNames + ")\n";
    else if (gain.measured)
        text += format ("  applied gain   %+.1f to %+.1f dB\n", static_cast<double> (gain.lowestDb), static_cast<double> (gain.highestDb));
    else
        text += "  applied gain   not measured (no window above -60 dBFS)\n";

    if (measured.nonFiniteInputSamples > 0)
        text += format ("  not a number   %lld input samples were NaN or infinite; they were read as silence\n", static_cast<long long> (measured.nonFiniteInputSamples));

    if (measured.fullScaleOutputSamples > 0)
        text += format ("  full scale     %lld leveled samples reached +-1.0, where the plug-in clamps its output\n", static_cast<long long> (measured.fullScaleOutputSamples));

    text += format ("  speed          %.0fx real time\n", speed);
    return text;
}

bool leftTheLevelAsItWas (const RenderMeasurements& measured)
{
    // Both ends of the range must lie within the limit, so everything between them does too: -0.04
    // to +0.03 dB counts as unchanged, -0.04 to +0.20 dB does not.
    constexpr float unchangedDb = 0.05f; // what prints as +0.0
    const auto gain = appliedGainRange (measured.input.windowLevelsDb(), measured.output.windowLevelsDb());
    return gain.measured && std::abs (gain.lowestDb) < unchangedDb && std::abs (gain.highestDb) < unchangedDb;
}
// A missing value keeps its unit, as in "- LUFS".
std::string loudnessText (const std::optional<double>& value, const char* unit)
{
    return value ? format ("%.1f %s", *value, unit) : std::string ("- ") + unit;
}

std::string finishingSummary (const Loudness& input, const Loudness& leveled, const FinishingTarget& target, const FinishingResult& finishing)
{
    // The placeholders here and in peakCell are seven characters wide, like the %7.1f they
    // replace, so the columns stay aligned.
    const auto cell = [] (const std::optional<double>& value) { return value ? format ("%7.1f", *value) : std::string ("      -"); };
    const auto peakCell = [] (const std::optional<double>& db) { return db ? format ("%7.1f", *db) : std::string ("   -inf"); }; // silence's peak
    const auto& out = finishing.finished;

    std::string text;
    text += "                    input  leveled finished\n";
    text += "  loudness       " + cell (input.integratedLufs) + "  " + cell (leveled.integratedLufs) + "  " + cell (out.integratedLufs) + "  LUFS";
    // Without a loudness target the line ends in "(kept)" instead of a figure.
    text += target.loudnessLufs ? format (" (target %.1f)\n", *target.loudnessLufs) : std::string (" (kept)\n");
    text += "  loudness range " + cell (input.rangeLu) + "  " + cell (leveled.rangeLu) + "  " + cell (out.rangeLu) + "  LU\n";
    text += "  true peak      " + peakCell (input.truePeakDb) + "  " + peakCell (leveled.truePeakDb) + "  " + peakCell (out.truePeakDb)
        + format ("  dBTP (ceiling %.1f)\n", target.truePeakDb);
    text += format ("  finishing gain %+.1f dB", finishing.gainDb);
    text += finishing.passes > 1 ? format (" (%d passes)\n", finishing.passes) : std::string ("\n");

    // 24000 of 480000 frames reduced by more than 1 dB gives 5.0%; with no limiter frames the
    // share is 0 instead of a division by zero.
    const auto shareOverOneDb = finishing.limiter.frames > 0 ? 100.0 * static_cast<double> (finishing.limiter.framesReducedOverOneDb) / static_cast<double> (finishing.limiter.frames) : 0.0;
    text += format ("  limiter        largest reduction %.1f dB, more than 1 dB %.1f%% of the time\n", finishing.limiter.largestReductionDb, shareOverOneDb);

    if (! finishing.loudnessReached)
        text += "  note           the limiter kept the loudness from reaching the target\n";

    return text;
}
} // namespace tidewell::render
