#pragma once

#include "tidewell-render/presentation/FileReport.h"

#include <optional>
#include <string>

namespace tidewell::render
{
/** How far a file's run in a many-file batch has got. */
enum class RunStage
{
    starting,
    leveling,
    finishing,
};

const char* stageName (RunStage stage) noexcept;

/** What a file's run tells the batch runner through its pipe, one message a line: how far
    it has got, and once the file is done its report row. This is the one place that writes
    and reads them. */
std::string progressMessage (RunStage stage, double fraction);
std::string resultMessage (const FileReport& report);

/** What the batch runner has read from one run. */
class RunMessages
{
public:
    /** Reads the messages completed in `text` (all that came through the pipe so far) since the
        last call; once the pipe has closed (atEnd), a last line without its end counts too. */
    void read (const std::string& text, bool atEnd);

    RunStage stage = RunStage::starting;
    double fraction = 0.0;
    std::optional<FileReport> result;

private:
    std::size_t readUpTo = 0;
};
} // namespace tidewell::render
