# The presets in every host's list, made from the same files as tidewell-render's
# (presets/*.preset): tools/host_presets sets each one in the built VST3 bundle and writes
#  - the VST3 preset files into host-presets/vst3/<maker>/<plug-in>/, the folder layout VST3
#    hosts on Linux read under ~/.vst3/presets (scripts/install.sh copies it there);
#  - the LV2 presets into host-presets/lv2/, which the LV2 bundle carries
#    (cmake/Lv2Presets.cmake adds them after each link).
add_subdirectory(tools/host_presets)

set(TIDEWELL_HOST_PRESETS_DIR "${CMAKE_BINARY_DIR}/host-presets")
set(TIDEWELL_VST3_PRESETS_DIR "${TIDEWELL_HOST_PRESETS_DIR}/vst3/${TIDEWELL_MAKER_NAME}/${TIDEWELL_PRODUCT_NAME}")
set(TIDEWELL_LV2_PRESETS_DIR "${TIDEWELL_HOST_PRESETS_DIR}/lv2")

file(GLOB tidewell_preset_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/presets/*.preset")
list(SORT tidewell_preset_files)
set(tidewell_lv2_preset_outputs "${TIDEWELL_LV2_PRESETS_DIR}/presets.ttl" "${TIDEWELL_LV2_PRESETS_DIR}/manifest-presets.ttl")

# Under AddressSanitizer the writer, which loads and unloads a bundle, runs with the options
# the asan test preset gives such programs (CMakePresets.json says why).
set(tidewell_host_presets_environment "")
if("address" IN_LIST TIDEWELL_SANITIZE)
    set(tidewell_host_presets_environment "${CMAKE_COMMAND}" -E env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0")
endif()

add_custom_command(
    OUTPUT ${tidewell_lv2_preset_outputs}
    COMMAND ${tidewell_host_presets_environment} $<TARGET_FILE:tidewell_host_presets>
        "$<GENEX_EVAL:$<TARGET_PROPERTY:Tidewell_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        "${TIDEWELL_LV2_URI}" "${TIDEWELL_VST3_PRESETS_DIR}" "${TIDEWELL_LV2_PRESETS_DIR}"
        ${tidewell_preset_files}
    DEPENDS tidewell_host_presets Tidewell_VST3 ${tidewell_preset_files}
    COMMENT "Writing the hosts' presets from presets/*.preset"
    VERBATIM)
add_custom_target(tidewell_host_preset_files DEPENDS ${tidewell_lv2_preset_outputs})

# The LV2 bundle takes the presets in after each link, and links again when they change.
add_dependencies(Tidewell_LV2 tidewell_host_preset_files)
set_property(TARGET Tidewell_LV2 APPEND PROPERTY LINK_DEPENDS ${tidewell_lv2_preset_outputs})
add_custom_command(TARGET Tidewell_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}"
        "-DBUNDLE=$<TARGET_FILE_DIR:Tidewell_LV2>"
        "-DPRESETS=${TIDEWELL_LV2_PRESETS_DIR}"
        -P "${CMAKE_SOURCE_DIR}/cmake/Lv2Presets.cmake"
    VERBATIM)
