/*
 * Measures each input path on its own and reports the figures in the order given, either as table
 * rows printed as they are found or as one JSON array gathered in memory and printed after the
 * last file. Each file is read in blocks through a fresh reader and meter, so no measurement
 * carries over to the next. A RenderFailure ends only its own file's measurement, and the first
 * one's code becomes the return value.
 */
#include "tidewell-render/commands/MeasureCommand.h"

#include "finishing/LoudnessMeter.h"
#include "foundation/JsonText.h"
#include "foundation/RenderFailure.h"
#include "tidewell-render/files/SoundFileReader.h"
#include "tidewell-render/presentation/Summary.h"

#include <cstdio>
#include <iostream>
#include <vector>

namespace tidewell::render
{
namespace
{
constexpr int blockFrames = 8192;

Loudness measureFile (const std::string& path)
{
    SoundFileReader reader (path, SoundFileReader::Use::measuring);
    LoudnessMeter meter (reader.channels(), reader.sampleRate());
    std::vector<float> frames (static_cast<std::size_t> (blockFrames * reader.channels()));

    // A read of 0 frames ends the loop; a short block is fine, as the meter is told how many
    // frames it holds.
    while (const auto got = reader.read (frames.data(), blockFrames))
        meter.add (frames.data(), got);

    return meter.result();
}

std::string peakText (const std::optional<double>& db, const char* unit)
{
    // An absent peak is shown as -inf; the 0.0 only gives snprintf a number to format, and that
    // text is then dropped.
    char text[32];
    std::snprintf (text, sizeof (text), "%.1f %s", db.value_or (0.0), unit);
    return db ? std::string (text) : std::string ("-inf ") + unit;
}
} // namespace

int runMeasureCommand (const Options& options)
{
    int firstFailure = 0;
    std::string json = "[";

    if (! options.json)
        std::printf ("%-12s %-10s %-11s %-11s %s\n", "integrated", "range", "true peak", "sample peak", "file");

    for (std::size_t i = 0; i < options.inputPaths.size(); ++i)
    {
        const auto& path = options.inputPaths[i];
        // The separator goes before each entry, whether the file succeeds or fails, so no comma is
        // left after the last.
        json += i == 0 ? "\n  " : ",\n  ";

        try
        {
            const auto measured = measureFile (path);

            if (options.json)
            {
                json += "{\"file\": " + jsonString (path) + ", \"status\": \"ok\", \"integratedLufs\": " + jsonNumber (measured.integratedLufs)
                    + ", \"rangeLu\": " + jsonNumber (measured.rangeLu) + ", \"truePeakDbtp\": " + jsonNumber (measured.truePeakDb)
                    + ", \"samplePeakDbfs\": " + jsonNumber (measured.samplePeakDb) + "}";
            }
            else
            {
                std::printf ("%-12s %-10s %-11s %-11s %s\n", loudnessText (measured.integratedLufs, "LUFS").c_str(), loudnessText (measured.rangeLu, "LU").c_str(),
                             peakText (measured.truePeakDb, "dBTP").c_str(), peakText (measured.samplePeakDb, "dBFS").c_str(), path.c_str());
            }
        }
        catch (const RenderFailure& failure)
        {
            // Later failures are still reported but leave the code alone: files ending in 0, 3 and
            // 5 return 3.
            if (firstFailure == 0)
                firstFailure = static_cast<int> (failure.code);

            if (options.json)
                json += "{\"file\": " + jsonString (path) + ", \"status\": \"failed\", \"error\": " + jsonString (failure.what()) + "}";

            std::cerr << "tidewell-render: " << failure.what() << "\n";
        }
    }

    if (options.json)
        std::cout << json << "\n]\n";

    std::cout.flush();
    return firstFailure;
}
} // namespace tidewell::render
