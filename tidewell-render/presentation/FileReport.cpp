/*
 * Turns a FileReport into tab-separated fields, CSV, JSON or a line of the terminal table, and
 * reads the tab-separated form back. Two tables that pair a name with a pointer to a member drive
 * the fields, CSV and JSON, so names and order agree, with exit_code between the texts and the
 * numbers. An entry added to a table therefore appears in those outputs and is parsed by
 * fromFields; reportTable chooses its columns by hand.
 */
#include "tidewell-render/presentation/FileReport.h"

#include "foundation/JsonText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tidewell::render
{
namespace
{
struct TextField
{
    const char* name;
    std::string FileReport::*member;
};

struct NumberField
{
    const char* name;
    std::optional<double> FileReport::*member;
    // Used by the CSV alone; the sample counts replace it with a pattern without decimals.
    const char* csvPattern = "%.2f";
};

// The order here is the column order of the CSV, so header and rows stay in step when an entry
// moves.
constexpr TextField textFields[] = {
    { "file", &FileReport::file },
    { "output", &FileReport::output },
    { "status", &FileReport::status },
    { "error", &FileReport::error },
    { "note", &FileReport::note },
    { "tags", &FileReport::tags },
};

constexpr NumberField numberFields[] = {
    { "duration_s", &FileReport::durationSeconds },
    { "loudness_in_lufs", &FileReport::loudnessIn },
    { "range_in_lu", &FileReport::rangeIn },
    { "true_peak_in_dbtp", &FileReport::truePeakIn },
    { "loudness_out_lufs", &FileReport::loudnessOut },
    { "range_out_lu", &FileReport::rangeOut },
    { "true_peak_out_dbtp", &FileReport::truePeakOut },
    { "gain_db", &FileReport::gainDb },
    { "limiter_largest_db", &FileReport::limiterLargestDb },
    { "limiter_over_1db_percent", &FileReport::limiterOverOneDbPercent },
    { "replaygain_track_gain_db", &FileReport::replayGainDb },
    { "passes", &FileReport::passes },
    { "seconds", &FileReport::seconds },
    { "non_finite_samples", &FileReport::nonFiniteSamples, "%.0f" },
    { "clamped_samples", &FileReport::clampedSamples, "%.0f" },
};

/** Tabs and line ends would break the line format; they never matter in these texts. */
std::string flattened (std::string text)
{
    for (auto& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';

    return text;
}

std::string numberText (const std::optional<double>& value, const char* pattern = "%.2f")
{
    // Empty text keeps an absent figure apart from a measured zero, which prints as 0.00.
    if (! value)
        return {};

    char text[32];
    std::snprintf (text, sizeof (text), pattern, *value);
    return text;
}

std::string csvCell (const std::string& text)
{
    // Quotes only a cell that needs it and doubles the quotes inside: 5" mix, a becomes "5"" mix,
    // a".
    if (text.find_first_of (",\"\n") == std::string::npos)
        return text;

    std::string quoted = "\"";

    for (const auto c : text)
    {
        if (c == '"')
            quoted.push_back ('"');

        quoted.push_back (c);
    }

    quoted.push_back ('"');
    return quoted;
}
} // namespace

std::string FileReport::fields() const
{
    std::string line;

    const auto addField = [&line] (const char* name, const std::string& value) {
        // The line is empty only before the first field, so tabs stand between fields and not at
        // the start.
        if (! line.empty())
            line.push_back ('\t');

        line.append (name);
        line.push_back ('=');
        line.append (value);
    };

    for (const auto& field : textFields)
        addField (field.name, flattened (this->*field.member));

    addField ("exit_code", std::to_string (exitCode));

    // Six significant digits: -14.03271 is handed on as -14.0327, finer than the two decimals of
    // the CSV.
    for (const auto& field : numberFields)
        addField (field.name, numberText (this->*field.member, "%.6g"));

    return line;
}

FileReport FileReport::fromFields (const std::string& line)
{
    FileReport report;

    // For "a=1<tab>b=2", seven characters long, the fields start at 0 and 4; then start becomes 8
    // and the loop ends. Without a further tab, find gives npos and min turns it into the line's
    // end.
    for (std::size_t start = 0; start <= line.size();)
    {
        const auto end = std::min (line.find ('\t', start), line.size());
        const auto field = line.substr (start, end - start);
        // The first equals sign splits the field, so a value may contain more of them: note=a=b
        // gives "a=b".
        const auto equals = field.find ('=');
        start = end + 1;

        if (equals == std::string::npos)
            continue;

        const auto name = field.substr (0, equals), value = field.substr (equals + 1);

        if (name == "exit_code")
            report.exitCode = std::atoi (value.c_str());

        // An unknown name matches nothing and is ignored; a repeated text field keeps its last
        // value.
        for (const auto& text : textFields)
            if (name == text.name)
                report.*text.member = value;

        // An empty value leaves the optional unset, the counterpart of numberText's empty text.
        for (const auto& number : numberFields)
            if (name == number.name && ! value.empty())
                report.*number.member = std::strtod (value.c_str(), nullptr);
    }

    return report;
}

std::string FileReport::csvHeader()
{
    std::string header;

    for (const auto& field : textFields)
        header += std::string (field.name) + ",";

    header += "exit_code";

    // The comma goes before each name here, as exit_code was added without one.
    for (const auto& field : numberFields)
    {
        header.push_back (',');
        header.append (field.name);
    }

    return header + "\n";
}

std::string FileReport::csvRow() const
{
    std::string row;

    for (const auto& field : textFields)
    {
        row.append (csvCell (this->*field.member));
        row.push_back (',');
    }

    row.append (std::to_string (exitCode));

    for (const auto& field : numberFields)
    {
        row.push_back (',');
        row.append (numberText (this->*field.member, field.csvPattern));
    }

    row.push_back ('\n');
    return row;
}

std::string FileReport::jsonObject() const
{
    std::string object = "{";

    for (const auto& field : textFields)
        object += jsonString (field.name) + ": " + jsonString (this->*field.member) + ", ";

    object += "\"exit_code\": " + std::to_string (exitCode);

    for (const auto& field : numberFields)
    {
        object.append (", ");
        object.append (jsonString (field.name));
        object.append (": ");
        // Passes the optional itself, so neither the CSV pattern nor its rounding applies to the
        // JSON.
        object.append (jsonNumber (this->*field.member));
    }

    return object + "}";
}

std::string reportTable (const std::vector<FileReport>& rows)
{
    const auto cell = [] (const std::optional<double>& value, const char* pattern) {
        return value ? numberText (value, pattern) : std::string ("-");
    };

    std::string table;
    char line[512];
    std::snprintf (line, sizeof (line), "%-7s %8s %8s %7s %8s %7s %6s %8s %7s  %s\n", "status", "LUFS in", "LUFS out", "LRA out", "TP out",
                   "gain", "lim.", "seconds", "speed", "file");
    table += line;

    for (const auto& row : rows)
    {
        // Seconds of audio per second of work: 180 s done in 4.5 s shows as 40x. It needs both
        // figures and a time above zero, which also keeps the division defined.
        const auto speed = row.durationSeconds && row.seconds && *row.seconds > 0.0 ? std::optional<double> (*row.durationSeconds / *row.seconds) : std::nullopt;
        // The widths repeat those of the heading above and must change with them. The temporary
        // strings behind c_str() live until the call ends.
        std::snprintf (line, sizeof (line), "%-7s %8s %8s %7s %8s %7s %6s %8s %7s  %s%s\n", row.status.c_str(), cell (row.loudnessIn, "%.1f").c_str(),
                       cell (row.loudnessOut, "%.1f").c_str(), cell (row.rangeOut, "%.1f").c_str(), cell (row.truePeakOut, "%.1f").c_str(),
                       cell (row.gainDb, "%+.1f").c_str(), cell (row.limiterLargestDb, "%.1f").c_str(), cell (row.seconds, "%.1f").c_str(),
                       (speed ? numberText (speed, "%.0fx") : std::string ("-")).c_str(), row.file.c_str(),
                       row.error.empty() ? "" : ("  (" + row.error + ")").c_str());
        table += line;
    }

    return table;
}
} // namespace tidewell::render
