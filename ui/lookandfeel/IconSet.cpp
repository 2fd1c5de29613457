/*
 * Maps icon names and aliases to embedded SVG text, parses that text into drawables, and draws an
 * icon recoloured and fitted into a rectangle. One lookup, findIcon, turns a name into an index
 * into the icons table, and that index selects both the SVG text and the shared base drawable.
 * drawIcon goes from the name to the white base drawable, then to a recoloured copy kept in a
 * locked cache keyed by name and colour, and then places that copy centred in the area. All base
 * drawables are parsed together on the first getIconDrawable call, each through createIconDrawable
 * with its canonical name. The recoloured cache only grows, and getIconCacheSize reports how many
 * copies it holds.
 */
#include "ui/lookandfeel/IconSet.h"

#include <array>
#include <map>
#include <optional>

namespace
{
    // Every icon is stroked in exactly white, which is what drawIcon recolours.

    const char* const xSvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><line x1="18" y1="6" x2="6" y2="18"/><line x1="6" y1="6" x2="18" y2="18"/></svg>
)svg";

    const char* const lockSvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><rect x="3" y="11" width="18" height="11" rx="2" ry="2"/><path d="M7 11V7A5 5 0 0 1 17 7V11"/></svg>
)svg";

    // A key lying from upper right to lower left: a square head turned 45 degrees with rounded
    // corners and a bar across it, and a shank running out to a stepped bit.
    const char* const keySquareSvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M18.55 5.45L21.3 8.2A2.5 2.5 0 0 1 21.3 11.6L17.6 15.3A2.5 2.5 0 0 1 14.2 15.3L8.7 9.8A2.5 2.5 0 0 1 8.7 6.4L12.4 2.7A2.5 2.5 0 0 1 15.8 2.7Z"/><path d="M14 7L17 10"/><path d="M9.4 10.6L2.586 17.414A2 2 0 0 0 2 18.828V21A1 1 0 0 0 3 22H6A1 1 0 0 0 7 21V20A1 1 0 0 1 8 19H9A1 1 0 0 0 10 18V17A1 1 0 0 1 11 16H11.172A2 2 0 0 0 12.586 15.414L13.4 14.6"/></svg>
)svg";

    // Each pip is a 0.01-unit segment that the round caps of the 2-unit stroke turn into a dot
    // about 2 units wide.
    const char* const diceSvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><rect x="3" y="3" width="18" height="18" rx="2" ry="2"/><path d="M8 8H8.01"/><path d="M16 8H16.01"/><path d="M12 12H12.01"/><path d="M8 16H8.01"/><path d="M16 16H16.01"/></svg>
)svg";

    // Has the same outline as dice but only two pips, on the diagonal.
    const char* const dice2Svg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><rect x="3" y="3" width="18" height="18" rx="2" ry="2"/><path d="M8 8H8.01"/><path d="M16 16H16.01"/></svg>
)svg";

    const char* const activitySvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><polyline points="22 12 18 12 15 21 9 3 6 12 2 12"/></svg>
)svg";

    const char* const powerSvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M12 2V12"/><path d="M18.36 6.64A9 9 0 1 1 5.63 6.64"/></svg>
)svg";

    // A cog of six rounded teeth (top, bottom and every 60 degrees) joined by rounded gaps, all
    // twelve arcs of the same radius, around a hub. Its outline starts on top of the first tooth
    // and closes there with a short straight segment along the tooth: closing a stroked outline
    // with a zero-length segment, or where two arcs meet, leaves a hairline seam in JUCE's
    // stroker. The key's head starts in the middle of a side for the same reason.
    const char* const settingsSvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M12 2.017A2.34 2.34 0 0 1 14.33 4.136A2.34 2.34 0 0 0 17.646 6.051A2.34 2.34 0 0 1 19.975 10.086A2.34 2.34 0 0 0 19.975 13.915A2.34 2.34 0 0 1 17.645 17.95A2.34 2.34 0 0 0 14.329 19.864A2.34 2.34 0 0 1 9.67 19.864A2.34 2.34 0 0 0 6.354 17.949A2.34 2.34 0 0 1 4.025 13.914A2.34 2.34 0 0 0 4.025 10.085A2.34 2.34 0 0 1 6.355 6.05A2.34 2.34 0 0 0 9.671 4.136A2.34 2.34 0 0 1 11.95 2.018Z"/><circle cx="12" cy="12" r="3"/></svg>
)svg";

    const char* const messageCircleWarningSvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M2 22L4.1 16.1A9 9 0 1 1 7.9 19.9Z"/><path d="M12 8V12"/><path d="M12 16H12.01"/></svg>
)svg";

    const char* const chevronLeftSvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><polyline points="15 18 9 12 15 6"/></svg>
)svg";

    const char* const chevronRightSvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><polyline points="9 18 15 12 9 6"/></svg>
)svg";

    // redo-2 below is this icon mirrored about x = 12 (9 becomes 15, 4 becomes 20, and the arc's
    // sweep flag flips), so a change to one needs the mirrored change in the other.
    const char* const undo2Svg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><polyline points="9 14 4 9 9 4"/><path d="M4 9H15A4 4 0 0 1 15 17H14"/></svg>
)svg";

    const char* const redo2Svg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><polyline points="15 14 20 9 15 4"/><path d="M20 9H9A4 4 0 0 0 9 17H10"/></svg>
)svg";

    const char* const starSvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><polygon points="12 2 15.09 8.26 22 9.27 17 14.14 18.18 21.02 12 17.77 5.82 21.02 7 14.14 2 9.27 8.91 8.26"/></svg>
)svg";

    // Filled as well as stroked in white, so replaceColour recolours the fill and the outline
    // together; its stroke is 1.6 rather than 2.
    const char* const starFilledSvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="#ffffff" stroke="#ffffff" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"><polygon points="12 2 15.09 8.26 22 9.27 17 14.14 18.18 21.02 12 17.77 5.82 21.02 7 14.14 2 9.27 8.91 8.26"/></svg>
)svg";

    const char* const searchSvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><circle cx="11" cy="11" r="8"/><line x1="21" y1="21" x2="16.7" y2="16.7"/></svg>
)svg";

    // rotate-cw below mirrors this about x = 12 (3 becomes 21, 5.6 becomes 18.4, and the sweep
    // flag flips).
    const char* const rotateCcwSvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><polyline points="3 2 3 8 9 8"/><path d="M3 8A9 9 0 1 0 5.6 1.6L3 4"/></svg>
)svg";

    const char* const rotateCwSvg = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><polyline points="21 2 21 8 15 8"/><path d="M21 8A9 9 0 1 1 18.4 1.6L21 4"/></svg>
)svg";

    // One row of the lookup table; a name or alias repeated across rows (ignoring case) resolves
    // to the first row in table order, because findIcon returns its first match.
    struct IconEntry
    {
        const char* name;
        // An alias list of up to four entries; a fifth initializer in a row fails to compile.
        std::array<const char*, 4> aliases;     // unused slots are null
        // Must use exactly white for every colour that should follow the requested colour, since
        // recolouring replaces only that value.
        const char* svg;
    };

    // Sizes both the table and the base-drawable array, so it must equal the number of rows; more
    // rows than this fail to compile.
    constexpr size_t numIcons = 18;

    // The order in which the shared drawables are made.
    const std::array<IconEntry, numIcons> icons
    { {
        { "x",                      { "close" },                                                xSvg },
        { "lock",                   { "locked" },                                               lockSvg },
        { "key-square",             { "keysquare", "keySquare" },                               keySquareSvg },
        { "dice",                   { "dice-5", "random" },                                     diceSvg },
        { "dice-2",                 {},                                                         dice2Svg },
        { "activity",               { "pulse", "live" },                                        activitySvg },
        { "power",                  {},                                                         powerSvg },
        { "settings",               { "gear" },                                                 settingsSvg },
        { "message-circle-warning", { "messageCircleWarning", "bug", "bug-report", "bugReport" }, messageCircleWarningSvg },
        { "chevron-left",           { "arrow-left", "left" },                                   chevronLeftSvg },
        { "chevron-right",          { "arrow-right", "right" },                                 chevronRightSvg },
        { "undo-2",                 { "undo2", "history-undo-2" },                              undo2Svg },
        { "redo-2",                 { "redo2", "history-redo-2" },                              redo2Svg },
        { "star",                   { "favorite" },                                             starSvg },
        { "star-filled",            { "star-fill", "favorite-filled" },                         starFilledSvg },
        { "search",                 { "find", "magnifying-glass", "magnifier" },                searchSvg },
        { "rotate-ccw",             { "rotateCcw", "undo", "history-undo" },                    rotateCcwSvg },
        { "rotate-cw",              { "rotateCw", "redo", "history-redo" },                     rotateCwSvg },
    } };

    /** The index of the icon whose name or an alias equals the name, ignoring case. */
    std::optional<size_t> findIcon (const juce::String& name)
    {
        // A linear scan in table order; within each row the canonical name is checked before the
        // aliases.
        for (size_t i = 0; i < icons.size(); ++i)
        {
            if (name.equalsIgnoreCase (icons[i].name))
                return i;

            // Null slots left by short alias lists are skipped.
            for (const auto* alias : icons[i].aliases)
                if (alias != nullptr && name.equalsIgnoreCase (alias))
                    return i;
        }

        // Reached for an empty name or one that matches nothing.
        return std::nullopt;
    }

    using BaseDrawables = std::array<std::unique_ptr<juce::Drawable>, numIcons>;

    // Slot i of the returned array holds the drawable for row i of icons; a slot is null if that
    // icon's SVG failed to parse.
    const BaseDrawables& getBaseDrawables()
    {
        // A function-local static built by an immediately invoked lambda, so all eighteen icons
        // are parsed together on the first call, and C++ guarantees that this initialisation runs
        // only once even if threads race.
        static const BaseDrawables drawables = []
        {
            BaseDrawables made;

            // Each slot is made from the row's canonical name, which findIcon resolves back to the
            // same row as long as no earlier row lists that name as an alias.
            for (size_t i = 0; i < icons.size(); ++i)
                made[i] = createIconDrawable (icons[i].name);

            return made;
        }();

        return drawables;
    }

    // Maps "name|ARGB hex" keys to recoloured copies; the lock guards every access to the map.
    struct RecolouredIconCache
    {
        juce::CriticalSection lock;
        std::map<juce::String, std::unique_ptr<juce::Drawable>> drawables;
    };

    RecolouredIconCache& getRecolouredIconCache()
    {
        static RecolouredIconCache cache;
        return cache;
    }

    /** The cached copy of base in the colour, made on first use. Entries are never removed, so the
        pointer stays valid after the lock is released.
    */
    const juce::Drawable* findOrMakeRecoloured (const juce::Drawable& base, const juce::String& key, juce::Colour colour)
    {
        auto& cache = getRecolouredIconCache();
        // The lock covers both the lookup and the insertion that may follow, so two callers cannot
        // both miss and insert the same key.
        const juce::ScopedLock sl (cache.lock);

        if (const auto found = cache.drawables.find (key); found != cache.drawables.end())
            return found->second.get();

        // Works on a copy so the shared white base drawable is never altered.
        auto copy = base.createCopy();

        // A failed copy is not cached, so the next call for this key tries again.
        if (copy == nullptr)
            return nullptr;

        // Replaces every white in the copy, both strokes and fills; for white itself nothing
        // changes, but the copy is still cached.
        copy->replaceColour (juce::Colours::white, colour);
        // The key is known to be absent, so emplace inserts; std::map nodes do not move, so the
        // returned pointer survives later insertions.
        return cache.drawables.emplace (key, std::move (copy)).first->second.get();
    }
}

// Returns a pointer to a string literal, valid for the life of the program.
const char* iconSvgForName (const juce::String& name)
{
    if (const auto index = findIcon (name))
        return icons[*index].svg;

    return nullptr;
}

// Parses on every call and bypasses both caches; the caller owns the result.
std::unique_ptr<juce::Drawable> createIconDrawable (const juce::String& name)
{
    const auto* svg = iconSvgForName (name);

    if (svg == nullptr)
        return {};

    // XmlDocument::parse returns null on malformed text; the newline that leads each raw string is
    // whitespace before the root element.
    const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (svg));

    if (xml == nullptr)
        return {};

    // createFromSVG can itself return an empty pointer, which is passed on unchanged.
    return juce::Drawable::createFromSVG (*xml);
}

// The first call parses every icon; the returned pointer is owned by the static array and is null
// for an unknown name or an icon that failed to parse.
const juce::Drawable* getIconDrawable (const juce::String& name)
{
    const auto& drawables = getBaseDrawables();

    if (const auto index = findIcon (name))
        return drawables[*index].get();

    return nullptr;
}

bool drawIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour)
{
    // Rejects areas such as {0, 0, 0, 16} before any lookup or parsing takes place.
    if (name.isEmpty() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return false;

    const auto* base = getIconDrawable (name);

    if (base == nullptr)
        return false;

    // The name as written: differently cased spellings of one icon get entries of their own.
    const auto key = name + "|" + juce::String::toHexString (colour.getARGB());
    // For example "close" in Colours::white gives the key "close|ffffffff", while "x" in the same
    // colour gets a separate entry even though both draw the same icon.
    const auto* drawable = findOrMakeRecoloured (*base, key, colour);

    if (drawable == nullptr)
        return false;

    // Scales up or down while keeping the aspect ratio, then centres: drawn bounds of 20 x 20
    // placed in a 16 x 32 area are scaled by 0.8 to 16 x 16, leaving 8 px above and below.
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                               .getTransformToFit (drawable->getDrawableBounds(), area);
    // Drawn at full opacity, so any transparency must come from the colour's alpha.
    drawable->draw (g, 1.0f, transform);
    return true;
}

// Takes the same lock as findOrMakeRecoloured, so the count never reflects a half-finished
// insertion.
size_t getIconCacheSize()
{
    auto& cache = getRecolouredIconCache();
    const juce::ScopedLock sl (cache.lock);
    return cache.drawables.size();
}
