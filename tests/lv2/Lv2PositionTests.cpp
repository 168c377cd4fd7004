// The musical position as LV2 hosts give it. Some send time:beat; Ardour sends the bar and the
// beat in the bar with the meter instead, and only when the transport changes (a start, a
// locate, a tempo change). Either way the plug-in must place its beat windows alike.
#include "LilvHost.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tidewell::lv2test;

namespace
{
constexpr double sampleRateHz = 48000.0;
constexpr int block = 256;
constexpr std::int64_t locateAt = 96 * block;

/** How a host tells the plug-in, at the start and at a locate, that the transport is at
    frame and (in quarter notes) at quarterNotes. */
using SendPosition = std::function<void (PluginInstance&, std::int64_t frame, double quarterNotes)>;

/** Noise ridden hard with "Use BPM" on (the default) under a transport at bpm that starts at
    startQuarterNotes and locates halfway to a place 5.5 quarter notes on. */
std::array<std::vector<float>, 2> renderUnderTransport (double startQuarterNotes, float bpm, const SendPosition& send)
{
    PluginInstance plugin (sampleRateHz, block);
    plugin.setParameter ("level", 0.9f);
    plugin.setParameter ("maxGain", 0.8f);
    plugin.setParameter ("threshold", 0.0f);

    const auto input = noise (static_cast<std::size_t> (sampleRateHz) * 2, 11);

    return plugin.process (input, block, [&] (std::int64_t start) {
        const auto quarterNotes = startQuarterNotes + static_cast<double> (start) * static_cast<double> (bpm) / (60.0 * sampleRateHz) + (start >= locateAt ? 5.5 : 0.0);

        if (start == 0 || start == locateAt)
            send (plugin, start, quarterNotes);
    });
}
} // namespace

/** Given as bar, beat in the bar and meter, without time:beat, a position gives the samples
    the same position gives as time:beat: quarter notes = (bar × beats per bar + beat in the
    bar) × 4 / beat unit. */
TEST (Lv2Position, BarAndBeatWithoutTimeBeatPlaceTheBeatLikeTimeBeat)
{
    const struct
    {
        const char* meter;
        float beatsPerBar;
        std::int32_t beatUnit;
        float bpm;
        double startQuarterNotes;
    } cases[] = {
        { "4/4 from bar 1", 4.0f, 4, 120.0f, 0.0 },
        { "4/4 from bar 3, beat 2.5", 4.0f, 4, 97.0f, 9.5 },
        { "3/4", 3.0f, 4, 133.0f, 4.25 },
        { "6/8", 6.0f, 8, 120.0f, 7.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.meter);

        // The host counts the beat in the bar in single precision: both say the same place.
        struct BarBeat
        {
            std::int64_t bar;
            float beat;
        };
        const auto barBeatAt = [&] (double quarterNotes) {
            const auto beats = quarterNotes * c.beatUnit / 4.0;
            const auto bar = static_cast<std::int64_t> (beats / static_cast<double> (c.beatsPerBar));
            return BarBeat { bar, static_cast<float> (beats - static_cast<double> (bar) * static_cast<double> (c.beatsPerBar)) };
        };
        const auto quarterNotesAt = [&] (BarBeat place) {
            return (static_cast<double> (place.bar) * static_cast<double> (c.beatsPerBar) + static_cast<double> (place.beat)) * 4.0 / c.beatUnit;
        };

        const auto asTimeBeat = renderUnderTransport (c.startQuarterNotes, c.bpm, [&] (PluginInstance& plugin, std::int64_t frame, double quarterNotes) {
            plugin.sendPosition (frame, quarterNotesAt (barBeatAt (quarterNotes)), c.bpm, 1.0f);
        });
        const auto asBarAndBeat = renderUnderTransport (c.startQuarterNotes, c.bpm, [&] (PluginInstance& plugin, std::int64_t frame, double quarterNotes) {
            const auto place = barBeatAt (quarterNotes);
            plugin.sendBarPosition (frame, place.bar, place.beat, c.beatsPerBar, c.beatUnit, c.bpm, 1.0f);
        });
        const auto withoutABeat = renderUnderTransport (c.startQuarterNotes, c.bpm, [&] (PluginInstance& plugin, std::int64_t frame, double) {
            plugin.sendBarPosition (frame, 0, 0.0f, 0.0f, c.beatUnit, c.bpm, 1.0f); // no meter: nothing to count beats by
        });

        EXPECT_EQ (asBarAndBeat, asTimeBeat);
        EXPECT_NE (withoutABeat, asTimeBeat) << "the beat matters here";
    }
}

/** Given only the frame and the tempo, the position counts quarter notes from frame 0 at
    that tempo. */
TEST (Lv2Position, FrameAndTempoAlonePlaceTheBeatFromTheTimelineStart)
{
    constexpr float bpm = 120.0f;
    const auto fromStart = [] (std::int64_t frame) { return static_cast<double> (frame) * static_cast<double> (bpm) / (60.0 * sampleRateHz); };

    const auto asTimeBeat = renderUnderTransport (0.0, bpm, [&] (PluginInstance& plugin, std::int64_t frame, double) {
        plugin.sendPosition (frame, fromStart (frame), bpm, 1.0f);
    });
    const auto asFrame = renderUnderTransport (0.0, bpm, [&] (PluginInstance& plugin, std::int64_t frame, double) { plugin.sendFramePosition (frame, bpm, 1.0f); });

    EXPECT_EQ (asFrame, asTimeBeat);
}
