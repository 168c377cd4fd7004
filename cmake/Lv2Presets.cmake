# Adds the LV2 presets written by tools/host_presets to the bundle (run with cmake -P after
# each link of Tidewell_LV2, once cmake/Lv2Description.cmake has completed the description):
# presets.ttl goes in beside dsp.ttl, and the manifest lists each preset, so hosts offer them.
foreach(variable BUNDLE PRESETS)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "Lv2Presets.cmake needs -D${variable}=...")
    endif()
endforeach()

file(COPY_FILE "${PRESETS}/presets.ttl" "${BUNDLE}/presets.ttl" ONLY_IF_DIFFERENT)

file(READ "${BUNDLE}/manifest.ttl" manifest)
file(READ "${PRESETS}/manifest-presets.ttl" entries)
string(FIND "${manifest}" "a pset:Preset" listed)
if(listed EQUAL -1)
    file(WRITE "${BUNDLE}/manifest.ttl" "${manifest}${entries}")
endif()
