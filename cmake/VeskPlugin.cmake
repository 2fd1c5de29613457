# The VST3 plug-in. JUCE compiles its modules once, into the plug-in's shared code
# (target Vesk1); the plug-in-level tests link that same library.

set(VESK_SITE_URL "https://www.qirena-audio.com" CACHE INTERNAL "The maker's site")

juce_add_plugin(Vesk1
    PRODUCT_NAME "Vesk1"
    VERSION "${PROJECT_VERSION}"
    COMPANY_NAME "Qirena"
    COMPANY_WEBSITE "${VESK_SITE_URL}"
    DESCRIPTION "One-knob build-up effect for filter, noise, space, and width."
    PLUGIN_MANUFACTURER_CODE Manu
    PLUGIN_CODE Vsk1
    FORMATS VST3
    VST3_CATEGORIES Fx
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    NEEDS_CURL TRUE
    NEEDS_WEB_BROWSER FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

set(VESK_PLUGIN_MODULES
    juce_core juce_events juce_data_structures juce_audio_basics juce_audio_processors
    juce_graphics juce_gui_basics juce_gui_extra)

foreach(module IN LISTS VESK_PLUGIN_MODULES)
    target_link_libraries(Vesk1 PRIVATE juce::${module})
endforeach()

target_link_libraries(Vesk1
    PRIVATE
        vesk_engine
        vesk_warnings
    PUBLIC
        juce::juce_recommended_config_flags)

# Tests that link the shared code compile against the same JUCE headers and settings.
vesk_use_juce_headers(Vesk1 ${VESK_PLUGIN_MODULES})
target_include_directories(Vesk1 PUBLIC "${PROJECT_SOURCE_DIR}")
target_compile_definitions(Vesk1 PUBLIC
    VESK_SITE_URL="${VESK_SITE_URL}"
    JUCE_USE_CURL=1
    # The manifest request uses the libcurl the module is linked against, not whichever
    # "libcurl.so" a host's search path happens to find.
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0)

foreach(dir processor ui services resources)
    if(EXISTS "${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt")
        add_subdirectory("${PROJECT_SOURCE_DIR}/${dir}" "${CMAKE_BINARY_DIR}/${dir}")
    endif()
endforeach()

# Extra files for the bundle's Contents/Resources, collected from the subdirectories.
get_property(vesk_bundle_resources GLOBAL PROPERTY VESK_BUNDLE_RESOURCES)

if(vesk_bundle_resources)
    get_target_property(vesk_bundle Vesk1_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
    add_custom_command(TARGET Vesk1_VST3 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${vesk_bundle}/Contents/Resources"
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${vesk_bundle_resources} "${vesk_bundle}/Contents/Resources/"
        VERBATIM)
endif()
