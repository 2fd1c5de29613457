# How the project's own libraries see JUCE.
#
# JUCE's modules are CMake INTERFACE libraries that compile their sources into
# every target that links them. To compile JUCE once per build, the project's
# libraries take only the modules' include paths and definitions
# (vesk_use_juce_headers) and leave the JUCE code to whoever links them: the
# plug-in's shared code for the plug-in and its tests, and vesk_juce_base (just
# juce_core and juce_audio_basics) for the engine's tests and benchmark.

# JUCE settings shared by everything that is compiled against JUCE here.
set(VESK_JUCE_CONFIG
    JUCE_LOG_ASSERTIONS=1           # release builds keep assertions; tests turn them into failures
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_WEB_BROWSER=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=0)

function(vesk_use_juce_headers target)
    foreach(module IN LISTS ARGN)
        target_include_directories(${target} SYSTEM PUBLIC
            $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target} PUBLIC
            $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach()
    target_compile_definitions(${target} PUBLIC ${VESK_JUCE_CONFIG})
    target_compile_features(${target} PUBLIC cxx_std_17)
endfunction()

# Warnings for the project's own code (JUCE's sources are compiled elsewhere).
add_library(vesk_warnings INTERFACE)
target_link_libraries(vesk_warnings INTERFACE juce::juce_recommended_warning_flags)

# juce_core and juce_audio_basics compiled once, for the engine's tests and benchmark.
add_library(vesk_juce_base STATIC)
target_link_libraries(vesk_juce_base
    PRIVATE
        juce::juce_core
        juce::juce_audio_basics
        juce::juce_recommended_config_flags)
vesk_use_juce_headers(vesk_juce_base juce_core juce_audio_basics)
# Without a network client the base library needs no libcurl.
target_compile_definitions(vesk_juce_base PRIVATE JUCE_USE_CURL=0)
find_package(Threads REQUIRED)
target_link_libraries(vesk_juce_base PUBLIC Threads::Threads ${CMAKE_DL_LIBS} z)
