#pragma once

#include "LilvHost.h"

namespace tidewell::lv2test
{
/** Settings under which the rider audibly works on the test material: any change to its
    gain shows in the output. */
inline void levelHard (PluginInstance& plugin)
{
    plugin.setParameter ("level", 0.9f);
    plugin.setParameter ("threshold", 0.0f);
    plugin.setParameter ("maxGain", 1.0f);
}
} // namespace tidewell::lv2test
