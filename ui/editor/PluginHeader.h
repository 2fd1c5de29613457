#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Where the header's parts are, in its own coordinates, for its size and the ink boxes of its
    two texts. Point tests count the left and top edges in and the right and bottom edges out.
*/
struct PluginHeaderGeometry
{
    float logoOffset = 0.0f;                    // left edge of both texts
    float textTop = 0.0f;                       // ink top of the product name
    float siteTop = 0.0f;                       // ink top of the site text
    juce::Rectangle<float> logoArea;            // empty without a logo
    juce::Rectangle<float> siteLinkHitArea;
    juce::Rectangle<float> updateDotArea;       // empty without an update or without room for it
    juce::Rectangle<float> updateDotHitArea;
};

PluginHeaderGeometry computePluginHeaderGeometry (float width, float height, bool hasLogo, bool updateAvailable,
                                                  juce::Rectangle<float> nameBox, juce::Rectangle<float> siteBox);

/** The box around the ink of the text's glyphs, set on one line at (0, 0). */
juce::Rectangle<float> getTextOutlineBounds (const juce::Font& font, const juce::String& text);

/** The embedded version text, trimmed; empty when missing or blank. */
juce::String readVersionText();

//==============================================================================
/** The brand strip at the top left of the editor: the logo, the product name, the site's host
    as a link and, when a newer version is known, a red dot beside it that blinks every 500 ms.

    A click on the logo calls onMenu, a click on the dot onUpdate, and a click on the site text
    opens the site in the default browser; a press that is dragged clicks nothing. Holds the
    version text for the About page and the update check. Message thread only.
*/
class PluginHeader : public juce::Component,
                     public juce::SettableTooltipClient,
                     private juce::Timer
{
public:
    PluginHeader();
    ~PluginHeader() override;

    /** Shows or hides the update dot; the dot blinks while the header is showing. */
    void setUpdateAvailable (bool available);

    juce::String getVersionText() const;

    juce::Rectangle<float> getLogoArea() const;
    juce::Rectangle<float> getSiteLinkHitArea() const;
    juce::Rectangle<float> getUpdateDotArea() const;
    juce::Rectangle<float> getUpdateDotHitArea() const;

    /** The decoded logo, shared by every header in the process; invalid without the resource. */
    const juce::Image& getLogoImage() const noexcept    { return logoImage; }

    bool isUpdateAvailable() const noexcept     { return updateAvailable; }
    bool isBlinkOn() const noexcept             { return blinkOn; }
    bool isBlinking() const noexcept            { return isTimerRunning(); }

    /** Called on a click on the logo. */
    std::function<void()> onMenu;

    /** Called on a click on the update dot. */
    std::function<void()> onUpdate;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    void timerCallback() override;

private:
    friend struct PluginHeaderTestAccess;

    PluginHeaderGeometry getGeometry() const;
    bool isOverUpdateDot (juce::Point<float> position) const;
    void loadLogo();
    void clearPointerState();
    const juce::Image& getLogoForScale (float physicalPixelScale);

    juce::Image logoImage;
    const juce::String productName;
    const juce::String siteText;
    juce::String versionText;
    const juce::URL siteUrl;
    const juce::Font nameFont;
    const juce::Font siteFont;

    // The ink boxes of the two fixed texts, laid out once rather than on every paint and move.
    const juce::Rectangle<float> nameBox;
    const juce::Rectangle<float> siteBox;
    bool siteHovered = false;
    bool sitePressed = false;
    bool logoHovered = false;
    bool logoPressed = false;
    bool updateAvailable = false;
    bool blinkOn = false;
    bool dotHovered = false;
    bool dotPressed = false;

    // The logo resampled once to the pixel size it is drawn at.
    juce::Image scaledLogo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHeader)
};
