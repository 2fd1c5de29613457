#include "ui/lookandfeel/UiFont.h"

#include "ui/lookandfeel/EmbeddedResources.h"

namespace
{
    juce::Typeface::Ptr createEmbeddedTypeface (const char* data, int size)
    {
        if (data == nullptr || size <= 0)
            return {};

        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }
}

juce::Font makeUiFont (float height, bool bold)
{
    // Made together, regular first, whichever face the first caller asks for.
    static const juce::Typeface::Ptr uiTypefaceRegular = createEmbeddedTypeface (BinaryData::JetBrainsMonoRegular_ttf,
                                                                                  BinaryData::JetBrainsMonoRegular_ttfSize);
    static const juce::Typeface::Ptr uiTypefaceBold = createEmbeddedTypeface (BinaryData::JetBrainsMonoBold_ttf,
                                                                               BinaryData::JetBrainsMonoBold_ttfSize);

    const auto& typeface = bold ? uiTypefaceBold : uiTypefaceRegular;

    // The options start from the typeface itself: default options already name a style, and
    // adding a typeface to them trips FontOptions' assertion on every call.
    if (typeface != nullptr)
        return juce::Font { juce::FontOptions { typeface }.withHeight (height) };

    // Without the embedded face, ask the system for the family; the weight then has to come
    // from the style.
    return juce::Font { juce::FontOptions { "JetBrains Mono", height, bold ? juce::Font::bold : juce::Font::plain } };
}

float measureTextWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
