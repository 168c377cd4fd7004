// The editor's drawing cost on the message thread, software renderer, all seven traces on
// with moving data. "core%@60Hz" is the share of one core a 60 Hz display takes: nine ticks
// in ten repaint the trace screen, the tenth the whole window.
#include "editor/ScaledBackground.h"
#include "editor/TidewellAudioProcessorEditor.h"
#include "plugin/ParameterIDs.h"
#include "tests/support/SyntheticDisplayFeed.h"

#include <benchmark/benchmark.h>

#include "BinaryData.h"

namespace
{
namespace ParamIDs = tidewell::ParamIDs;

constexpr int ticksPerSecond = 60;
constexpr int fullRepaintEvery = 10;

/** One editor with every trace on and a full history of synthetic data, painting into an
    image as the host's window would at the given scale. */
struct EditorBench
{
    explicit EditorBench (float scaleToUse)
        : scale (scaleToUse),
          image (juce::Image::ARGB, juce::roundToInt (768 * scale), juce::roundToInt (768 * scale), true, juce::SoftwareImageType())
    {
        for (const auto* id : { ParamIDs::showInputToggle, ParamIDs::showOutputToggle, ParamIDs::showDeltaToggle,
                                ParamIDs::showAppliedGainToggle, ParamIDs::showTargetToggle,
                                ParamIDs::showThresholdToggle, ParamIDs::transientToggle })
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
    EditorBench bench (static_cast<float> (state.range (0)) / 100.0f);

    for (auto _ : state)
    {
        bench.tick();
        bench.paint (traceScreen);
    }
}

void fullRepaint (benchmark::State& state)
{
    EditorBench bench (static_cast<float> (state.range (0)) / 100.0f);

    for (auto _ : state)
        bench.paint (bench.editor->getLocalBounds());
}

/** Ten ticks as a 60 Hz display runs them; reports the share of one core. */
void sixtyHertzDisplay (benchmark::State& state)
{
    EditorBench bench (static_cast<float> (state.range (0)) / 100.0f);

    for (auto _ : state)
    {
        for (int i = 1; i <= fullRepaintEvery; ++i)
        {
            bench.tick();
            bench.paint (i % fullRepaintEvery != 0 ? traceScreen : bench.editor->getLocalBounds());
        }
    }

    // Seconds per ten ticks, times six sets a second, as a percentage of one core.
    constexpr double setsPerSecond = ticksPerSecond / fullRepaintEvery;
    state.counters["core%@60Hz"] = benchmark::Counter (static_cast<double> (state.iterations()) / (setsPerSecond * 100.0),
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
} // namespace

BENCHMARK (tickAndTraceRepaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (fullRepaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (sixtyHertzDisplay)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (background)->ArgNames ({ "cached", "wholeWindow" })->ArgsProduct ({ { 0, 1 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
