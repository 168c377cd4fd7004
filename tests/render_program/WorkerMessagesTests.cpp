/*
 * Checks the messages a run sends to its batch over a pipe: progress lines followed by a result
 * line. Text built by progressMessage and resultMessage is fed to RunMessages, which keeps the
 * latest stage and fraction and, once complete, the result.
 */
#include "tidewell-render/commands/WorkerMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace tidewell::render;

TEST (WorkerMessages, TheBatchReadsTheLatestProgressAndTheResultAsTheRunSentThem)
{
    FileReport row;
    row.file = "in.wav";
    row.status = "ok";
    row.gainDb = -3.5;
    row.note = "a\tb";

    // The 1.5 is out of range on purpose, and the later finishing message must replace it.
    const std::string sent = progressMessage (RunStage::leveling, 0.25) + progressMessage (RunStage::leveling, 1.5)
        + progressMessage (RunStage::finishing, 0.5) + resultMessage (row);

    // The pipe hands the text over in pieces that end anywhere.
    for (std::size_t piece : { 1u, 7u, 64u })
    {
        RunMessages received;
        std::string text;

        for (std::size_t at = 0; at < sent.size(); at += piece)
        {
            // The text grows and is passed whole each time, so lines already read are seen again
            // and must do no harm.
            text += sent.substr (at, piece);
            received.read (text, false);

            if (text.size() < sent.size())
            {
                EXPECT_FALSE (received.result) << "a result is read only once its line is complete";
            }
        }

        EXPECT_EQ (received.stage, RunStage::finishing);
        EXPECT_EQ (received.fraction, 0.5);
        // Stops here if there is no result, since the next lines dereference it.
        ASSERT_TRUE (received.result);
        EXPECT_EQ (received.result->file, row.file);
        EXPECT_EQ (received.result->gainDb, row.gainDb);
        EXPECT_EQ (received.result->note, "a b");
    }
}

TEST (WorkerMessages, ALastLineCountsOnceThePipeHasClosed)
{
    FileReport row;
    row.file = "x.wav";
    auto sent = resultMessage (row);
    // Cuts off the last character, leaving the line unfinished; the second argument of read then
    // decides whether it counts.
    sent.pop_back();

    RunMessages received;
    received.read (sent, false);
    EXPECT_FALSE (received.result);
    received.read (sent, true);
    ASSERT_TRUE (received.result);
    EXPECT_EQ (received.result->file, "x.wav");

    // Progress is clamped to 0..1 and anything else on the pipe is ignored.
    RunMessages progress;
    // The unknown stage comes last, so accepting it would overwrite 1.0 with 0.5.
    progress.read ("hello\n" + progressMessage (RunStage::leveling, 2.0) + "progress nowhere 0.5\n", true);
    EXPECT_EQ (progress.stage, RunStage::leveling);
    EXPECT_EQ (progress.fraction, 1.0);
    EXPECT_FALSE (progress.result);
}
} // namespace
