/*
 * Numbers URIs in the order they are first asked for and keeps both directions in step under one
 * lock: the URI with number n sits at uris[n - 1].
 */
#include "UridMap.h"

namespace tidewell::lv2test
{
UridMap::UridMap()
{
    // Lambdas without captures convert to the C function pointers LV2 expects; the object travels
    // as the handle.
    mapData = { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };
    unmapData = { this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid) { return static_cast<UridMap*> (self)->unmap (urid); } };
}

LV2_URID UridMap::map (const char* uri)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (const auto known = numbers.find (uri); known != numbers.end())
        return known->second;

    uris.emplace_back (uri);
    // Taken after the append, so the first number is 1.
    const auto number = static_cast<LV2_URID> (uris.size());
    numbers.emplace (uri, number);
    return number;
}

const char* UridMap::unmap (LV2_URID urid)
{
    const std::lock_guard<std::mutex> guard (lock);
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}
} // namespace tidewell::lv2test
