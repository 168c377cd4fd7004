// tidewell-render: levels audio files through the Tidewell VST3 bundle. See --help.
#include "foundation/RenderFailure.h"
#include "tidewell-render/CommandLine.h"
#include "tidewell-render/commands/BatchCommand.h"
#include "tidewell-render/commands/MeasureCommand.h"
#include "tidewell-render/commands/RenderCommand.h"
#include "tidewell-render/files/AtomicOutputFile.h"
#include "tidewell-render/presentation/ProgressBar.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

namespace
{
/** The plug-in's VST3 module lets go of the host's run loop only in a later pass of the
    host's message loop, so that a host unloading it from a message callback survives. A
    program that ends right after unloading it runs those passes on its way out, or the
    framework's hosting would be left holding its run loop at exit. */
struct LetThePluginLetGo
{
    LetThePluginLetGo() = default;
    LetThePluginLetGo (const LetThePluginLetGo&) = delete;
    LetThePluginLetGo& operator= (const LetThePluginLetGo&) = delete;
    ~LetThePluginLetGo() { juce::MessageManager::getInstance()->runDispatchLoopUntil (lettingGoMilliseconds); }

    static constexpr int lettingGoMilliseconds = 50;
};
} // namespace

int main (int argc, char** argv)
{
    using namespace tidewell::render;

    try
    {
        const auto options = parseCommandLine (std::vector<std::string> (argv + 1, argv + argc));

        if (options.showHelp)
        {
            std::cout << helpText();
            return 0;
        }

        if (options.showVersion)
        {
            std::cout << "tidewell-render " << TIDEWELL_RENDER_VERSION << "\n";
            return 0;
        }

        if (options.measureOnly)
            return runMeasureCommand (options);

        if (options.rendersMany())
            return runBatchCommand (options);

        if (options.resultDescriptor >= 0)
            ProgressBar::reportTo (options.resultDescriptor);

        AtomicOutputFile::removeTemporaryFilesOnInterrupt();

        // This program opens no window. Without a usable DISPLAY the framework would fall
        // back to ":0", and a display there that goes away mid-render ends the process; a
        // name no X server can have keeps it headless.
        ::setenv ("DISPLAY", ":none", 1);
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        const LetThePluginLetGo onTheWayOut;
        runRenderCommand (options);
        return 0;
    }
    catch (const RenderFailure& failure)
    {
        std::cerr << "tidewell-render: " << failure.what() << "\n";
        return static_cast<int> (failure.code);
    }
    catch (const std::exception& unexpected)
    {
        std::cerr << "tidewell-render: internal error: " << unexpected.what() << "\n";
        return static_cast<int> (ExitCode::internalError);
    }
}
