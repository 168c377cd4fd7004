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
