// The editor's drawing cost on the message thread, software renderer, moving data with all
// seven traces on (allSeven:1) or the default ones, delta and gain (allSeven:0). "core%@60Hz"
// is the share of one core a 60 Hz display takes, each tick repainting what the editor asks
// for: the band of the trace screen whose pixels change, or nothing. The trace drawing alone
// is measured with the baseline's kernels and with the machine's own (machineKernels:0/1).
#include "editor/ScaledBackground.h"
#include "editor/TidewellAudioProcessorEditor.h"
#include "editor/traces/TraceRasteriser.h"
#include "plugin/ParameterIDs.h"
#include "support/SyntheticDisplayFeed.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include "BinaryData.h"

namespace
{
namespace ParamIDs = tidewell::ParamIDs;

constexpr int ticksPerSecond = 60;

/** One editor with every trace (or the default ones) on and a full history of synthetic
    data, painting into an image as the host's window would at the given scale. */
struct EditorBench
{
    EditorBench (float scaleToUse, bool allSeven)
        : scale (scaleToUse),
          image (juce::Image::ARGB, juce::roundToInt (768 * scale), juce::roundToInt (768 * scale), true, juce::SoftwareImageType())
    {
        for (const auto* id : { ParamIDs::showInputToggle, ParamIDs::showOutputToggle, ParamIDs::showDeltaToggle,
                                ParamIDs::showAppliedGainToggle, ParamIDs::showTargetToggle,
                                ParamIDs::showThresholdToggle, ParamIDs::transientToggle })
            if (allSeven)
                processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);

        editor = std::make_unique<TidewellAudioProcessorEditor> (processor, feed);
        editor->stopTimer(); // the benchmark ticks it

        for (int i = 0; i < 300; ++i)
            tick();

        paint (editor->getLocalBounds()); // the first paint prepares the scaled background
    }

    void tick()
    {
        music.writeNextTick (feed);
        editor->timerCallback();
    }

    void paint (juce::Rectangle<int> area)
    {
        if (area.isEmpty())
            return;

        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        editor->paintEntireComponent (g, true);
    }

    float scale;
    juce::Image image;
    tidewell::DisplayFeed feed;
    TidewellAudioProcessor processor { juce::URL ("http://127.0.0.1:9/version.txt") };
    std::unique_ptr<TidewellAudioProcessorEditor> editor;
    tidewell::test::SyntheticDisplayFeed music;
};

const juce::Rectangle<int> traceScreen = tidewell::layout::traceScreen.toRectangle();

void tickAndTraceRepaint (benchmark::State& state)
{
    EditorBench bench (static_cast<float> (state.range (0)) / 100.0f, state.range (1) != 0);

    for (auto _ : state)
    {
        bench.tick();
        bench.paint (bench.editor->getLastTickRepaintArea());
    }
}

void fullRepaint (benchmark::State& state)
{
    EditorBench bench (static_cast<float> (state.range (0)) / 100.0f, state.range (1) != 0);

    for (auto _ : state)
        bench.paint (bench.editor->getLocalBounds());
}

/** Ticks as a 60 Hz display runs them; reports the share of one core. */
void sixtyHertzDisplay (benchmark::State& state)
{
    EditorBench bench (static_cast<float> (state.range (0)) / 100.0f, state.range (1) != 0);

    for (auto _ : state)
    {
        bench.tick();
        bench.paint (bench.editor->getLastTickRepaintArea());
    }

    // Seconds per tick, times 60 ticks a second, as a percentage of one core.
    state.counters["core%@60Hz"] = benchmark::Counter (static_cast<double> (state.iterations()) / (ticksPerSecond * 100.0),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** The backplate alone: stretched from the artwork on every paint, or copied from the cache. */
void background (benchmark::State& state)
{
    const auto cached = state.range (0) != 0;
    const auto wholeWindow = state.range (1) != 0;
    const auto artwork = juce::ImageCache::getFromMemory (BinaryData::backplate_png, BinaryData::backplate_pngSize);
    tidewell::ScaledBackground scaledBackground (artwork, 768, 768);
    juce::Image image (juce::Image::ARGB, 768, 768, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);

        if (! wholeWindow)
            g.reduceClipRegion (traceScreen);

        if (cached)
            scaledBackground.draw (g);
        else
            tidewell::ScaledBackground::drawStretched (g, artwork, { 0.0f, 0.0f, 768.0f, 768.0f });
    }
}
/** Eight traces over the whole screen, two of them filled, as busy as music makes them. */
tidewell::TracePicture busyPicture()
{
    tidewell::TracePicture picture;

    for (const auto& style : tidewell::traces::paintOrder)
    {
        auto& trace = picture.add (style.colour, style.fillAlpha, tidewell::traces::fillBaseY (style.fillBase));
        const auto offset = static_cast<float> (static_cast<int> (style.trace));

        for (size_t k = 0; k < trace.y.size(); ++k)
        {
            const auto t = static_cast<float> (k);
            trace.y[k] = 390.0f + 150.0f * std::sin (t * (0.03f + 0.01f * offset) + offset) + 20.0f * std::sin (t * 0.9f);
        }
    }

    return picture;
}

/** The trace drawing alone: the busy picture drawn over the whole canvas. */
void rasteriseTraces (benchmark::State& state)
{
    namespace traces = tidewell::traces;
    const auto scale = static_cast<float> (state.range (0)) / 100.0f;
    const juce::Point<int> origin { static_cast<int> (std::floor (traces::left * scale)), static_cast<int> (std::floor (traces::top * scale)) };
    const auto width = static_cast<int> (std::ceil (traces::right * scale)) - origin.x;
    const auto height = static_cast<int> (std::ceil (traces::bottom * scale)) - origin.y;
    juce::Image canvas (juce::Image::RGB, width, height, true, juce::SoftwareImageType());

    tidewell::TraceRasteriser rasteriser;
    rasteriser.prepare (width, height, scale, origin);
    rasteriser.useKernels (state.range (1) != 0 ? tidewell::traceKernels::kernelsForThisMachine() : tidewell::traceKernels::baselineKernels());
    const auto picture = busyPicture();

    for (auto _ : state)
    {
        juce::Image::BitmapData pixels (canvas, juce::Image::BitmapData::readWrite);
        rasteriser.draw (picture, pixels, 0, height);
    }
}
} // namespace

BENCHMARK (tickAndTraceRepaint)->ArgNames ({ "scale%", "allSeven" })->ArgsProduct ({ { 100, 200 }, { 1, 0 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (fullRepaint)->ArgNames ({ "scale%", "allSeven" })->ArgsProduct ({ { 100, 200 }, { 1, 0 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (sixtyHertzDisplay)->ArgNames ({ "scale%", "allSeven" })->ArgsProduct ({ { 100, 200 }, { 1, 0 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (rasteriseTraces)->ArgNames ({ "scale%", "machineKernels" })->ArgsProduct ({ { 100, 200 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (background)->ArgNames ({ "cached", "wholeWindow" })->ArgsProduct ({ { 0, 1 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
