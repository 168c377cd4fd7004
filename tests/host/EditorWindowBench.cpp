// What the open editor costs the host's process in a real window: the built bundle loaded
// through the framework's VST3 hosting, an audio thread playing 512-sample blocks of noise
// at the pace of a sound card, and the editor in a top-level window on the X display that
// run-in-session.sh starts. Each figure is the process CPU (getrusage, every thread) with the
// window open minus with it closed, measured once the editor's first 256 ticks have
// scrolled out, as a percentage of one core; the median of several runs is printed beside
// the framework's own floors: a plain component copying a cached picture 60 times a second,
// and the plug-in's own window with its refresh stopped (a stored rate of 0), measured in a
// child process because the plug-in reads its settings file once per process.
//
//   run-in-session.sh tidewell_editor_window_bench [RUNS [SECONDS [SCENARIO-SUBSTRING]]]
#include "tests/support/HostSession.h"
#include "tests/support/XDisplaySetup.h"

#include "support/SteadyTransport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

using namespace tidewell::host;

namespace
{
constexpr double sampleRateHz = 48000.0;
constexpr int blockSize = 512;
constexpr int ticksPerSecond = 60;
constexpr int warmUpMilliseconds = 256 * 1000 / ticksPerSecond + 700; // the opening zeros scroll out
constexpr int settleMilliseconds = 1000;

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_usec) * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** Share of one core the process used while the message loop ran for this long. */
double percentOfCoreWhilePumping (int milliseconds)
{
    const auto cpuBefore = processCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    pumpMessages (milliseconds);
    const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallBefore).count();
    return 100.0 * (processCpuSeconds() - cpuBefore) / wall;
}

/** A host's audio thread at a sound card's pace: white noise at a steady level, so the
    rider settles near unity gain and the delta stays near the centre line. */
class NoiseAudioThread
{
public:
    explicit NoiseAudioThread (juce::AudioPluginInstance& pluginToPlay) : plugin (pluginToPlay)
    {
        plugin.setPlayHead (&transport);
        thread = std::thread ([this] { run(); });
    }

    ~NoiseAudioThread()
    {
        keepRunning = false;
        thread.join();
        plugin.setPlayHead (nullptr);
    }

    /** Output RMS over input RMS of the last second, in dB. */
    float gainDb() const noexcept { return lastGainDb.load(); }

private:
    void run()
    {
        using Clock = std::chrono::steady_clock;
        juce::Random random (7);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto blockDuration = std::chrono::duration<double> (blockSize / sampleRateHz);
        const auto start = Clock::now();
        const auto level = juce::Decibels::decibelsToGain (noiseRmsDb) * std::sqrt (3.0f); // uniform noise: RMS = peak / sqrt 3
        double inputSquares = 0.0, outputSquares = 0.0;
        std::int64_t blocks = 0;

        while (keepRunning.load())
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, level * (2.0f * random.nextFloat() - 1.0f));

            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = static_cast<double> (buffer.getSample (0, i));
                inputSquares += sample * sample;
            }

            plugin.processBlock (buffer, midi);
            transport.advance (blockSize, sampleRateHz);

            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = static_cast<double> (buffer.getSample (0, i));
                outputSquares += sample * sample;
            }

            if (++blocks % 94 == 0) // about a second
            {
                lastGainDb = static_cast<float> (10.0 * std::log10 ((outputSquares + 1.0e-30) / (inputSquares + 1.0e-30)));
                inputSquares = outputSquares = 0.0;
            }

            std::this_thread::sleep_until (start + blocks * blockDuration);
        }
    }

    static constexpr float noiseRmsDb = -18.0f;

    juce::AudioPluginInstance& plugin;
    tidewell::test::SteadyTransport transport;
    std::atomic<bool> keepRunning { true };
    std::atomic<float> lastGainDb { 0.0f };
    std::thread thread;
};

/** The framework's floor: a plain 768 x 768 component that copies a cached picture into
    part of itself on every tick of a 60 Hz timer, with no plug-in involved. */
class CachedPictureComponent final : public juce::Component, private juce::Timer
{
public:
    enum class Repaint
    {
        nothing,
        twoPixelBand,
        sixtyPixelBand,
        screenAndWindowEveryTenth
    };

    explicit CachedPictureComponent (Repaint whatToRepaint) : what (whatToRepaint)
    {
        setOpaque (true);
        setSize (768, 768);
        juce::Graphics g (picture);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040), 0.0f, 0.0f, juce::Colour (0xff605040), 768.0f, 768.0f, false));
        g.fillAll();
        startTimerHz (ticksPerSecond);
    }

    void paint (juce::Graphics& g) override { g.drawImageAt (picture, 0, 0); }

private:
    void timerCallback() override
    {
        const juce::Rectangle<int> screen (75, 200, 618, 386);
        tick = (tick + 1) % 10;

        switch (what)
        {
            case Repaint::nothing:
                break;
            case Repaint::twoPixelBand:
                repaint (screen.withHeight (2).withY (392));
                break;
            case Repaint::sixtyPixelBand:
                repaint (screen.withHeight (60).withY (363));
                break;
            case Repaint::screenAndWindowEveryTenth:
                if (tick == 0)
                    repaint();
                else
                    repaint (screen);
                break;
        }
    }

    const Repaint what;
    juce::Image picture { juce::Image::RGB, 768, 768, false, juce::SoftwareImageType() };
    int tick = 0;
};

class PlainWindow final : public juce::DocumentWindow
{
public:
    explicit PlainWindow (juce::Component& content) : DocumentWindow ("Floor", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&content, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }
};

struct Scenario
{
    const char* name;
    std::function<double (int measureMilliseconds)> measure; // open minus closed, % of a core
};

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

void setTraces (juce::AudioPluginInstance& plugin, const std::vector<const char*>& shown)
{
    for (const auto* name : { "Show Input", "Show Output", "Show Delta", "Show Gain", "Show Target", "Show Threshold", "Show Transient" })
    {
        auto* parameter = parameterNamed (plugin, name);
        const auto on = std::find_if (shown.begin(), shown.end(), [name] (const char* s) { return juce::String (s) == name; }) != shown.end();

        if (parameter != nullptr)
            parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    pumpMessages (100);
}

/** Editor open minus closed, with the audio thread playing (or, for a stopped host, not). */
double editorOpenMinusClosed (juce::AudioPluginInstance& plugin, int measureMilliseconds, bool playing)
{
    std::unique_ptr<NoiseAudioThread> audio;

    if (playing)
        audio = std::make_unique<NoiseAudioThread> (plugin);

    pumpMessages (settleMilliseconds);
    double open = 0.0;
    {
        EditorWindow window (plugin);
        pumpMessages (warmUpMilliseconds);
        open = percentOfCoreWhilePumping (measureMilliseconds);
    }
    pumpMessages (settleMilliseconds);
    const auto closed = percentOfCoreWhilePumping (measureMilliseconds);

    if (audio != nullptr)
        std::printf ("      (output / input %.1f dB)\n", static_cast<double> (audio->gainDb()));

    return open - closed;
}

double floorOpenMinusClosed (juce::AudioPluginInstance& plugin, CachedPictureComponent::Repaint what, int measureMilliseconds)
{
    NoiseAudioThread audio (plugin);
    pumpMessages (settleMilliseconds);
    double open = 0.0;
    {
        CachedPictureComponent component (what);
        PlainWindow window (component);
        pumpMessages (warmUpMilliseconds);
        open = percentOfCoreWhilePumping (measureMilliseconds);
        window.clearContentComponent();
    }
    pumpMessages (settleMilliseconds);
    return open - percentOfCoreWhilePumping (measureMilliseconds);
}

/** Points HOME and the XDG folders at a fresh temporary folder, so the plug-in's settings
    file is its default (60 Hz) and the user's own is never touched. */
juce::File isolateUserFolders()
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tidewell-bench-home", "", false);
    home.createDirectory();

    for (const auto* variable : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
    {
        const auto path = std::string (variable) == "HOME" ? home : home.getChildFile (variable);
        setenv (variable, path.getFullPathName().toRawUTF8(), 1);
    }

    return home;
}

constexpr const char* refreshStoppedFlag = "--refresh-stopped";
constexpr const char* refreshStoppedScenario = "floor: the plug-in's window, refresh stopped, every trace off";

/** Stores a refresh rate of 0 in the plug-in's settings file of this process's temporary
    home, which leaves the editor's timer stopped. */
bool storeStoppedRefreshRate()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tidewell";
    options.filenameSuffix = ".settings";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile settings (options);
    settings.setValue ("refreshRateHz", 0);
    return settings.save();
}

/** Runs the stopped-refresh floor in a child process of this program and prints its lines. */
void runRefreshStoppedFloor (int runs, int measureMilliseconds)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::ChildProcess child;

    if (! child.start (juce::StringArray { self, refreshStoppedFlag, juce::String (runs), juce::String (measureMilliseconds / 1000) }))
    {
        std::printf ("%s: could not start a child process\n", refreshStoppedScenario);
        return;
    }

    std::printf ("%s", child.readAllProcessOutput().toRawUTF8());
    std::fflush (stdout);
}

int runBench (int runs, int measureMilliseconds, const juce::String& only, bool refreshStopped)
{
    if (! canOpenXDisplay())
    {
        std::fprintf (stderr, "no X display; run the benchmark through tests/host/run-in-session.sh\n");
        return 2;
    }

    juce::String error;
    auto plugin = loadBuiltPlugin (sampleRateHz, blockSize, error);

    if (plugin == nullptr)
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 2;
    }

    plugin->prepareToPlay (sampleRateHz, blockSize);
    auto& p = *plugin;
    using Repaint = CachedPictureComponent::Repaint;
    const std::vector<const char*> defaults { "Show Delta", "Show Gain" };
    const std::vector<const char*> allSeven { "Show Input", "Show Output", "Show Delta", "Show Gain", "Show Target", "Show Threshold", "Show Transient" };

    const std::vector<Scenario> refreshStoppedScenarios {
        { refreshStoppedScenario, [&] (int ms) { setTraces (p, {}); return editorOpenMinusClosed (p, ms, true); } },
    };

    const std::vector<Scenario> scenarios {
        { "floor: 60 Hz timer alone, no repaint", [&] (int ms) { return floorOpenMinusClosed (p, Repaint::nothing, ms); } },
        { "floor: 2-pixel band", [&] (int ms) { return floorOpenMinusClosed (p, Repaint::twoPixelBand, ms); } },
        { "floor: 60-pixel band", [&] (int ms) { return floorOpenMinusClosed (p, Repaint::sixtyPixelBand, ms); } },
        { "floor: whole screen, whole window every tenth tick", [&] (int ms) { return floorOpenMinusClosed (p, Repaint::screenAndWindowEveryTenth, ms); } },
        { "editor: default traces (delta, gain)", [&] (int ms) { setTraces (p, defaults); return editorOpenMinusClosed (p, ms, true); } },
        { "editor: all seven traces", [&] (int ms) { setTraces (p, allSeven); return editorOpenMinusClosed (p, ms, true); } },
        { "editor: every trace off", [&] (int ms) { setTraces (p, {}); return editorOpenMinusClosed (p, ms, true); } },
        { "editor: default traces, host stopped, flat", [&] (int ms) { setTraces (p, defaults); return editorOpenMinusClosed (p, ms, false); } },
    };

    if (! refreshStopped)
        std::printf ("Process CPU, editor (or floor component) open minus closed, %% of one core; %d s each, %d runs\n",
                     measureMilliseconds / 1000, runs);

    for (const auto& scenario : refreshStopped ? refreshStoppedScenarios : scenarios)
    {
        if (only.isNotEmpty() && ! juce::String (scenario.name).containsIgnoreCase (only))
            continue;

        std::vector<double> figures;

        for (int run = 0; run < runs; ++run)
        {
            figures.push_back (scenario.measure (measureMilliseconds));
            std::printf ("    %s: run %d %.2f %%\n", scenario.name, run + 1, figures.back());
            std::fflush (stdout);
        }

        std::printf ("%-55s median %6.2f %%  (", scenario.name, median (figures));

        for (const auto f : figures)
            std::printf (" %.2f", f);

        std::printf (" )\n");
        std::fflush (stdout);
    }

    setTraces (p, defaults);
    plugin->releaseResources();
    plugin.reset();
    pumpMessages (100);

    if (! refreshStopped && (only.isEmpty() || juce::String (refreshStoppedScenario).containsIgnoreCase (only)))
        runRefreshStoppedFloor (runs, measureMilliseconds);

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto refreshStopped = argc > 1 && juce::String (argv[1]) == refreshStoppedFlag;
    const auto arguments = refreshStopped ? argv + 1 : argv;
    const auto count = refreshStopped ? argc - 1 : argc;
    const auto runs = count > 1 ? std::max (1, std::atoi (arguments[1])) : 3;
    const auto seconds = count > 2 ? std::max (1, std::atoi (arguments[2])) : 10;
    const juce::String only (count > 3 ? arguments[3] : "");
    const auto home = isolateUserFolders();
    int result = 0;

    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;

        if (refreshStopped && ! storeStoppedRefreshRate())
        {
            std::fprintf (stderr, "could not write the plug-in's settings file\n");
            result = 2;
        }
        else
        {
            result = runBench (runs, seconds * 1000, only, refreshStopped);
        }
    }

    home.deleteRecursively();
    return result;
}
