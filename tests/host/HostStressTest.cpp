/*
 * Runs a loaded plug-in through back-to-back audio runs, each with its own random sample rate and
 * block size, and compares the process's memory early and late in the session. In each run a
 * HostAudioThread processes blocks while the test's own thread pumps messages through
 * MessageThreadActivity, which opens and closes the editor, saves and restores states and moves
 * parameters. That object outlives the single runs, so an open editor and the kept states carry
 * over from one sample rate to the next. Both sides report into one Figures, the audio thread's
 * counts being added once it has stopped. The plug-in must be prepared before a run's audio thread
 * starts, and the audio stopped before its resources are released.
 */
#include "tests/support/HostAudioThread.h"
#include "tests/support/HostSession.h"
#include "tests/support/XDisplaySetup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <iostream>

// A long DAW session compressed: audio as fast as the plug-in takes it, with automation on
// every block and block lengths changing at random; the sample rate and block size changed
// between runs; the project saved and earlier states restored while audio plays; parameters
// moved from the message thread; the editor opened and closed in a real window throughout.
//
// TIDEWELL_HOST_STRESS_SECONDS sets how long it runs (default 120; longer where the editor
// opens so slowly that the memory readings would span too few of its cycles) and
// TIDEWELL_HOST_STRESS_SEED the random seed (default fixed, printed either way).

using namespace tidewell::host;

namespace
{
constexpr double defaultSeconds = 120.0;
constexpr std::int64_t defaultSeed = 472048;
// Limits the growth in resident memory from the tenth editor cycle to the last; what the first ten
// cycles take up does not count, and the heap figures are only printed.
constexpr std::int64_t allowedGrowthBytes = 2 * 1024 * 1024;
constexpr int editorCycleOfFirstReading = 10;
constexpr int minimumEditorCycles = 2 * editorCycleOfFirstReading; // the memory readings then span ten cycles at least
constexpr int progressEveryCycles = 100;
constexpr size_t statesKept = 8;

// An unset or empty variable gives the fallback silently. A malformed one fails the test but lets
// it go on with the fallback.
double numberFromEnvironment (const char* name, double fallback)
{
    const auto* text = std::getenv (name);

    if (text == nullptr || *text == '\0')
        return fallback;

    char* end = nullptr;
    const auto value = std::strtod (text, &end);

    // Text left over after the number is refused ("60s" stops at the s), and so are zero and
    // negatives; the negated comparison also catches NaN, which a plain value <= 0.0 would let
    // through.
    if (*end != '\0' || ! (value > 0.0))
    {
        ADD_FAILURE() << name << " must be a positive number, not \"" << text << '"';
        return fallback;
    }

    return value;
}

double pickSampleRate (juce::Random& random)
{
    constexpr double lowestHz = 22050.0, highestHz = 192000.0;
    constexpr double commonRatesHz[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

    // One pick in four is any whole rate in the range: a draw of 0.5 gives 22050 + 0.5 * 169950 =
    // 107025 Hz.
    if (random.nextInt (4) == 0)
        return std::round (lowestHz + random.nextDouble() * (highestHz - lowestHz));

    return commonRatesHz[random.nextInt (static_cast<int> (std::size (commonRatesHz)))];
}

int pickBlockSize (juce::Random& random)
{
    constexpr int blockSizes[] = { 16, 64, 128, 256, 441, 512, 1024, 2048, 4096 };
    return blockSizes[random.nextInt (static_cast<int> (std::size (blockSizes)))];
}

double nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

double mebibytes (std::int64_t bytes)
{
    return static_cast<double> (bytes) / (1024.0 * 1024.0);
}

struct Figures
{
    std::int64_t blocks = 0, samples = 0, nonFiniteSamples = 0;
    int prepares = 0, latencyMismatches = 0, editorCycles = 0, stateRoundTrips = 0, hostThreadChanges = 0;
    // -1 stands for not read yet. The first reading stays so until the tenth cycle, so a growth
    // worked out before then would be meaningless.
    std::int64_t residentAfterTenthCycle = -1, residentAfterLastCycle = -1;
    std::int64_t heapAfterTenthCycle = -1, heapAfterLastCycle = -1;
};

/** The message thread's side of the session: the editor, the project's state and the
    parameters a user moves, for one run of the audio thread. */
class MessageThreadActivity
{
public:
    // The parameter list is built from the member plugin, not the argument, so plugin must stay
    // declared before parameters.
    MessageThreadActivity (juce::AudioPluginInstance& pluginToUse, juce::Random& randomToUse, Figures& figuresToFill)
        : plugin (pluginToUse), random (randomToUse), figures (figuresToFill), parameters (ownParameters (plugin))
    {
    }

    // The deadline is checked only between passes, so a run can overshoot by one pass, including a
    // slow editor opening.
    void runUntil (double endSeconds)
    {
        while (nowSeconds() < endSeconds)
        {
            pumpMessages (5 + random.nextInt (20));

            if (nowSeconds() >= nextEditorChange)
                openOrCloseEditor();

            // A single roll decides, so a pass does at most one of the two: 0 to 3 restores a
            // state (4%), 4 to 13 moves a parameter (10%).
            const auto roll = random.nextInt (100);

            if (roll < 4)
                saveAndRestoreState();
            else if (roll < 14)
                moveAParameter();
        }
    }

    // A cycle counts when the editor closes. Without an open window this does nothing, so it can
    // be called at the end whatever state the session is in.
    void closeEditor()
    {
        if (window == nullptr)
            return;

        window.reset();
        // Lets messages left by the closing run before memory is read.
        pumpMessages (20);

        if (++figures.editorCycles == editorCycleOfFirstReading)
        {
            figures.residentAfterTenthCycle = settledResidentBytes();
            figures.heapAfterTenthCycle = heapBytesInUse();
        }

        // Overwritten at each closing, so it ends up holding the final cycle's reading.
        figures.residentAfterLastCycle = settledResidentBytes();
        figures.heapAfterLastCycle = heapBytesInUse();

        if (figures.editorCycles % progressEveryCycles == 0)
            std::cout << "host stress: cycle " << figures.editorCycles << ", resident " << juce::String (mebibytes (figures.residentAfterLastCycle), 2)
                      << " MiB, heap in use " << juce::String (mebibytes (figures.heapAfterLastCycle), 2) << " MiB" << std::endl;
    }

private:
    void openOrCloseEditor()
    {
        if (window != nullptr)
            closeEditor();
        else
            openEditor();

        // Timed from when the opening or closing has finished, 0.05 to 0.45 s ahead, so a slow
        // editor lowers the number of cycles rather than piling up overdue changes.
        nextEditorChange = nowSeconds() + 0.05 + 0.4 * random.nextDouble();
    }

    void openEditor()
    {
        window = std::make_unique<EditorWindow> (plugin);
        pumpMessages (20);
    }

    void saveAndRestoreState()
    {
        // Saving comes first, so there is at least one state to pick from. With eight kept, a
        // ninth drops the oldest, and the pick may be the state just saved.
        states.push_back (savedState (plugin));

        if (states.size() > statesKept)
            states.pop_front();

        const auto& state = states[static_cast<size_t> (random.nextInt (static_cast<int> (states.size())))];
        plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        ++figures.stateRoundTrips;
    }

    void moveAParameter()
    {
        auto* parameter = parameters[static_cast<size_t> (random.nextInt (static_cast<int> (parameters.size())))];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (random.nextFloat());
        parameter->endChangeGesture();
        ++figures.hostThreadChanges;
    }

    juce::AudioPluginInstance& plugin;
    juce::Random& random;
    Figures& figures;
    const std::vector<juce::AudioProcessorParameter*> parameters;
    std::unique_ptr<EditorWindow> window;
    std::deque<juce::MemoryBlock> states;
    // Zero is already past on the clock, so the first pass opens the editor.
    double nextEditorChange = 0.0;
};

/** Automation as a host sends it with each block: a few parameters, now and then the
    host's own bypass. Runs on the audio thread. */
std::function<void (juce::Random&)> automationFor (juce::AudioPluginInstance& plugin)
{
    // The lambda holds raw parameter pointers, so the plug-in must outlive it. It draws from the
    // generator it is handed, not from the session's.
    return [own = ownParameters (plugin), hostBypass = plugin.getBypassParameter()] (juce::Random& random) {
        // Makes 0 to 3 moves: a draw of 2 runs the body with moves at 1 and 0, then stops at -1.
        // The same parameter may come up twice.
        for (int moves = random.nextInt (4); --moves >= 0;)
            own[static_cast<size_t> (random.nextInt (static_cast<int> (own.size())))]->setValue (random.nextFloat());

        if (hostBypass != nullptr && random.nextInt (500) == 0)
            hostBypass->setValue (hostBypass->getValue() < 0.5f ? 1.0f : 0.0f);
    };
}

void printFigures (const Figures& figures, double seconds, std::int64_t seed)
{
    std::cout << "host stress: seed " << seed << ", " << juce::String (seconds, 1) << " s\n"
              << "  blocks processed     " << figures.blocks << " (" << figures.samples << " samples)\n"
              << "  prepares             " << figures.prepares << " (latency mismatches " << figures.latencyMismatches << ")\n"
              << "  editor cycles        " << figures.editorCycles << '\n'
              << "  state round trips    " << figures.stateRoundTrips << '\n'
              << "  host-thread changes  " << figures.hostThreadChanges << '\n'
              << "  non-finite samples   " << figures.nonFiniteSamples << '\n'

              << "  resident after cycle " << editorCycleOfFirstReading << ": " << juce::String (mebibytes (figures.residentAfterTenthCycle), 2) << " MiB\n"
              << "  resident after last  " << juce::String (mebibytes (figures.residentAfterLastCycle), 2) << " MiB (growth "
              << juce::String (mebibytes (figures.residentAfterLastCycle - figures.residentAfterTenthCycle), 2) << " MiB)\n"
              << "  heap after cycle " << editorCycleOfFirstReading << "  " << juce::String (mebibytes (figures.heapAfterTenthCycle), 2) << " MiB, after last "
              << juce::String (mebibytes (figures.heapAfterLastCycle), 2) << " MiB\n"
              << "  peak resident        " << juce::String (mebibytes (peakResidentBytes()), 2) << " MiB" << std::endl;
}
} // namespace

TEST (HostStress, SurvivesALongSessionWithoutFaultsOrMemoryGrowth)
{
    const auto seconds = numberFromEnvironment ("TIDEWELL_HOST_STRESS_SECONDS", defaultSeconds);
    // The seed goes through the same parser, so it must be positive, and a fraction is cut off:
    // 7.9 becomes 7.
    const auto seed = static_cast<std::int64_t> (numberFromEnvironment ("TIDEWELL_HOST_STRESS_SEED", defaultSeed));
    std::cout << "host stress: seed " << seed << ", running for " << seconds << " s" << std::endl;

    ASSERT_TRUE (canOpenXDisplay()) << "no X display; run the test through tests/host/run-in-session.sh";

    juce::String error;
    auto plugin = loadBuiltPlugin (48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    // The same seed does not replay the same session exactly, because the clock decides how many
    // draws each run makes.
    juce::Random random (seed);
    Figures figures;
    MessageThreadActivity activity (*plugin, random, figures);
    const auto start = nowSeconds();
    const auto end = start + seconds;

    // Goes on past the requested time until twenty editor cycles are done.
    while (nowSeconds() < end || figures.editorCycles < minimumEditorCycles)
    {
        const auto rate = pickSampleRate (random);
        const auto blockSize = pickBlockSize (random);

        plugin->prepareToPlay (rate, blockSize);
        ++figures.prepares;

        if (plugin->getLatencySamples() != expectedLatencyFor (rate))
        {
            ++figures.latencyMismatches;
            ADD_FAILURE() << "latency " << plugin->getLatencySamples() << " at " << rate << " Hz";
        }

        const auto tempoBpm = random.nextInt (4) == 0 ? 0.0 : 60.0 + 140.0 * random.nextDouble();
        // The audio thread gets a seed drawn here rather than the generator itself, which this
        // thread keeps using while audio plays.
        HostAudioThread audio (*plugin, HostAudioThread::Settings (rate, blockSize).withRandomBlockLengths().asFastAsPossible().withHostileInput().withTempo (tempoBpm).withSeed (random.nextInt64()).automating (automationFor (*plugin)));

        const auto runEnd = nowSeconds() + 1.0 + 5.0 * random.nextDouble();
        // Past the end time a run gets its full 1 to 6 s. Capped at end, it would return at once
        // and the missing editor cycles would never happen.
        activity.runUntil (nowSeconds() < end ? std::min (end, runEnd) : runEnd);
        audio.stop();
        plugin->releaseResources();

        figures.blocks += audio.getBlocksProcessed();
        figures.samples += audio.getSamplesProcessed();
        figures.nonFiniteSamples += audio.getNonFiniteSamples();
    }

    // The last run may have left the editor open. It has to go before the plug-in it belongs to,
    // and its closing gives the last memory reading while the plug-in is still loaded.
    activity.closeEditor();
    const auto elapsed = nowSeconds() - start;
    plugin.reset();
    pumpMessages (50);

    // Printed ahead of the checks, so the figures appear even when one of them fails.
    printFigures (figures, elapsed, seed);

    EXPECT_EQ (figures.latencyMismatches, 0);
    EXPECT_EQ (figures.nonFiniteSamples, 0);
    ASSERT_GE (figures.editorCycles, minimumEditorCycles) << "too short a run to compare memory";

#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed blocks in quarantine, so resident memory grows by design;
    // its leak checker at exit stands in for the comparison.
#else
    EXPECT_LE (figures.residentAfterLastCycle - figures.residentAfterTenthCycle, allowedGrowthBytes);
#endif
}
