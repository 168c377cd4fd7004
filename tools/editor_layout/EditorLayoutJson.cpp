// Writes the editor's layout table as JSON for the asset generator, which prints every
// caption, knob body and toggle well under these positions: tidewell_editor_layout_json FILE
#include "editor/EditorLayout.h"
#include "foundation/JsonText.h"

#include <fstream>
#include <iostream>
#include <string>

namespace
{
namespace layout = tidewell::layout;

// The array has no field names, so its order is what a reader relies on: x, y, width, height.
std::string boundsJson (const layout::Bounds& b)
{
    return "[" + std::to_string (b.x) + ", " + std::to_string (b.y) + ", " + std::to_string (b.width) + ", " + std::to_string (b.height) + "]";
}

// Serves knobs and toggles alike: a row type needs only a caption and bounds(). The caption is
// escaped by jsonString, but the text from kindOf goes between the quotes as it is, so it must
// need no escaping. The size is taken from the width alone.
template <typename Rows, typename KindOf>
std::string rowsJson (const Rows& rows, KindOf kindOf)
{
    std::string out = "[";

    for (const auto& row : rows)
    {
        const auto b = row.bounds();
        // The text starts as "[" with length 1, so the first row gets no comma and each later one
        // does. An empty table still closes as a valid, empty array.
        out += std::string (out.size() > 1 ? ",\n    " : "\n    ") + "{ \"caption\": " + tidewell::render::jsonString (row.caption) + ", \"kind\": \"" + kindOf (row)
            + "\", \"x\": " + std::to_string (b.x) + ", \"y\": " + std::to_string (b.y) + ", \"size\": " + std::to_string (b.width) + " }";
    }

    return out + "\n  ]";
}

std::string layoutJson()
{
    // Any size other than large is written as "micro".
    const auto knobKind = [] (const layout::KnobRow& row) { return row.size == layout::KnobSize::large ? "large" : "micro"; };
    const auto toggleKind = [] (const layout::ToggleRow&) { return "toggle"; };

    // The lamps are an unnamed list, told apart only by their order: attack, release, transient.
    return "{\n  \"editorSize\": " + std::to_string (layout::editorSize)
        + ",\n  \"largeKnobSize\": " + std::to_string (layout::largeKnobSize)
        + ",\n  \"microKnobSize\": " + std::to_string (layout::microKnobSize)
        + ",\n  \"smallToggleSize\": " + std::to_string (layout::smallToggleSize)
        + ",\n  \"largeToggleSize\": " + std::to_string (layout::largeToggleSize)
        + ",\n  \"knobs\": " + rowsJson (layout::knobs, knobKind)
        + ",\n  \"toggles\": " + rowsJson (layout::toggles, toggleKind)
        + ",\n  \"lamps\": [" + boundsJson (layout::attackLed) + ", " + boundsJson (layout::releaseLed) + ", " + boundsJson (layout::transientLed) + "]"
        + ",\n  \"traceScreen\": " + boundsJson (layout::traceScreen)
        + ",\n  \"settingsButton\": " + boundsJson (layout::settingsButton)
        + ",\n  \"versionLabel\": " + boundsJson (layout::versionLabel) + "\n}\n";
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: tidewell_editor_layout_json FILE\n";
        return 2;
    }

    std::ofstream file (argv[1], std::ios::binary | std::ios::trunc);
    file << layoutJson();
    // Closing writes out what is still buffered, so the check below also catches an error that
    // appears only then. A file that failed to open leaves the stream in a failed state as well,
    // so one check covers both.
    file.close();

    if (! file)
    {
        std::cerr << "tidewell_editor_layout_json: cannot write " << argv[1] << "\n";
        return 1;
    }

    return 0;
}
