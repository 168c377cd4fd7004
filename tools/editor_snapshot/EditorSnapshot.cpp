// Renders the editor to PNG in its typical states, so a change in the face is seen rather
// than guessed: tidewell_editor_snapshot <output folder>
#include "editor/TidewellAudioProcessorEditor.h"
#include "plugin/ParameterIDs.h"
#include "support/SyntheticDisplayFeed.h"

#include <iostream>

namespace
{
namespace ParamIDs = tidewell::ParamIDs;

// The update check is pointed at a closed loopback port: pictures never reach the network.
constexpr const char* offlineVersionFile = "http://127.0.0.1:9/version.txt";

constexpr int historyTicks = 300; // five seconds at 60 Hz: every trace has its full width

// Writes to a temporary file and replaces the target only after a complete write, so a failure
// while encoding leaves an earlier picture in place.
bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::TemporaryFile temporary (file);

    {
        // The inner scope closes the stream before the temporary file is moved over the target.
        juce::FileOutputStream stream (temporary.getFile());
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return false;

        // The stream buffers its output, so the status is read after the flush; otherwise an error
        // in the last bytes would be missed.
        stream.flush();

        if (stream.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

// Values are normalised from 0 to 1, so 1.0 switches a toggle on. Each ID must name a parameter
// the processor has.
void showEveryTrace (TidewellAudioProcessor& processor)
{
    for (const auto* id : { ParamIDs::showInputToggle, ParamIDs::showOutputToggle, ParamIDs::showDeltaToggle,
                            ParamIDs::showAppliedGainToggle, ParamIDs::showTargetToggle,
                            ParamIDs::showThresholdToggle, ParamIDs::transientToggle })
        processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);
}

// Calls the timer callback directly, so 300 ticks take no real-time wait. Each tick's data is
// written before the callback that follows it, and every run starts with a new synthetic feed.
void runTicks (TidewellAudioProcessorEditor& editor, tidewell::DisplayFeed& feed, int ticks)
{
    tidewell::test::SyntheticDisplayFeed music;

    for (int tick = 0; tick < ticks; ++tick)
    {
        music.writeNextTick (feed);
        editor.timerCallback();
    }
}

struct Picture
{
    const char* fileName;
    float scale;
};

// The states share one processor and one feed, so their order matters: what one state sets remains
// for the next unless it is undone. A picture that cannot be written doesn't stop the others, but
// the result is then 1.
int render (const juce::File& folder)
{
    if (! folder.createDirectory())
    {
        std::cerr << "tidewell_editor_snapshot: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    tidewell::DisplayFeed feed;
    TidewellAudioProcessor processor { juce::URL (offlineVersionFile) };
    bool ok = true;

    const auto save = [&] (TidewellAudioProcessorEditor& editor, const Picture& picture) {
        const auto file = folder.getChildFile (picture.fileName);
        // The scale multiplies the pixel size, so 2.0 gives an image twice as wide and twice as
        // high.
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, picture.scale);

        if (writePng (image, file))
            std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
        else
            ok = false;
    };

    {
        // The banner shows once per process, so this state comes first.
        processor.updateAvailableFlag = true;
        TidewellAudioProcessorEditor editor (processor, feed);
        runTicks (editor, feed, 1);
        save (editor, { "editor-update-banner.png", 1.0f });
        // Cleared again so that the editors built below don't find the flag set.
        processor.updateAvailableFlag = false;
    }

    {
        // No ticks are run for this editor; its second picture differs by the settings panel
        // brought to the front.
        TidewellAudioProcessorEditor editor (processor, feed);
        save (editor, { "editor-defaults.png", 1.0f });
        editor.findChildWithID ("settingsPanel")->setVisible (true);
        editor.findChildWithID ("settingsPanel")->toFront (false);
        save (editor, { "editor-settings.png", 1.0f });
    }

    // The toggles stay set in the processor, so this must follow the picture of the defaults.
    showEveryTrace (processor);
    TidewellAudioProcessorEditor editor (processor, feed);
    runTicks (editor, feed, historyTicks);
    save (editor, { "editor-traces.png", 1.0f });
    // No tick runs between these two pictures, so both show the same moment at different scales.
    save (editor, { "editor-traces-scale2.png", 2.0f });

    return ok ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: tidewell_editor_snapshot <output folder>\n";
        return 2;
    }

    // Must be built before the first JUCE component and outlive the last; the editors are all
    // destroyed when render returns.
    const juce::ScopedJuceInitialiser_GUI juce;
    // A relative folder is resolved against the working directory, while an absolute path is taken
    // as it is.
    return render (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
}
