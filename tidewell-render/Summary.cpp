/*
 * Builds the text report printed after a render: the two paths, the format and settings, input and
 * output levels side by side, the applied gain and the speed. It only formats what the meters and
 * renderStream measured.
 */
#include "Summary.h"

#include <cstdio>

namespace tidewell::render
{
namespace
{
std::string format (const char* pattern, auto... values)
{
    // Longer text is cut at 255 characters, and the heading's input and output paths are appended
    // without passing through here.
    char line[256];
    std::snprintf (line, sizeof (line), pattern, values...);
    return line;
}

const char* channelName (int channels) { return channels == 1 ? "mono" : "stereo"; }
} // namespace

std::string renderSummary (const SummaryHeading& heading, const RenderMeasurements& measured)
{
    const auto& in = measured.input;
    const auto& out = measured.output;
    // The output was written with the latency removed, so windows of equal index cover the same
    // stretch of the file and can be compared directly.
    const auto gain = appliedGainRange (in.windowLevelsDb(), out.windowLevelsDb());
    // Sixty seconds of audio processed in two gives 30x; a measured time of zero prints 0x instead
    // of dividing by it.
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

    if (gain.measured)
        text += format ("  applied gain   %+.1f to %+.1f dB\n", static_cast<double> (gain.lowestDb), static_cast<double> (gain.highestDb));
    else
        text += "  applied gain   not measured (no window above -60 dBFS)\n";

    text += format ("  speed          %.0fx real time\n", speed);
    return text;
}
} // namespace tidewell::render
