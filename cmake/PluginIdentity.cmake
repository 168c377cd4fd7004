# What is made from the product's name and the maker's web address (declared in the top
# CMakeLists.txt), and how the C++ and the asset generator receive them.

if(NOT TIDEWELL_MAKER_WEB_ADDRESS MATCHES "^[a-z0-9.-]+$")
    message(FATAL_ERROR "TIDEWELL_MAKER_WEB_ADDRESS must be a bare host name, such as example.com")
endif()

string(TOLOWER "${TIDEWELL_PRODUCT_NAME}" _tidewell_product_path)
set(TIDEWELL_LV2_URI "https://${TIDEWELL_MAKER_WEB_ADDRESS}/plugins/${_tidewell_product_path}")
set(TIDEWELL_SUPPORT_EMAIL "support@${TIDEWELL_MAKER_WEB_ADDRESS}")

# Saved projects store the LV2 URI and find the plug-in by it: renaming the product or moving
# the maker's site must not move it.
set(_tidewell_stored_lv2_uri "https://quillmarsh.com/plugins/tidewell")
if(NOT TIDEWELL_LV2_URI STREQUAL _tidewell_stored_lv2_uri)
    message(FATAL_ERROR "the LV2 URI would become ${TIDEWELL_LV2_URI}; saved projects know the plug-in as ${_tidewell_stored_lv2_uri}")
endif()

# The C++ reads them through foundation/PluginIdentity.h; the framework's own macros give it
# the product's and the maker's name.
function(tidewell_hand_identity_to target)
    target_compile_definitions(${target} PUBLIC
        "TIDEWELL_MAKER_WEB_ADDRESS=\"${TIDEWELL_MAKER_WEB_ADDRESS}\""
        "TIDEWELL_SUPPORT_EMAIL=\"${TIDEWELL_SUPPORT_EMAIL}\"")
endfunction()

# The asset generator prints the product's name and the maker's address on the artwork; it
# reads them from these environment variables (tools/assetgen/brand.py).
set(TIDEWELL_ASSETGEN_ENVIRONMENT
    "TIDEWELL_PRODUCT_NAME=${TIDEWELL_PRODUCT_NAME}"
    "TIDEWELL_MAKER_WEB_ADDRESS=${TIDEWELL_MAKER_WEB_ADDRESS}")
