#pragma once

#include "tidewell-render/files/SoundFileReader.h"

#include <algorithm>
#include <cstdint>

namespace tidewell::render
{
/** Fills up to `frames` frames, reading again after short reads; returns the frames read,
    fewer only at the end of the file. */
inline int readFully (SoundFileReader& reader, float* interleaved, int frames)
{
    int got = 0;

    while (got < frames)
    {
        const auto read = reader.read (interleaved + got * reader.channels(), frames - got);

        if (read == 0)
            break;

        got += read;
    }

    return got;
}

/** Which frames of each processed block belong to the output of a stage whose output lags its
    input by a latency: output frame n is the stage's answer to input frame n, and the output
    ends with the input. */
class LatencyCompensation
{
public:
    explicit LatencyCompensation (std::int64_t latencyFrames) noexcept : latency (latencyFrames) {}

    /** The first frame of the block just processed to write, and how many. */
    struct Span
    {
        int first = 0, count = 0;
    };

    void read (int frames, int asked) noexcept
    {
        framesRead += frames;
        ended = ended || frames < asked;
    }

    Span processed (int frames) noexcept
    {
        framesProcessed += frames;
        const auto blockStart = framesProcessed - frames;
        const auto nextWanted = latency + framesWritten;
        const auto endWanted = std::min (framesProcessed, latency + framesRead);

        if (endWanted <= nextWanted)
            return {};

        const Span span { static_cast<int> (nextWanted - blockStart), static_cast<int> (endWanted - nextWanted) };
        framesWritten += span.count;
        return span;
    }

    /** After the input: frames of silence (at most `block`) that still bring delayed audio out. */
    int tailFrames (int block) const noexcept { return static_cast<int> (std::min<std::int64_t> (block, framesRead + latency - framesProcessed)); }

    bool inputEnded() const noexcept { return ended; }
    bool done() const noexcept { return ended && framesWritten >= framesRead; }
    std::int64_t written() const noexcept { return framesWritten; }
    std::int64_t readSoFar() const noexcept { return framesRead; }

private:
    std::int64_t latency, framesRead = 0, framesProcessed = 0, framesWritten = 0;
    bool ended = false;
};

/** How a stream hands its blocks to the stage: always blockFrames frames, padded with silence
    (a plug-in, prepared for that length), or after the input only the frames that bring the
    rest of the delayed audio out (the limiter). */
enum class StageBlocks
{
    fixedLength,
    asNeeded,
};

/** Streams `reader` through a stage with `latencyFrames` of latency. Each step reads up to
    blockFrames frames into `inputFrames` (interleaved), then calls process (framesRead,
    framesToProcess), where the frames past those read are silence, and emit (first, count,
    framesWrittenSoFar) with the processed frames that belong to the output (count may be 0). */
template <typename Process, typename Emit>
void streamThroughLatency (SoundFileReader& reader, float* inputFrames, int blockFrames, std::int64_t latencyFrames,
                           StageBlocks blocks, Process&& process, Emit&& emit)
{
    LatencyCompensation stream (latencyFrames);

    while (! stream.done())
    {
        const auto got = stream.inputEnded() ? 0 : readFully (reader, inputFrames, blockFrames);
        stream.read (got, blockFrames);

        const auto frames = blocks == StageBlocks::fixedLength ? blockFrames
            : stream.inputEnded()                              ? stream.tailFrames (blockFrames)
                                                               : got;
        process (got, frames);
        const auto span = stream.processed (frames);
        emit (span.first, span.count, stream.written());

        if (blocks == StageBlocks::asNeeded && stream.inputEnded() && frames == 0)
            break;
    }
}
} // namespace tidewell::render
