#include "tests/support/HostSession.h"

#include <malloc.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace tidewell::host
{
namespace
{

std::int64_t statusFieldBytes (const char* field)
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/status").loadFileAsString());

    for (const auto& line : lines)
        if (line.startsWith (field))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024; // the file counts kB

    return -1;
}

/** A plain top-level window whose close button asks the owner, not the window, to close. */
class PluginWindow final : public juce::DocumentWindow
{
public:
    PluginWindow() : DocumentWindow ("Tidewell", juce::Colours::black, DocumentWindow::closeButton) {}

    void closeButtonPressed() override {}
};

/** Cuts every embedded foreign window in the editor loose from its embedding, then runs the
    messages already queued. The framework's X11 embedding answers a configure event of its
    client with a queued call into itself, which nothing cancels when it is deleted; a window
    closed just after such an event would run that call on freed memory. Once the client is
    removed no new call is queued, and the queue runs in order, so a marker queued last has run
    only after every call queued before it. (The framework's VST3 and LV2 views remove their
    clients first thing as they are deleted, so this only moves that step before the drain.) */
void detachEmbeddedWindows (juce::Component& editor)
{
    constexpr int longestDrainMs = 2000;
    constexpr int drainStepMs = 5;

    std::vector<juce::Component*> pending { &editor };

    while (! pending.empty())
    {
        auto* component = pending.back();
        pending.pop_back();

        if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (component))
            embedding->removeClient();

        for (auto* child : component->getChildren())
            pending.push_back (child);
    }

    auto drained = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([drained] { *drained = true; });

    for (int waited = 0; ! *drained && waited < longestDrainMs; waited += drainStepMs)
        pumpMessages (drainStepMs);
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double sampleRateHz, int blockSize, juce::String& error)
{
    const juce::File bundle (TIDEWELL_VST3_BUNDLE);

    if (! bundle.isDirectory())
    {
        error = "no bundle at " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());

    if (descriptions.size() != 1)
    {
        error = "expected one plug-in in the bundle, found " + juce::String (descriptions.size());
        return nullptr;
    }

    return format.createInstanceFromDescription (*descriptions[0], sampleRateHz, blockSize, error);
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter;

    return nullptr;
}

std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
{
    std::vector<juce::AudioProcessorParameter*> own;

    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter())
            own.push_back (parameter);

    return own;
}

float randomValueOnTheGrid (const juce::AudioProcessorParameter& parameter, juce::Random& random)
{
    constexpr int toggleSteps = 2;
    constexpr int knobSteps = 100;

    if (parameter.getNumSteps() == toggleSteps)
        return static_cast<float> (random.nextInt (toggleSteps));

    return static_cast<float> (random.nextInt (knobSteps + 1)) / static_cast<float> (knobSteps);
}

std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;

    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

juce::MemoryBlock savedState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

std::int64_t residentBytes() { return statusFieldBytes ("VmRSS:"); }
std::int64_t peakResidentBytes() { return statusFieldBytes ("VmHWM:"); }

std::int64_t settledResidentBytes()
{
    malloc_trim (0);
    return residentBytes();
}

std::int64_t heapBytesInUse()
{
    const auto info = mallinfo2();
    return static_cast<std::int64_t> (info.uordblks + info.hblkhd);
}

EditorWindow::EditorWindow (juce::AudioPluginInstance& plugin)
    : editor (plugin.createEditorIfNeeded())
{
    if (editor == nullptr)
        return;

    sizeAtCreation = editor->getLocalBounds();

    window = std::make_unique<PluginWindow>();
    window->setUsingNativeTitleBar (true);
    window->setResizable (false, false);
    window->setContentNonOwned (editor.get(), true);
    window->setTopLeftPosition (40, 40);
    window->setVisible (true);
}

EditorWindow::~EditorWindow()
{
    // While the editor still shows: a hidden editor may take its views out of its tree.
    if (editor != nullptr)
        detachEmbeddedWindows (*editor);

    if (window != nullptr)
    {
        window->setVisible (false);
        window->clearContentComponent();
    }

    // The plug-in's view goes before the window that holds it, as in a DAW.
    editor.reset();
    window.reset();
}

juce::Rectangle<int> EditorWindow::getEditorBounds() const
{
    return editor != nullptr ? editor->getLocalBounds() : juce::Rectangle<int>();
}

bool EditorWindow::isEditorResizable() const
{
    return editor != nullptr && editor->isResizable();
}

juce::Rectangle<int> EditorWindow::getContentBounds() const
{
    if (window == nullptr || window->getContentComponent() == nullptr)
        return {};

    return window->getContentComponent()->getLocalBounds();
}

juce::ComponentPeer* EditorWindow::getPeer() const
{
    return window != nullptr ? window->getPeer() : nullptr;
}
} // namespace tidewell::host
