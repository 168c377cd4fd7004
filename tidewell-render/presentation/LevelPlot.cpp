/*
 * Draws a LevelHistory as an image with two panels on one time scale: levels above, applied gain
 * and limiter below. drawLevelPlot first derives the gain curves, because their largest value sets
 * the lower panel's range, then paints grids, traces, title and legend, later strokes covering
 * earlier ones. Panel turns decibels into pixel rows, and tracePath reduces a series to one mean
 * per pixel column. Both panels and the time labels share totalSeconds, which keeps them aligned.
 */
#include "tidewell-render/presentation/LevelPlot.h"

#include "finishing/LevelMeter.h"

#include <cmath>

namespace tidewell::render
{
namespace
{
constexpr int imageWidth = 1200, imageHeight = 640;
constexpr int leftMargin = 70, rightMargin = 24, topMargin = 62, bottomMargin = 48, panelGap = 40;
constexpr float legendTop = 38.0f, legendEntryWidth = 160.0f;
// The share of the height left after margins and gap: 640 - 62 - 48 - 40 = 490 pixels, so about
// 304 for levels and 186 for gain.
constexpr float levelPanelShare = 0.62f;
constexpr float levelFloorDb = -60.0f, levelCeilingDb = 0.0f, levelGridDb = 10.0f;
// Keeps a nearly constant gain from being magnified until tiny changes fill the panel.
constexpr float minimumGainSpanDb = 6.0f;

const juce::Colour background (0xff12161c), panelFill (0xff1a2029), gridLine (0xff2c3440), labelText (0xffb8c2cc);
const juce::Colour inputColour (0xff6f8fb0), outputColour (0xfff2b04a), gainColour (0xff63c98a), limiterColour (0xffe0607e);
const juce::Colour finishedColour (0xffe8e8f0);

struct Panel
{
    juce::Rectangle<float> area;
    float lowDb, highDb;

    float yFor (float db) const
    {
        // A value outside the range is drawn on the panel's edge: -72 dB lies on the -60 line. The
        // low end maps to the bottom because y grows downwards.
        const auto clamped = juce::jlimit (lowDb, highDb, db);
        return juce::jmap (clamped, lowDb, highDb, area.getBottom(), area.getY());
    }
};

float niceGridStep (float span)
{
    // Takes the first step that divides the span into at most six parts: a span of 24 dB passes
    // over 3 (eight parts) and gets 6 (four parts).
    for (const auto step : { 1.0f, 2.0f, 3.0f, 6.0f, 10.0f, 20.0f })
        if (span / step <= 6.0f)
            return step;

    return 40.0f;
}

double niceTimeStep (double seconds)
{
    // The same search with at most twelve parts: 240 s gets a step of 30 s.
    for (const auto step : { 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0 })
        if (seconds / step <= 12.0)
            return step;

    return 3600.0;
}

void drawPanel (juce::Graphics& g, const Panel& panel, float gridDb, double totalSeconds, const juce::String& unitLabel)
{
    g.setColour (panelFill);
    g.fillRect (panel.area);
    g.setFont (juce::FontOptions (13.0f));

    // Starts at the first multiple of the step inside the panel, so that 0 dB gets a line: from
    // -15 to 15 in steps of 6 the lines are at -12, -6, 0, 6 and 12. The 0.01 keeps rounding from
    // losing the top one.
    for (auto db = std::ceil (panel.lowDb / gridDb) * gridDb; db <= panel.highDb + 0.01f; db += gridDb)
    {
        const auto y = panel.yFor (db);
        g.setColour (std::abs (db) < 0.01f ? gridLine.brighter (0.4f) : gridLine);
        g.drawHorizontalLine (juce::roundToInt (y), panel.area.getX(), panel.area.getRight());
        g.setColour (labelText);
        g.drawText (juce::String (juce::roundToInt (db)), juce::Rectangle<float> (0.0f, y - 8.0f, leftMargin - 8.0f, 16.0f), juce::Justification::centredRight);
    }

    const auto timeStep = niceTimeStep (totalSeconds);

    // The small margin keeps a line that falls exactly on the end. The division needs totalSeconds
    // above zero, which drawLevelPlot ensures.
    for (double t = 0.0; t <= totalSeconds + 1.0e-6; t += timeStep)
    {
        const auto x = panel.area.getX() + static_cast<float> (t / totalSeconds) * panel.area.getWidth();
        g.setColour (gridLine);
        g.drawVerticalLine (juce::roundToInt (x), panel.area.getY(), panel.area.getBottom());
    }

    g.setColour (labelText);
    // Restores the transform when the function returns; otherwise what is drawn next would be
    // rotated too.
    juce::Graphics::ScopedSaveState rotated (g);
    // A quarter turn anticlockwise about the centre of the label's box, so the text reads upwards
    // beside the panel.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 14.0f, panel.area.getCentreY()));
    g.drawText (unitLabel, juce::Rectangle<float> (14.0f - 80.0f, panel.area.getCentreY() - 8.0f, 160.0f, 16.0f), juce::Justification::centred);
}

void drawTimeLabels (juce::Graphics& g, const juce::Rectangle<float>& area, double totalSeconds)
{
    // The same step as in drawPanel, so that each label stands under its grid line.
    const auto timeStep = niceTimeStep (totalSeconds);
    g.setColour (labelText);
    g.setFont (juce::FontOptions (13.0f));

    for (double t = 0.0; t <= totalSeconds + 1.0e-6; t += timeStep)
    {
        const auto x = area.getX() + static_cast<float> (t / totalSeconds) * area.getWidth();
        g.drawText (juce::String (juce::roundToInt (t)), juce::Rectangle<float> (x - 30.0f, area.getBottom() + 4.0f, 60.0f, 16.0f), juce::Justification::centred);
    }

    g.drawText ("time (s)", juce::Rectangle<float> (area.getX(), area.getBottom() + 22.0f, area.getWidth(), 16.0f), juce::Justification::centred);
}

/** One value per pixel column (the mean of the points that fall in it), as a path. */
juce::Path tracePath (const std::vector<float>& values, const Panel& panel, double firstSeconds, double secondsPerPoint, double totalSeconds)
{
    juce::Path path;
    const auto columns = static_cast<int> (panel.area.getWidth());
    std::vector<double> sums (static_cast<std::size_t> (columns), 0.0);
    std::vector<int> counts (static_cast<std::size_t> (columns), 0);

    for (std::size_t i = 0; i < values.size(); ++i)
    {
        // One NaN would spoil the mean of its whole column; the applied gain holds NaN wherever
        // the input is silent.
        if (! std::isfinite (values[i]))
            continue;

        const auto t = firstSeconds + static_cast<double> (i) * secondsPerPoint;
        // With 1106 columns and 100 s, a point at 50 s falls in column 553. A point at the very
        // end would give 1106 and is held to 1105.
        const auto column = juce::jlimit (0, columns - 1, static_cast<int> (t / totalSeconds * columns));
        sums[static_cast<std::size_t> (column)] += static_cast<double> (values[i]);
        ++counts[static_cast<std::size_t> (column)];
    }

    bool started = false;

    for (int column = 0; column < columns; ++column)
    {
        const auto count = counts[static_cast<std::size_t> (column)];

        // A column without points is passed over and the line runs straight across it, which joins
        // the trace when there are fewer points than columns.
        if (count == 0)
            continue;

        const auto x = panel.area.getX() + static_cast<float> (column) + 0.5f;
        const auto y = panel.yFor (static_cast<float> (sums[static_cast<std::size_t> (column)] / count));

        if (started)
            path.lineTo (x, y);
        else
            path.startNewSubPath (x, y);

        started = true;
    }

    return path;
}

void drawLegend (juce::Graphics& g, float x, float y, const std::vector<std::pair<juce::Colour, const char*>>& entries)
{
    g.setFont (juce::FontOptions (14.0f));

    for (const auto& [colour, label] : entries)
    {
        g.setColour (colour);
        g.fillRect (x, y + 6.0f, 18.0f, 3.0f);
        g.setColour (labelText);
        g.drawText (label, juce::Rectangle<float> (x + 24.0f, y, legendEntryWidth - 24.0f, 16.0f), juce::Justification::centredLeft);
        x += legendEntryWidth;
    }
}
} // namespace

juce::Image drawLevelPlot (const LevelHistory& history, const juce::String& title)
{
    juce::Image image (juce::Image::RGB, imageWidth, imageHeight, true);
    juce::Graphics g (image);
    g.fillAll (background);

    // At least one point, because `points - 1` is unsigned and would wrap round for an empty
    // history.
    const auto points = std::max (history.inputDb.size(), std::size_t (1));
    // Leaves as much time after the last point as before the first: 100 points 0.1 s apart from
    // 0.2 s give 0.4 + 9.9 = 10.3 s. The minimum of 1 s keeps the later divisions defined.
    const auto totalSeconds = std::max (1.0, history.firstPointSeconds * 2.0 + static_cast<double> (points - 1) * history.secondsPerPoint);

    const auto plotArea = juce::Rectangle<float> (leftMargin, topMargin, imageWidth - leftMargin - rightMargin,
                                                  imageHeight - topMargin - bottomMargin);
    const auto levelHeight = (plotArea.getHeight() - panelGap) * levelPanelShare;
    const Panel levels { plotArea.withHeight (levelHeight), levelFloorDb, levelCeilingDb };

    // Applied gain: output minus input where the input is audible; symmetric span around 0 dB.
    std::vector<float> gain (history.inputDb.size(), std::numeric_limits<float>::quiet_NaN());
    float largestGain = minimumGainSpanDb;

    // Points that only one of the two series has keep their NaN and are not drawn.
    for (std::size_t i = 0; i < std::min (history.inputDb.size(), history.outputDb.size()); ++i)
    {
        if (history.inputDb[i] >= LevelMeter::silenceFloorDb)
        {
            gain[i] = history.outputDb[i] - history.inputDb[i];
            // The cap at 60 dB keeps one extreme point from flattening the rest of the curve;
            // beyond the span the trace runs along the edge.
            largestGain = std::max (largestGain, std::min (std::abs (gain[i]), 60.0f));
        }
    }

    // The finishing limiter's reduction, drawn as the (negative) gain it applied.
    std::vector<float> limiterGain (history.limiterReductionDb.size());

    for (std::size_t i = 0; i < limiterGain.size(); ++i)
    {
        limiterGain[i] = -history.limiterReductionDb[i];
        largestGain = std::max (largestGain, std::min (history.limiterReductionDb[i], 60.0f));
    }

    // Rounds up to a multiple of 3 dB, so 7.2 gives a panel from -9 to 9.
    const auto gainSpan = std::ceil (largestGain / 3.0f) * 3.0f;
    const Panel gains { plotArea.withTrimmedTop (levelHeight + panelGap), -gainSpan, gainSpan };

    drawPanel (g, levels, levelGridDb, totalSeconds, "level (dBFS)");
    drawPanel (g, gains, niceGridStep (2.0f * gainSpan), totalSeconds, "gain (dB)");
    drawTimeLabels (g, gains.area, totalSeconds);

    const juce::PathStrokeType stroke (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto inputTrace = tracePath (history.inputDb, levels, history.firstPointSeconds, history.secondsPerPoint, totalSeconds);

    // The input as a shaded area, so that it stays visible where the output follows it exactly.
    if (! inputTrace.isEmpty())
    {
        // Continues a copy of the trace from its last point down to the panel's floor and back to
        // below its first point, closing the shape for filling; the trace itself stays open for
        // the stroke.
        auto area = inputTrace;
        const auto bounds = inputTrace.getBounds();
        area.lineTo (bounds.getRight(), levels.area.getBottom());
        area.lineTo (bounds.getX(), levels.area.getBottom());
        area.closeSubPath();
        g.setColour (inputColour.withAlpha (0.35f));
        g.fillPath (area);
    }

    g.setColour (inputColour);
    g.strokePath (inputTrace, stroke);
    g.setColour (outputColour);
    g.strokePath (tracePath (history.outputDb, levels, history.firstPointSeconds, history.secondsPerPoint, totalSeconds), stroke);
    if (! history.finishedDb.empty())
    {
        g.setColour (finishedColour);
        g.strokePath (tracePath (history.finishedDb, levels, history.firstPointSeconds, history.secondsPerPoint, totalSeconds), stroke);
    }

    g.setColour (gainColour);
    g.strokePath (tracePath (gain, gains, history.firstPointSeconds, history.secondsPerPoint, totalSeconds), stroke);

    if (! limiterGain.empty())
    {
        g.setColour (limiterColour);
        // Limiter points start half a spacing in, not at firstPointSeconds like the other traces:
        // at a spacing of 0.1 s they lie at 0.05, 0.15 and so on.
        g.strokePath (tracePath (limiterGain, gains, history.secondsPerPoint / 2.0, history.secondsPerPoint, totalSeconds), stroke);
    }

    g.setColour (juce::Colours::white);
    g.setFont (juce::FontOptions (17.0f, juce::Font::bold));
    g.drawText (title, juce::Rectangle<float> (leftMargin, 10.0f, imageWidth - leftMargin - rightMargin, 22.0f), juce::Justification::centredLeft);

    std::vector<std::pair<juce::Colour, const char*>> legend { { inputColour, "input level" } };
    // "Output" would be ambiguous once a finished trace is drawn as well, so the label then
    // changes.
    legend.push_back ({ outputColour, history.finishedDb.empty() ? "output level" : "leveled level" });

    if (! history.finishedDb.empty())
        legend.push_back ({ finishedColour, "finished level" });

    legend.push_back ({ gainColour, "applied gain" });

    if (! limiterGain.empty())
        legend.push_back ({ limiterColour, "limiter" });

    // Aligned to the right margin by the number of entries: five take 800 pixels and start at 1200
    // - 24 - 800 = 376.
    drawLegend (g, imageWidth - rightMargin - legendEntryWidth * static_cast<float> (legend.size()), legendTop, legend);

    return image;
}
} // namespace tidewell::render
