/*
 * Pins down how the button property readers turn loosely typed juce::var values into a role,
 * flags, an icon name and an icon size, and how buttonColoursForRole picks colours from role and
 * state. Each table row puts one value under one key of a fresh TextButton's properties and checks
 * what the reader returns, covering absent keys, void values, odd types and malformed text. The
 * setters are checked against the readers, so what is written reads back the same way.
 */
#include "UiTestHelpers.h"

#include "ui/lookandfeel/ButtonProperties.h"

#include <limits>
#include <optional>

namespace
{
    // Values of kinds that are neither bool, number nor text. The bool rule and the icon size
    // treat each of them as if no value were set.
    juce::var objectValue()     { return juce::var (new juce::DynamicObject()); }
    juce::var arrayValue()      { return juce::var (juce::Array<juce::var> { 1, 2 }); }
    juce::var binaryValue()     { return juce::var (juce::MemoryBlock (4, true)); }
    juce::var methodValue()     { return juce::var (juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) { return juce::var(); })); }

    /** A button whose property under key is either absent or the given value. */
    struct ButtonWithProperty
    {
        // An absent optional leaves the key unset, which differs from storing a void var; the
        // tables check both.
        ButtonWithProperty (const juce::Identifier& key, const std::optional<juce::var>& value)
        {
            if (value.has_value())
                button.getProperties().set (key, *value);
        }

        juce::TextButton button;
    };
}

//==============================================================================
TEST (ButtonProperties, RoleIsReadFromLowerCasedUntrimmedText)
{
    // The rows require a case-insensitive exact match. Surrounding whitespace, any other text and
    // any value that is not text all leave the role standard.
    const struct { std::optional<juce::var> value; ButtonRole expected; } cases[] =
    {
        { std::nullopt,              ButtonRole::standard },
        { juce::var ("primary"),     ButtonRole::primary },
        { juce::var ("PRIMARY"),     ButtonRole::primary },
        { juce::var ("Destructive"), ButtonRole::destructive },
        { juce::var (" primary"),    ButtonRole::standard },
        { juce::var ("destructive\n"), ButtonRole::standard },
        { juce::var ("standard"),    ButtonRole::standard },
        { juce::var ("danger"),      ButtonRole::standard },
        { juce::var (1),             ButtonRole::standard },
        { juce::var(),               ButtonRole::standard },
    };

    for (const auto& c : cases)
    {
        ButtonWithProperty b ("buttonRole", c.value);
        // The message shows the stored value, or "(absent)" when the key was left unset.
        EXPECT_EQ (getButtonRole (b.button), c.expected) << (c.value ? c.value->toString() : "(absent)");
    }
}

TEST (ButtonProperties, BoolRule)
{
    // expected uses default false and expectedWithDefaultTrue uses default true. The rows where
    // the two columns differ are exactly the ones that fall back to the default: absent, void and
    // the four odd kinds.
    const struct { std::optional<juce::var> value; bool expected; bool expectedWithDefaultTrue; } cases[] =
    {
        { std::nullopt,            false, true },
        { juce::var (true),        true,  true },
        { juce::var (false),       false, false },
        { juce::var (1),           true,  true },
        { juce::var (0),           false, false },
        { juce::var ((juce::int64) 1 << 40), true, true },
        { juce::var (0.25),        true,  true },
        { juce::var (0.0),         false, false },
        { juce::var ("true"),      true,  true },
        { juce::var (" YES\t"),    true,  true },
        { juce::var ("1"),         true,  true },
        { juce::var ("True"),      true,  true },
        { juce::var ("no"),        false, false },
        { juce::var ("0"),         false, false },
        { juce::var ("yes please"), false, false },
        { juce::var (""),          false, false },   // a text never falls back to the default
        { juce::var(),             false, true },
        { objectValue(),           false, true },
        { arrayValue(),            false, true },
        { binaryValue(),           false, true },
        { methodValue(),           false, true },
    };

    const juce::Identifier key { "buttonIconOnly" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value ? c.value->toString() : "(absent)");
        ButtonWithProperty b (key, c.value);
        // Numbers count as true when nonzero, including 2^40 and 0.25. Text is trimmed and
        // compared without case, so " YES\t" is true while "yes please" is false.
        EXPECT_EQ (getButtonBoolProperty (b.button, key, false), c.expected);
        EXPECT_EQ (getButtonBoolProperty (b.button, key, true), c.expectedWithDefaultTrue);
    }
}

TEST (ButtonProperties, ChromelessUsesTheBoolRuleWithDefaultFalse)
{
    // Absent and an object both fall back to false; the text " Yes " is trimmed and read as true.
    EXPECT_FALSE (isButtonIconChromeless (ButtonWithProperty ("buttonIconChromeless", std::nullopt).button));
    EXPECT_FALSE (isButtonIconChromeless (ButtonWithProperty ("buttonIconChromeless", objectValue()).button));
    EXPECT_TRUE (isButtonIconChromeless (ButtonWithProperty ("buttonIconChromeless", juce::var (" Yes ")).button));
}

TEST (ButtonProperties, IconSizeRule)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // Absent, void, bool and object give the 12 px default. A number is used as it is, and text
    // gives its leading number, so "7.5px" is 7.5. Results below 2, NaN, and text with no number
    // ("px", "") all give 2.
    const struct { std::optional<juce::var> value; float expected; } cases[] =
    {
        { std::nullopt,            12.0f },
        { juce::var (7),           7.0f },
        { juce::var (9.0),         9.0f },
        { juce::var ((juce::int64) 40), 40.0f },
        { juce::var ("7.5px"),     7.5f },
        { juce::var ("  9 "),      9.0f },
        { juce::var ("px"),        2.0f },
        { juce::var (""),          2.0f },
        { juce::var (0.5),         2.0f },
        { juce::var (-3),          2.0f },
        { juce::var (nan),         2.0f },   // std::max (NaN, 2) would keep the NaN
        { juce::var (true),        12.0f },
        { objectValue(),           12.0f },
        { juce::var(),             12.0f },
    };

    for (const auto& c : cases)
    {
        ButtonWithProperty b (getButtonIconSizeId(), c.value);
        EXPECT_FLOAT_EQ (getButtonIconSize (b.button), c.expected) << (c.value ? c.value->toString() : "(absent)");
    }
}

TEST (ButtonProperties, IconNameIsTrimmed)
{
    // Whitespace on both sides is removed, tabs and newlines included; an absent name reads as
    // empty text.
    EXPECT_EQ (getButtonIconName (ButtonWithProperty (getButtonIconId(), juce::var (" \tundo-2 \n")).button), "undo-2");
    EXPECT_EQ (getButtonIconName (ButtonWithProperty (getButtonIconId(), std::nullopt).button), "");
}

TEST (ButtonProperties, SettersWriteWhatTheReadersRead)
{
    juce::TextButton button;
    // setButtonIcon alone also turns on icon-only and icon-before-text, as the two checks below
    // show.
    setButtonIcon (button, "chevron-left");
    setButtonIconSize (button, 7.0f);

    EXPECT_EQ (getButtonIconName (button), "chevron-left");
    EXPECT_TRUE (button.getProperties()[getButtonIconId()].isString());
    EXPECT_TRUE (getButtonBoolProperty (button, getButtonIconOnlyId(), false));
    EXPECT_TRUE (getButtonBoolProperty (button, getButtonIconBeforeTextId(), false));
    // The size is stored as a double, although the setter takes a float.
    EXPECT_TRUE (button.getProperties()[getButtonIconSizeId()].isDouble());
    EXPECT_FLOAT_EQ (getButtonIconSize (button), 7.0f);

    // The size is stored already limited, NaN included.
    for (const auto& [pixels, stored] : { std::pair { 1.0f, 2.0 }, std::pair { 0.0f, 2.0 },
                                          std::pair { std::numeric_limits<float>::quiet_NaN(), 2.0 },
                                          std::pair { 2.5f, 2.5 } })
    {
        // Each call overwrites the stored size, so each pair checks only its own value: 1, 0 and
        // NaN are stored as 2, while 2.5 is kept.
        setButtonIconSize (button, pixels);
        EXPECT_DOUBLE_EQ (static_cast<double> (button.getProperties()[getButtonIconSizeId()]), stored) << pixels;
    }
}

//==============================================================================
TEST (ButtonColours, FollowRoleAndStateInOrder)
{
    constexpr auto standard = ButtonRole::standard;
    constexpr auto primary = ButtonRole::primary;
    constexpr auto destructive = ButtonRole::destructive;

    const struct
    {
        const char* name;
        ButtonRole role;
        bool enabled, highlighted, down, toggled;
        juce::uint32 outline, fill, text;
    }
    // The rows fix the precedence. Disabled wins over every role and state, even pressed and
    // highlighted. For destructive, down beats highlighted, which beats toggled. Primary looks the
    // same at rest and when hovered, and a toggled standard button takes primary's colours.
    cases[] =
    {
        { "disabled standard",              standard,    false, true,  true,  false, 0x8c333333, 0x0f070707, 0xff666666 },
        { "disabled toggled primary",       primary,     false, false, false, true,  0x8c333333, 0x0f070707, 0xff666666 },
        { "disabled destructive",           destructive, false, true,  false, true,  0x8c333333, 0x0f070707, 0xff666666 },
        { "destructive down",               destructive, true,  true,  true,  false, 0xe6ef4444, 0x2eef4444, 0xebffffff },
        { "destructive down toggled",       destructive, true,  false, true,  true,  0xe6ef4444, 0x2eef4444, 0xf2ef4444 },
        { "destructive highlighted",        destructive, true,  true,  false, false, 0xbfef4444, 0x1fef4444, 0xebffffff },
        { "destructive highlighted toggled", destructive, true, true,  false, true,  0xbfef4444, 0x1fef4444, 0xf2ef4444 },
        { "destructive toggled",            destructive, true,  false, false, true,  0x8cef4444, 0x33ef4444, 0xf2ef4444 },
        { "destructive",                    destructive, true,  false, false, false, 0x8cef4444, 0x0def4444, 0xebffffff },
        { "primary down",                   primary,     true,  true,  true,  false, 0xff5cdcff, 0x475cdcff, 0xfa5cdcff },
        { "primary highlighted",            primary,     true,  true,  false, false, 0xf25cdcff, 0x335cdcff, 0xfa5cdcff },
        { "primary",                        primary,     true,  false, false, false, 0xf25cdcff, 0x335cdcff, 0xfa5cdcff },
        { "standard toggled down",          standard,    true,  false, true,  true,  0xff5cdcff, 0x475cdcff, 0xfa5cdcff },
        { "standard toggled highlighted",   standard,    true,  true,  false, true,  0xf25cdcff, 0x335cdcff, 0xfa5cdcff },
        { "standard down",                  standard,    true,  true,  true,  false, 0xff4a4a4a, 0xff1f1f1f, 0xfaffffff },
        { "standard highlighted",           standard,    true,  true,  false, false, 0xff4a4a4a, 0xa61f1f1f, 0xf2ffffff },
        { "standard",                       standard,    true,  false, false, false, 0xff333333, 0x00000000, 0xe6ffffff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Colours are compared as ARGB words. A destructive button's text changes only with the
        // toggle state: 0xf2ef4444 when toggled and 0xebffffff otherwise, whether down or
        // highlighted.
        const auto colours = buttonColoursForRole (c.role, c.enabled, c.highlighted, c.down, c.toggled);
        EXPECT_EQ (colours.outline.getARGB(), c.outline);
        EXPECT_EQ (colours.fill.getARGB(), c.fill);
        EXPECT_EQ (colours.text.getARGB(), c.text);
    }
}
