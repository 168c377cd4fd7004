# The artwork and the detector's impulse response, compiled into the plug-in so that
# it needs no files beside it. tools/assetgen/make_assets.py re-creates these files; the build
# only embeds the committed copies. The order here is the order of the generated
# namedResourceList and originalFilenames.
set(TIDEWELL_ASSETS
    carrier.wav
    backplate.png
    tideknoboverlay.png
    smallknob.png
    microknob.png
    targetline.png
    meteroverlay.png
    toggleoff.png
    toggleon.png
    led.png
    updateAvailable.png)

list(TRANSFORM TIDEWELL_ASSETS PREPEND "${CMAKE_CURRENT_LIST_DIR}/../resources/")

juce_add_binary_data(TidewellAssets
    NAMESPACE BinaryData
    HEADER_NAME BinaryData.h
    SOURCES ${TIDEWELL_ASSETS})

set_target_properties(TidewellAssets PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Public, so that the tests linking the shared code can include "BinaryData.h" too.
target_link_libraries(Tidewell PUBLIC TidewellAssets)

# The generator places the artwork under the editor's controls; it reads their layout from
# the JSON the layout table is written to (tools/editor_layout).
set(TIDEWELL_EDITOR_LAYOUT_JSON "${CMAKE_BINARY_DIR}/editor-layout.json")
list(APPEND TIDEWELL_ASSETGEN_ENVIRONMENT "TIDEWELL_EDITOR_LAYOUT=${TIDEWELL_EDITOR_LAYOUT_JSON}")

# Re-makes the committed files with the product's name, the maker's address and the editor's
# layout handed over:
#     cmake --build --preset release --target tidewell_assets
# For other uses of the generator, assetgen.env in the build folder holds the same settings:
#     env $(cat build/release/assetgen.env) /usr/bin/python3 tools/assetgen/make_assets.py led.png --out /tmp/assets
add_custom_target(tidewell_assets
    COMMAND "${CMAKE_COMMAND}" -E env ${TIDEWELL_ASSETGEN_ENVIRONMENT}
            /usr/bin/python3 "${CMAKE_SOURCE_DIR}/tools/assetgen/make_assets.py"
    USES_TERMINAL VERBATIM)
list(JOIN TIDEWELL_ASSETGEN_ENVIRONMENT "\n" _tidewell_assetgen_lines)
file(WRITE "${CMAKE_BINARY_DIR}/assetgen.env" "${_tidewell_assetgen_lines}\n")
