// The manifest parser, the download-link rules and the version comparison, as tables. Texts
// write the site's base address as {base} and its host as {host} ({HOST} in capitals), so the
// cases follow the compiled-in address.

#include "services/SiteAddress.h"
#include "services/UpdateManifest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
    juce::String expand (const char* text)
    {
        return juce::String::fromUTF8 (text).replace ("{base}", SiteAddress::getBaseAddress())
                                            .replace ("{host}", SiteAddress::getHost())
                                            .replace ("{HOST}", SiteAddress::getHost().toUpperCase());
    }

    constexpr int win = 1;

    //==============================================================================
    struct ParseCase
    {
        const char* what;
        const char* text;
        bool valid;
        const char* version;
        const char* url;
    };

    const ParseCase parseCases[] = {
        { "relative link with a leading slash, version trimmed",
          R"({"latestVersion": "  1.2.0 \t", "artifacts": {"win": "/dl/Vesk1.exe"}})", true, "1.2.0", "{base}/dl/Vesk1.exe" },
        { "relative link without a slash gains exactly one",
          R"({"latestVersion": "1.2.0", "artifacts": {"win": "dl/Vesk1.exe"}})", true, "1.2.0", "{base}/dl/Vesk1.exe" },
        { "entry as an object with url",
          R"({"latestVersion": "1.2.0", "artifacts": {"win": {"url": "https://{host}/a.exe", "size": 3}}})", true, "1.2.0", "https://{host}/a.exe" },
        { "entry object without url gives no link",
          R"({"latestVersion": "1.2.0", "artifacts": {"win": {"href": "/a.exe"}}})", true, "1.2.0", "" },
        { "no win entry in artifacts: downloads",
          R"({"latestVersion": "1.2.0", "artifacts": {"mac": "/m.dmg"}, "downloads": {"win": "/w.exe"}})", true, "1.2.0", "{base}/w.exe" },
        { "refused artifacts entry: downloads consulted",
          R"({"latestVersion": "1.2.0", "artifacts": {"win": "http://{host}/w.exe"}, "downloads": {"win": "/d.exe"}})", true, "1.2.0", "{base}/d.exe" },
        { "a link the browser launcher would refuse: downloads consulted",
          R"({"latestVersion": "1.2.0", "artifacts": {"win": "/a$(x).exe"}, "downloads": {"win": "/d.exe"}})", true, "1.2.0", "{base}/d.exe" },
        { "artifacts wins over downloads",
          R"({"latestVersion": "1.2.0", "artifacts": {"win": "/a.exe"}, "downloads": {"win": "/d.exe"}})", true, "1.2.0", "{base}/a.exe" },
        { "entries that are numbers, booleans, arrays",
          R"({"latestVersion": "1.2.0", "artifacts": {"win": 3}, "downloads": {"win": ["/d.exe"]}})", true, "1.2.0", "" },
        { "entries that are booleans or null",
          R"({"latestVersion": "1.2.0", "artifacts": {"win": true}, "downloads": {"win": null}})", true, "1.2.0", "" },
        { "url that is an object or an array is no link",
          R"({"latestVersion": "1.2.0", "artifacts": {"win": {"url": {"a": 1}}}, "downloads": {"win": {"url": ["/d.exe"]}}})", true, "1.2.0", "" },
        { "url that is a number reads as its text, on the site",
          R"({"latestVersion": "1.2.0", "artifacts": {"win": {"url": 42}}})", true, "1.2.0", "{base}/42" },
        { "artifacts not an object",
          R"({"latestVersion": "1.2.0", "artifacts": "/a.exe"})", true, "1.2.0", "" },
        { "link on another host is dropped",
          R"({"latestVersion": "1.2.0", "artifacts": {"win": "https://elsewhere.example/a.exe"}})", true, "1.2.0", "" },
        { "version as the number 2",                R"({"latestVersion": 2})", true, "2", "" },
        { "version as a decimal number",            R"({"latestVersion": 1.5})", true, "1.5", "" },
        { "version empty",                          R"({"latestVersion": ""})", false, "", "" },
        { "version only blanks",                    R"({"latestVersion": "   "})", false, "", "" },
        { "version absent",                         R"({"artifacts": {"win": "/a.exe"}})", false, "", "" },
        { "version an object",                      R"({"latestVersion": {"major": 9}})", false, "", "" },
        { "version an array",                       R"({"latestVersion": ["9.0"]})", false, "", "" },
        { "version a boolean",                      R"({"latestVersion": true})", false, "", "" },
        { "version null",                           R"({"latestVersion": null})", false, "", "" },
        { "version a sign without digits",          R"({"latestVersion": -x})", false, "", "" },
        { "a build stamp too long for the parser is ignored with the rest",
          R"({"build": 12345678901234567890, "latestVersion": "1.2.0", "artifacts": {"win": "/a.exe"}})", true, "1.2.0", "{base}/a.exe" },
        { "a version too long for the parser is none", R"({"latestVersion": 12345678901234567890})", false, "", "" },
        { "a version whose exponent overflows is none", R"({"latestVersion": 1e9999999999})", false, "", "" },
        { "a link too long for the parser is none: downloads",
          R"({"latestVersion": "1.2.0", "artifacts": {"win": {"url": 99999999999999999999}}, "downloads": {"win": "/d.exe"}})", true, "1.2.0", "{base}/d.exe" },
        { "an empty property name",                 R"({"": 1, "latestVersion": "1.2.0"})", false, "", "" },
        { "not an object",                          R"(["latestVersion", "1.2.0"])", false, "", "" },
        { "not JSON",                               "latestVersion=1.2.0", false, "", "" },
        { "empty text",                             "", false, "", "" },
        { "cut short",                              R"({"latestVersion": "1.2.0", "artifacts": {"win": "/a)", false, "", "" },
    };

    class ParseManifest : public ::testing::TestWithParam<ParseCase> {};

    TEST_P (ParseManifest, GivesTheExpectedRecord)
    {
        const auto& c = GetParam();
        const auto info = parseUpdateManifest (expand (c.text), win);

        EXPECT_EQ (info.valid, c.valid) << c.what;
        EXPECT_EQ (info.latestVersion, expand (c.version)) << c.what;
        EXPECT_EQ (info.downloadUrl, expand (c.url)) << c.what;
    }

    INSTANTIATE_TEST_SUITE_P (Table, ParseManifest, ::testing::ValuesIn (parseCases));

    TEST (ParseManifest, PicksThePlatformAskedFor)
    {
        const auto text = expand (R"({"latestVersion": "1", "artifacts": {"mac": "/m", "win": "/w", "linux": "/l"}})");

        EXPECT_EQ (parseUpdateManifest (text, 0).downloadUrl, expand ("{base}/m"));
        EXPECT_EQ (parseUpdateManifest (text, 1).downloadUrl, expand ("{base}/w"));
        EXPECT_EQ (parseUpdateManifest (text, 2).downloadUrl, expand ("{base}/l"));

        const auto other = parseUpdateManifest (text, 3);
        EXPECT_TRUE (other.valid);
        EXPECT_TRUE (other.downloadUrl.isEmpty());
    }

    TEST (PickPlatformArtifact, FillsOnlyTheLink)
    {
        const auto entries = juce::JSON::parse (R"({"win": "/w.exe"})");
        const auto found = pickPlatformArtifact (entries, win);

        EXPECT_TRUE (found.valid);
        EXPECT_TRUE (found.latestVersion.isEmpty());
        EXPECT_EQ (found.downloadUrl, expand ("{base}/w.exe"));

        EXPECT_FALSE (pickPlatformArtifact ({}, win).valid);
        EXPECT_FALSE (pickPlatformArtifact (entries, 0).valid);
    }

    //==============================================================================
    struct LinkCase
    {
        const char* link;
        const char* expected;   // "" = refused
    };

    const LinkCase linkCases[] = {
        { "/dl/a.exe",                                  "{base}/dl/a.exe" },
        { "dl/a.exe",                                   "{base}/dl/a.exe" },
        { "  /dl/a.exe \n",                             "{base}/dl/a.exe" },
        { "//elsewhere.example/a.exe",                  "{base}//elsewhere.example/a.exe" },
        { "https://{host}/a.exe?v=2#top",               "https://{host}/a.exe?v=2#top" },
        { "HTTPS://{HOST}/A.exe",                       "HTTPS://{HOST}/A.exe" },
        { "https://{host}:8443/dl/a.exe",               "https://{host}:8443/dl/a.exe" },
        { "https://www.{host}/a.exe",                   "https://www.{host}/a.exe" },
        { "https://{host}/a%20b.exe",                   "https://{host}/a%20b.exe" },
        { "/a.exe?v=%ff%fe#%c3",                        "{base}/a.exe?v=%ff%fe#%c3" },
        { "/a b.exe",                                   "" },
        { "/a.exe?x=1 2",                               "" },
        { "http://{host}/a.exe",                        "" },
        { "ftp://{host}/a.exe",                         "{base}/ftp://{host}/a.exe" },   // relative: stays on the site
        { "https://elsewhere.example/a.exe",            "" },
        { "https://downloads.{host}/a.exe",             "" },
        { "https://{host}.elsewhere.example/a.exe",     "" },
        { "https://{host}:@elsewhere.example/a.exe",    "" },
        { "https://{host}:443@elsewhere.example/a.exe", "" },
        { "https://user@{host}/a.exe",                  "" },
        { "",                                           "" },
        { "   ",                                        "" },

        // On the site, but the browser launcher would refuse them: no link at all.
        { "/caf\xc3\xa9.exe",                             "" },
        { "/a$b.exe",                                   "" },
        { "/a'b.exe",                                   "" },
        { "/a\"b.exe",                                  "" },
        { "/a\\b.exe",                                  "" },
        { "/a`b`.exe",                                  "" },
        { "/<a>.exe",                                   "" },
        { "/{a}.exe",                                   "" },
        { "/a|b.exe",                                   "" },
        { "/a^b.exe",                                   "" },
        { "/a%zz.exe",                                  "" },
        { "/a.exe?v=%4",                                "" },
        { "https://{host}/a.exe#%",                     "" },
    };

    class NormaliseLink : public ::testing::TestWithParam<LinkCase> {};

    TEST_P (NormaliseLink, AcceptsOnlyTheSitesHost)
    {
        const auto& c = GetParam();
        EXPECT_EQ (normaliseDownloadUrl (expand (c.link)), expand (c.expected)) << c.link;
    }

    INSTANTIATE_TEST_SUITE_P (Table, NormaliseLink, ::testing::ValuesIn (linkCases));

    //==============================================================================
    struct HostCase
    {
        const char* address;
        bool trusted;
    };

    const HostCase hostCases[] = {
        { "https://{host}",                             true },
        { "https://{host}/",                            true },
        { "https://{host}:443/x",                       true },
        { "https://{host}?q=1",                         true },
        { "https://{host}#@elsewhere.example",          true },   // a fragment, not user information
        { "https://www.{host}/x",                       true },
        { "hTTpS://{host}/x",                           true },
        { "https://{host}/x@y",                         true },   // '@' in the path is no user information
        { "https://{host}:@elsewhere.example/",         false },
        { "https://{host}:443@elsewhere.example/",      false },
        { "https://{host}@elsewhere.example/",          false },
        { "https://user:pw@{host}/",                    false },
        { "https://{host}%40elsewhere.example/",        false },
        { "https://{host}\\@elsewhere.example/",        false },
        { "https://{host}\\.elsewhere.example/",        false },
        { "https://{host}./x",                          false },
        { "https://www.q\u0130rena-audio.com/x",          false },   // dotted capital I, lower-cased 'i'
        { "https://www.qirena-audi\u00f6.com/x",          false },
        { "https://{host}:/x",                          false },
        { "https://{host}:0/x",                         false },
        { "https://{host}:65536/x",                     false },
        { "https://{host}:44a/x",                       false },
        { "https://{host}\t.elsewhere.example/",        false },
        { "https://{host}\n/x",                         false },
        { "https:// {host}/x",                          false },
        { "https:///{host}/x",                          false },
        { "https://www.www.elsewhere.example/",         false },
        { "https://elsewhere.example/{host}",           false },
        { "http://{host}/",                             false },
        { "https:{host}/",                              false },
        { "{host}/x",                                   false },
        { "",                                           false },
    };

    class TrustedDownloadUrl : public ::testing::TestWithParam<HostCase> {};

    TEST_P (TrustedDownloadUrl, ComparesTheHostExactly)
    {
        const auto& c = GetParam();
        EXPECT_EQ (isTrustedDownloadUrl (juce::URL (expand (c.address))), c.trusted) << c.address;
        EXPECT_EQ (isTrustedDownloadUrl (juce::URL::createWithoutParsing (expand (c.address))), c.trusted) << c.address;
    }

    INSTANTIATE_TEST_SUITE_P (Table, TrustedDownloadUrl, ::testing::ValuesIn (hostCases));

    TEST (TrustedDownloadUrl, BypassFormsReallyFoolJucesDomain)
    {
        // The forms refused above would pass a check built on juce::URL::getDomain.
        for (auto* form : { "https://{host}:@elsewhere.example/", "https://{host}:443@elsewhere.example/" })
        {
            const juce::URL address (expand (form));
            EXPECT_EQ (address.getDomain().toLowerCase(), SiteAddress::getHost()) << form;
            EXPECT_FALSE (isTrustedDownloadUrl (address)) << form;
        }
    }

    //==============================================================================
    struct VersionCase
    {
        const char* a;
        const char* b;
        int order;
    };

    const VersionCase versionCases[] = {
        { "1.0.60 Beta",  "1.0.61",      -1 },
        { "1.0.60 Beta",  "1.0.60",       0 },
        { "1.1",          "1.0.99",       1 },
        { "1.0",          "1",            0 },
        { "1..2",         "1.0.2",        0 },
        { "",             "0",            0 },
        { "",             "0.0.1",       -1 },
        { "2",            "10",          -1 },
        { "v2.x3",        "2.3",          0 },
        { "1.0.60-rc2",   "1.0.60",       0 },
        { " 1.2 ",        "1.2",          0 },
        { "1.02",         "1.2",          0 },
        { "1.0.0.1",      "1",            1 },
        { "99999999999",  "2147483647",   1 },
        { "1.18446744073709551617", "1.18446744073709551616", 1 },
        { "1.a",          "1.0",          0 },
        { "1.0.61",       "1.0.60 Beta",  1 },
    };

    class CompareVersions : public ::testing::TestWithParam<VersionCase> {};

    TEST_P (CompareVersions, ComparesPartsAsNumbers)
    {
        const auto& c = GetParam();
        EXPECT_EQ (compareVersions (c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ (compareVersions (c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }

    INSTANTIATE_TEST_SUITE_P (Table, CompareVersions, ::testing::ValuesIn (versionCases));

    //==============================================================================
    struct DepthCase
    {
        const char* text;
        int deepest;
    };

    const DepthCase depthCases[] = {
        { R"({"a": [1, {"b": []}]})",               4 },
        { R"({"a": "[[[[[[[["})",                   1 },
        { R"({"a": '[[[[ " [[[['})",                1 },
        { R"({"a": "\"[[[[[["})",                   1 },
        { R"({"a": "\\", "b": [[[]]]})",            4 },
        { R"({"a": '\'[[[[', "b": [[]]})",          3 },
        { R"(]]]]}}}}[[)",                          2 },
        { R"([[[)",                                 3 },
        { "",                                       0 },
    };

    TEST (JsonPreScan, CountsBracketsOutsideStrings)
    {
        for (const auto& c : depthCases)
        {
            EXPECT_TRUE (makeJsonSafeToParse (c.text, c.deepest).has_value()) << c.text;

            if (c.deepest > 0)
            {
                EXPECT_FALSE (makeJsonSafeToParse (c.text, c.deepest - 1).has_value()) << c.text;
            }
        }
    }

    TEST (JsonPreScan, RefusesFormsTheParserMishandles)
    {
        struct Case { const char* text; bool safe; };

        for (const auto& c : { Case { R"({"": 1})", false },
                               Case { "{\"\" \t: 1}", false },
                               Case { R"({"a": {"": 2}})", false },
                               Case { R"({"a": 1, "" x})", false },
                               Case { R"({"a": "", "b": ["", ""], "": 1})", false },
                               Case { R"({"a": "", "b": ["", {"c": ""}, ""]})", true },
                               Case { R"({"a": "\"\":", "b": ''})", true },
                               Case { R"({"a": -x})", false },
                               Case { R"({"a": -})", false },
                               Case { R"([1, -])", false },
                               Case { R"({"a": - 5})", true },
                               Case { R"({"a": -5e-3, "b": 2E-7})", true },
                               Case { R"({"a": "-x", "b": '-'})", true } })
        {
            const auto safeText = makeJsonSafeToParse (c.text, manifestMaxNestingDepth);
            EXPECT_EQ (safeText.has_value(), c.safe) << c.text;

            // What the scan lets through, the parser takes without asserting.
            if (safeText.has_value())
            {
                EXPECT_EQ (*safeText, c.text);
                juce::JSON::parse (*safeText);
            }
        }
    }

    // The parser sums a number's integer part in an int64 and its exponent in an int without
    // overflow checks (UndefinedBehaviorSanitizer runs this): a number either fits and stays as
    // it was, or becomes null, and the rest of the text is left alone.
    TEST (JsonPreScan, NumbersThatTheParserCannotHoldBecomeNull)
    {
        struct Case { const char* text; const char* safe; };

        for (const auto& c : { Case { "[9223372036854775807, -9223372036854775807, 00009223372036854775807]", nullptr },
                               Case { "[1234567890123456789, -1234567890123456789]",         nullptr },
                               Case { "[9223372036854775808]",                               "[null]" },
                               Case { "[-9223372036854775808]",                              "[null]" },
                               Case { "[- \t 12345678901234567890123]",                     "[null]" },
                               Case { "[12345678901234567890.5, 1]",                         "[null, 1]" },
                               Case { "[1.123456789012345678901234567890, 0.5e-123456789]", nullptr },
                               Case { "[1e2147483647, 1E+2147483647, 1e-2147483647, 1e0000000000002147483647]", nullptr },
                               Case { "[1e2147483648, 2]",                                   "[null, 2]" },
                               Case { "[1.5E+12345678901234]",                               "[null]" },
                               Case { "[1e-2147483648]",                                     "[null]" },
                               Case { "[1234567890123456789e2147483646]",                    nullptr },
                               Case { "[1234567890123456789e2147483647]",                    "[null]" },
                               Case { "[1234567890123456789e-2147483647]",                   nullptr },
                               Case { "[12345678901234567890123e, 1]",                       "[nulle, 1]" },
                               Case { R"({"a": "12345678901234567890", "b": 99999999999999999999})",
                                      R"({"a": "12345678901234567890", "b": null})" },
                               Case { R"({"a":[99999999999999999999,{"b":-99999999999999999999e1}]})",
                                      R"({"a":[null,{"b":null}]})" },
                               Case { "99999999999999999999",                                "null" } })
        {
            const auto safeText = makeJsonSafeToParse (c.text, manifestMaxNestingDepth);
            ASSERT_TRUE (safeText.has_value()) << c.text;
            EXPECT_EQ (*safeText, c.safe != nullptr ? c.safe : c.text);
            juce::JSON::parse (*safeText);
        }
    }

    /** The depth of a value as juce::JSON builds it, counted by walking the tree. */
    int depthOf (const juce::var& v)
    {
        int deepest = 0;

        if (auto* array = v.getArray())
            for (const auto& element : *array)
                deepest = juce::jmax (deepest, depthOf (element));
        else if (auto* object = v.getDynamicObject())
            for (const auto& property : object->getProperties())
                deepest = juce::jmax (deepest, depthOf (property.value));
        else
            return 0;

        return deepest + 1;
    }

    juce::var randomValue (std::mt19937& random, int levelsLeft)
    {
        static const char* const texts[] = { "[", "]{", "\\", "\"[", "'{'", "a\\\"[[", "}" };
        const auto kind = std::uniform_int_distribution<int> (0, levelsLeft > 0 ? 3 : 1) (random);

        if (kind == 0)
            return texts[std::uniform_int_distribution<size_t> (0, std::size (texts) - 1) (random)];

        if (kind == 1)
            return std::uniform_int_distribution<int> (-5, 5) (random);

        const auto count = std::uniform_int_distribution<int> (0, 3) (random);

        if (kind == 2)
        {
            juce::Array<juce::var> array;

            for (int i = 0; i < count; ++i)
                array.add (randomValue (random, levelsLeft - 1));

            return array;
        }

        auto* object = new juce::DynamicObject();

        for (int i = 0; i < count; ++i)
            object->setProperty ("k" + juce::String (i), randomValue (random, levelsLeft - 1));

        return object;
    }

    TEST (JsonPreScan, RefusesBrokenUtf8)
    {
        // As the response reader makes text from a body: JUCE's own check passes these bytes
        // (it does not look at continuation bytes), so the string keeps them.
        const char body[] = "{\"latestVersion\": \"2\", \"a\": \"\xe2\x82\"}";
        const auto text = juce::String::createStringFromData (body, (int) sizeof (body) - 1);

        EXPECT_FALSE (makeJsonSafeToParse (text, manifestMaxNestingDepth).has_value());
        EXPECT_FALSE (parseUpdateManifest (text, win).valid);
        EXPECT_TRUE (normaliseDownloadUrl (text).isEmpty());
        EXPECT_EQ (compareVersions (juce::String::createStringFromData ("1.\xe2", 3), "1"), 0);

        struct Case { const char* bytes; bool strict; };

        for (const auto& c : { Case { "a \xc3\xbc \xe2\x82\xac \xf0\x9d\x84\x9e", true },
                               Case { "\x80", false },                 // stray continuation byte
                               Case { "\xc0\xaf", false },             // overlong '/'
                               Case { "\xed\xa0\x80", false },         // surrogate
                               Case { "\xf4\x90\x80\x80", false },     // past U+10FFFF
                               Case { "\xe2\x82", false },             // cut short
                               Case { "\xe2\x82\x22", false } })      // not a continuation
        {
            // The bytes exactly as given (JUCE copies UTF-8 between two pointers unchecked).
            const juce::String raw (juce::CharPointer_UTF8 (c.bytes), juce::CharPointer_UTF8 (c.bytes + std::strlen (c.bytes)));
            EXPECT_EQ (isStrictUtf8 (raw), c.strict) << juce::String::toHexString (c.bytes, (int) std::strlen (c.bytes));
        }
    }

    TEST (JsonPreScan, MatchesTheDepthJuceBuilds)
    {
        std::mt19937 random (20261216);

        for (int i = 0; i < 300; ++i)
        {
            const auto value = randomValue (random, 8);
            const auto depth = depthOf (value);
            const auto text = juce::JSON::toString (value, true);

            EXPECT_EQ (depthOf (juce::JSON::parse (text)), depth) << text;
            EXPECT_TRUE (makeJsonSafeToParse (text, depth).has_value()) << text;

            if (depth > 0)
            {
                EXPECT_FALSE (makeJsonSafeToParse (text, depth - 1).has_value()) << text;
            }
        }
    }

    juce::String manifestNestedTo (int depth)
    {
        // One level is the manifest object itself.
        return R"({"latestVersion": "1.2.0", "x": )"
             + juce::String::repeatedString ("[", depth - 1)
             + juce::String::repeatedString ("]", depth - 1) + "}";
    }

    TEST (JsonPreScan, LimitRefusesOnlyDeeperManifests)
    {
        EXPECT_TRUE (parseUpdateManifest (manifestNestedTo (manifestMaxNestingDepth), win).valid);
        EXPECT_FALSE (parseUpdateManifest (manifestNestedTo (manifestMaxNestingDepth + 1), win).valid);
    }

    TEST (JsonPreScan, DeepManifestDoesNotExhaustASmallStack)
    {
        // Without the limit, JUCE's parser recurses once per bracket and this overflows the
        // stack of the thread below.
        class ParseThread final : public juce::Thread
        {
        public:
            ParseThread() : juce::Thread ("manifest parse", 256 * 1024) {}

            void run() override
            {
                const auto text = manifestNestedTo (200000);
                valid = parseUpdateManifest (text, win).valid;
                finished = true;
            }

            std::atomic<bool> valid { true }, finished { false };
        };

        ParseThread thread;
        ASSERT_TRUE (thread.startThread (juce::Thread::Priority::normal));
        ASSERT_TRUE (thread.waitForThreadToExit (20000));
        EXPECT_TRUE (thread.finished.load());
        EXPECT_FALSE (thread.valid.load());
    }
}
