#pragma once

#include "engine/ParameterTable.h"

/** Parameter IDs: the keys of the saved state, of host automation and of the editor's
    attachments, one constant per row of the parameter table (engine/ParameterTable.h). */
namespace tidewell::ParamIDs
{
#define TIDEWELL_KNOB_ID(member, id, name, value) inline constexpr const char* member = id;
#define TIDEWELL_SWITCH_ID(member, idName, id, name, on) inline constexpr const char* idName = id;
#define TIDEWELL_DISPLAY_ID(idName, id, name, on) inline constexpr const char* idName = id;
TIDEWELL_PARAMETERS (TIDEWELL_KNOB_ID, TIDEWELL_SWITCH_ID, TIDEWELL_DISPLAY_ID)
#undef TIDEWELL_KNOB_ID
#undef TIDEWELL_SWITCH_ID
#undef TIDEWELL_DISPLAY_ID
} // namespace tidewell::ParamIDs
