/*
 * Turns a run's progress and report into lines of text and reads them back from the text gathered
 * so far. Both directions share the same leading words and stage names, so a change to either
 * changes what is written and what is understood together.
 */
#include "tidewell-render/commands/WorkerMessages.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace tidewell::render
{
namespace
{
// Indexed by RunStage's values, so the order has to match the enum.
constexpr const char* stageNames[] = { "starting", "leveling", "finishing" };
constexpr std::string_view progressWord = "progress ", resultWord = "result\t";
} // namespace

const char* stageName (RunStage stage) noexcept { return stageNames[static_cast<int> (stage)]; }

// At stage leveling and fraction 0.5 the line is "progress leveling 0.500".
std::string progressMessage (RunStage stage, double fraction)
{
    char line[64];
    std::snprintf (line, sizeof (line), "%s%s %.3f\n", progressWord.data(), stageName (stage), std::clamp (fraction, 0.0, 1.0));
    return line;
}

std::string resultMessage (const FileReport& report) { return std::string (resultWord) + report.fields() + "\n"; }

// `text` has to be the whole text each time, as readUpTo is an offset into it. A half-arrived
// "progress leveling 0.2" waits for its line end, so 0.2 is not taken for 0.250.
void RunMessages::read (const std::string& text, bool atEnd)
{
    while (readUpTo < text.size())
    {
        const auto end = text.find ('\n', readUpTo);

        if (end == std::string::npos && ! atEnd)
            return;

        const auto line = std::string_view (text).substr (readUpTo, end == std::string::npos ? std::string::npos : end - readUpTo);
        readUpTo = end == std::string::npos ? text.size() : end + 1;

        if (line.starts_with (resultWord))
        {
            result = FileReport::fromFields (std::string (line.substr (resultWord.size())));
        }
        else if (line.starts_with (progressWord))
        {
            const auto rest = std::string (line.substr (progressWord.size()));
            char name[32] {};
            double value = 0.0;

            if (std::sscanf (rest.c_str(), "%31s %lf", name, &value) != 2)
                continue;

            // An unknown stage name leaves both stage and fraction as they were.
            for (std::size_t i = 0; i < std::size (stageNames); ++i)
            {
                if (std::string_view (name) == stageNames[i])
                {
                    stage = static_cast<RunStage> (i);
                    fraction = value;
                }
            }
        }
    }
}
} // namespace tidewell::render
