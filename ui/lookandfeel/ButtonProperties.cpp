/*
 * Reads and writes the named component properties that style buttons, and maps a role and a state
 * to colours. Each reader looks its key up once with getVarPointer, then converts by the value's
 * kind or falls back to a default. The identifiers are function-local statics, built once on first
 * use. buttonColoursForRole reads the shared theme colours on every call.
 */
#include "ui/lookandfeel/ButtonProperties.h"

#include "ui/lookandfeel/ThemeColours.h"

namespace
{
    constexpr float defaultIconSize = 12.0f;

    // Written so that NaN also lands on the minimum.
    float atLeastMinimumIconSize (float size) noexcept
    {
        constexpr float minimumIconSize = 2.0f;
        // For example, 0.5 and -3 both become 2, while 12 stays 12.
        return size >= minimumIconSize ? size : minimumIconSize;
    }

    const juce::var* findProperty (const juce::Button& button, const juce::Identifier& key) noexcept
    {
        return button.getProperties().getVarPointer (key);
    }

    bool isNumber (const juce::var& value) noexcept
    {
        // Bools are not counted here, so getButtonIconSize treats a bool as an unexpected kind.
        return value.isInt() || value.isInt64() || value.isDouble();
    }
}

const juce::Identifier& getButtonIconId()
{
    // Built on first use and returned by reference, so callers may keep the reference for the life
    // of the process.
    static const juce::Identifier id { "buttonIcon" };
    return id;
}

const juce::Identifier& getButtonIconOnlyId()
{
    static const juce::Identifier id { "buttonIconOnly" };
    return id;
}

const juce::Identifier& getButtonIconBeforeTextId()
{
    static const juce::Identifier id { "buttonIconBeforeText" };
    return id;
}

const juce::Identifier& getButtonIconSizeId()
{
    static const juce::Identifier id { "buttonIconSize" };
    return id;
}

ButtonRole getButtonRole (const juce::Button& button)
{
    static const juce::Identifier roleId { "buttonRole" };

    const auto* value = findProperty (button, roleId);

    if (value == nullptr)
        return ButtonRole::standard;

    // Only letter case is ignored. For example, "PRIMARY" matches, but " primary" with a leading
    // space falls back to standard.
    const auto role = value->toString().toLowerCase();

    if (role == "primary")
        return ButtonRole::primary;

    if (role == "destructive")
        return ButtonRole::destructive;

    return ButtonRole::standard;
}

juce::String getButtonIconName (const juce::Button& button)
{
    if (const auto* value = findProperty (button, getButtonIconId()))
        return value->toString().trim();

    return {};
}

bool getButtonBoolProperty (const juce::Button& button, const juce::Identifier& key, bool defaultValue)
{
    const auto* value = findProperty (button, key);

    if (value == nullptr)
        return defaultValue;

    if (value->isBool() || isNumber (*value))
        return static_cast<bool> (*value);

    if (value->isString())
    {
        const auto text = value->toString().trim().toLowerCase();
        // For example, " Yes " is true after trimming, while "on" and "2" are false.
        return text == "true" || text == "1" || text == "yes";
    }

    // Arrays, objects and any other kinds fall back to the default.
    return defaultValue;
}

bool isButtonIconChromeless (const juce::Button& button)
{
    static const juce::Identifier chromelessId { "buttonIconChromeless" };
    return getButtonBoolProperty (button, chromelessId, false);
}

float getButtonIconSize (const juce::Button& button)
{
    const auto* value = findProperty (button, getButtonIconSizeId());

    if (value == nullptr)
        return defaultIconSize;

    if (isNumber (*value))
        return atLeastMinimumIconSize (static_cast<float> (static_cast<double> (*value)));

    if (value->isString())
        return atLeastMinimumIconSize (static_cast<float> (value->toString().getDoubleValue()));

    return defaultIconSize;
}

ButtonColours buttonColoursForRole (ButtonRole role, bool enabled, bool highlighted, bool down, bool toggled)
{
    const auto& theme = getThemeColours();
    const juce::Colour red { 0xffef4444 };

    const auto alpha = [] (juce::Colour c, int byte) { return c.withAlpha (static_cast<juce::uint8> (byte)); };

    // The disabled colours ignore the role and every other flag.
    if (! enabled)
        return { alpha (theme.outline, 0x8c), alpha (theme.panelBackground, 0x0f), theme.textDisabled };

    if (role == ButtonRole::destructive)
    {
        // A destructive button's text turns red only when toggled. Pressing and hovering keep that
        // text and only strengthen the red outline and fill.
        const auto activeText = toggled ? alpha (red, 0xf2) : alpha (theme.text, 0xeb);

        if (down)
            return { alpha (red, 0xe6), alpha (red, 0x2e), activeText };

        if (highlighted)
            return { alpha (red, 0xbf), alpha (red, 0x1f), activeText };

        if (toggled)
            return { alpha (red, 0x8c), alpha (red, 0x33), alpha (red, 0xf2) };

        return { alpha (red, 0x8c), alpha (red, 0x0d), alpha (theme.text, 0xeb) };
    }

    if (role == ButtonRole::primary || toggled)
    {
        // A highlight adds nothing to an accent button: only pressing it shows.
        if (down)
            return { alpha (theme.accent, 0xff), alpha (theme.accent, 0x47), alpha (theme.accentText, 0xfa) };

        return { alpha (theme.accent, 0xf2), alpha (theme.accent, 0x33), alpha (theme.accentText, 0xfa) };
    }

    // A standard button has no fill at rest. Hovering brings outlineHover with a partly
    // transparent fillHover, and pressing uses the full fillHover.
    if (down)
        return { theme.outlineHover, theme.fillHover, alpha (theme.text, 0xfa) };

    if (highlighted)
        return { theme.outlineHover, alpha (theme.fillHover, 0xa6), alpha (theme.text, 0xf2) };

    return { theme.outline, juce::Colours::transparentBlack, alpha (theme.text, 0xe6) };
}

void setButtonIcon (juce::Button& button, const juce::String& iconName)
{
    auto& properties = button.getProperties();
    // The three keys are set together. A button given an icon here shows only the icon, and
    // CustomLookAndFeel falls back to its text only when the icon cannot be drawn.
    properties.set (getButtonIconId(), iconName);
    properties.set (getButtonIconOnlyId(), true);
    properties.set (getButtonIconBeforeTextId(), true);
}

void setButtonIconSize (juce::Button& button, float pixels)
{
    // Stored already clamped and as a double, so getButtonIconSize reads it back as a number. For
    // example, 1.0 is stored as 2.
    button.getProperties().set (getButtonIconSizeId(), static_cast<double> (atLeastMinimumIconSize (pixels)));
}
