#pragma once

#include <lv2/urid/urid.h>

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tidewell::lv2test
{
/** The host's URI-to-number map, handed to the plug-in as the urid:map and urid:unmap
    features. Numbers start at 1 and never change while the host lives. */
class UridMap
{
public:
    UridMap();

    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid);

    LV2_URID_Map* mapFeature() noexcept { return &mapData; }
    LV2_URID_Unmap* unmapFeature() noexcept { return &unmapData; }

private:
    std::mutex lock;
    std::deque<std::string> uris; // unmap hands out pointers into it: they must stay put
    std::unordered_map<std::string, LV2_URID> numbers;
    LV2_URID_Map mapData;
    LV2_URID_Unmap unmapData;

    UridMap (const UridMap&) = delete;
    UridMap& operator= (const UridMap&) = delete;
};
} // namespace tidewell::lv2test
