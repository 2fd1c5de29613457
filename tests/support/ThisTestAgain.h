#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

/** The command that runs the running test again, alone, in a process of its own: this program
    with a filter for the one test. A test uses it to play another process itself, telling the
    child its part through an environment variable.
*/
inline juce::StringArray commandForThisTestAgain()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();

    return { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
             juce::String ("--gtest_filter=") + test->test_suite_name() + "." + test->name() };
}
