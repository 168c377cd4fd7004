/*
 * Finds each parameter's atomic by ID once, at construction, so that load can gather an
 * EngineParameters without any lookup.
 */
#include "plugin/ParameterReferences.h"

namespace tidewell
{
// Keeps pointers into the tree's parameters, which must outlive this object.
ParameterReferences::ParameterReferences (juce::AudioProcessorValueTreeState& parameters)
{
    for (size_t row = 0; row < values.size(); ++row)
    {
        values[row] = parameters.getRawParameterValue (parameterRows[row].id);
        jassert (values[row] != nullptr); // every row of the table is in the layout
    }
}

EngineParameters ParameterReferences::load() const noexcept
{
    // Relaxed order suffices because the values are independent; a load during a change may mix
    // old and new ones.
    const auto read = [this] (int row) noexcept { return values[static_cast<size_t> (row)]->load (std::memory_order_relaxed); };

    EngineParameters e;
#define TIDEWELL_READ_KNOB(member, id, name, value) e.member = read (parameterIndex::member);
#define TIDEWELL_READ_SWITCH(member, idName, id, name, on) e.member = isToggleOn (read (parameterIndex::idName));
// Display rows expand to nothing: the engine does not read them.
#define TIDEWELL_SKIP_DISPLAY(idName, id, name, on)
    TIDEWELL_PARAMETERS (TIDEWELL_READ_KNOB, TIDEWELL_READ_SWITCH, TIDEWELL_SKIP_DISPLAY)
#undef TIDEWELL_READ_KNOB
#undef TIDEWELL_READ_SWITCH
#undef TIDEWELL_SKIP_DISPLAY
    return e;
}
} // namespace tidewell
