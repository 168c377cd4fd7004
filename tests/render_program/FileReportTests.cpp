/*
 * Checks the three forms a FileReport is written in: a one-line field record that can be read
 * back, a CSV row and a JSON object. The tests share sampleRows, whose rows hold commas, quotes,
 * line ends, tabs and absent figures, the contents most likely to break a text format. CSV is read
 * back through the small parser here rather than compared as text, so the quoting style may change
 * as long as the fields survive.
 */
#include "tidewell-render/presentation/FileReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using tidewell::render::FileReport;

/** Splits one CSV record as RFC 4180 reads it: quoted fields may hold commas, quotes (doubled)
    and line ends. */
std::vector<std::string> csvFields (const std::string& record)
{
    // Starts with one empty field, so a record with n separating commas gives n + 1 fields, empty
    // ones included.
    std::vector<std::string> fields (1);
    bool quoted = false;

    for (std::size_t i = 0; i < record.size(); ++i)
    {
        const auto c = record[i];

        // Must be tested before the single quote below: inside quotes, "" stands for one quote
        // character, and the extra step of i skips its second half. The record "a""b" thus reads
        // as a"b.
        if (quoted && c == '"' && i + 1 < record.size() && record[i + 1] == '"')
            fields.back().push_back (record[++i]);
        else if (c == '"')
            quoted = ! quoted;
        else if (c == ',' && ! quoted)
            fields.emplace_back();
        else if (c == '\n' && ! quoted)
            break;
        else
            fields.back().push_back (c);
    }

    return fields;
}

std::vector<FileReport> sampleRows()
{
    // rangeIn is left unset in each of the rows, which the tests for absent figures rely on.
    FileReport finished;
    finished.file = "takes/one, two.wav";
    finished.output = "final/one, two.wav";
    finished.status = "ok";
    finished.durationSeconds = 12.5;
    finished.loudnessIn = -23.456;
    finished.truePeakOut = -1.1;
    finished.gainDb = 7.25;
    finished.seconds = 0.125;

    // The failed row carries the awkward text: quotes in the file name, and both a line end and a
    // tab in the note.
    FileReport failed;
    failed.file = "takes/\"quoted\".wav";
    failed.error = "cannot read the input as audio (Format not recognised.): \"takes/x.wav\"";
    failed.note = "first line\nsecond\tline";
    failed.exitCode = 3;

    // The untouched third row shows that a report with nothing filled in survives too.
    return { finished, failed, FileReport {} };
}

TEST (FileReport, ARowSentAsFieldsReadsBackTheSame)
{
    for (const auto& row : sampleRows())
    {
        const auto line = row.fields();
        // Checked before reading back, since a line end inside the record would split it in two
        // for a reader that goes line by line.
        ASSERT_EQ (line.find ('\n'), std::string::npos) << "one line";
        const auto back = FileReport::fromFields (line);

        EXPECT_EQ (back.file, row.file);
        EXPECT_EQ (back.status, row.status);
        EXPECT_EQ (back.error, row.error);
        EXPECT_EQ (back.exitCode, row.exitCode);
        EXPECT_EQ (back.durationSeconds, row.durationSeconds);
        EXPECT_EQ (back.loudnessIn, row.loudnessIn);
        // Absent on both sides: an unset figure must come back unset, not as zero.
        EXPECT_EQ (back.rangeIn, row.rangeIn);
        EXPECT_EQ (back.truePeakOut, row.truePeakOut);
        EXPECT_EQ (back.gainDb, row.gainDb);
        EXPECT_EQ (back.seconds, row.seconds);

        // Tabs and line ends would end the field or the line: they come back as spaces.
        auto flattened = row.note;
        for (auto& c : flattened)
            c = c == '\n' || c == '\t' ? ' ' : c;
        EXPECT_EQ (back.note, flattened);
    }
}

TEST (FileReport, CsvRowsReadBackFieldForFieldUnderTheirHeader)
{
    const auto header = csvFields (FileReport::csvHeader());

    for (const auto& row : sampleRows())
    {
        const auto fields = csvFields (row.csvRow());
        // Stops the test on a mismatch, because the lookup below uses a header position as an
        // index into the row.
        ASSERT_EQ (fields.size(), header.size()) << row.csvRow();

        // Finds cells by column name, so reordering the columns does not break the test.
        const auto field = [&] (const std::string& name) {
            for (std::size_t i = 0; i < header.size(); ++i)
                if (header[i] == name)
                    return fields[i];
            ADD_FAILURE() << "no column " << name;
            return std::string();
        };

        EXPECT_EQ (field ("file"), row.file);
        EXPECT_EQ (field ("error"), row.error);
        EXPECT_EQ (field ("note"), row.note);
        EXPECT_EQ (field ("exit_code"), std::to_string (row.exitCode));
        // Ties the two together: the cell is empty exactly when the row has no gain.
        EXPECT_EQ (field ("gain_db").empty(), ! row.gainDb);
        if (row.gainDb)
        {
            // The tolerance is half a unit in the second decimal, so a gain rounded to two
            // decimals passes.
            EXPECT_NEAR (std::stod (field ("gain_db")), *row.gainDb, 0.005);
        }
        EXPECT_EQ (field ("range_in_lu"), "") << "absent figures are empty cells";
    }
}

TEST (FileReport, JsonGivesNullForAbsentFiguresAndEscapesText)
{
    const auto rows = sampleRows();
    const auto finished = rows[0].jsonObject(), failed = rows[1].jsonObject();

    const struct
    {
        // Refers to the strings made above, which outlive this table.
        const std::string& object;
        std::string part;
    } expected[] = {
        { finished, "\"range_in_lu\": null" },
        { finished, "\"gain_db\": 7.25" },
        { failed, "\"file\": \"takes/\\\"quoted\\\".wav\"" },
        { failed, "first line\\u000asecond\\u0009line" },
    };

    for (const auto& e : expected)
        EXPECT_NE (e.object.find (e.part), std::string::npos) << e.part << " in " << e.object;

    EXPECT_EQ (failed.find ('\n'), std::string::npos) << failed;
}
} // namespace
