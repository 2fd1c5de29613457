#pragma once

#include "JsonText.h"

#include <juce_core/juce_core.h>

/** The update manifest's format, the rules for its download links and the comparison of dotted
    version texts. Free functions without state: safe on any thread, and none of them throws.

    The manifest is one JSON object:
        { "latestVersion": "1.0.61",
          "artifacts": { "win": "/downloads/Vesk1.exe", "mac": { "url": "https://..." } },
          "downloads": { ... same shape, consulted when "artifacts" gives no accepted link } }
*/

/** What a manifest says. The default record is invalid, with both texts empty. */
struct UpdateManifestInfo
{
    /** The manifest was usable (an object with a non-empty version); in the result of
        pickPlatformArtifact, that a link was accepted.
    */
    bool valid = false;

    /** The newest version, trimmed; empty unless valid (and always empty from pickPlatformArtifact). */
    juce::String latestVersion;

    /** The accepted download address for the platform asked for; may be empty even when valid. */
    juce::String downloadUrl;
};

/** Platform numbers as the manifest's entries know them: 0 "mac", 1 "win", 2 "linux". */
juce::String getManifestPlatformKey (int platform);

/** A manifest nested deeper than this (arrays and objects) is refused before it is parsed:
    the JSON parser recurses once per level, and a few kilobytes of brackets would otherwise
    run a worker thread out of stack. A real manifest needs three levels.
*/
constexpr int manifestMaxNestingDepth = 32;

/** Reads a manifest for a platform. Invalid for text that is no JSON object, that
    makeJsonSafeToParse refuses, or that has no usable "latestVersion" (a string or a number,
    non-empty once trimmed; a number too large for the parser counts as none).
    The link comes from "artifacts", else from "downloads".
*/
UpdateManifestInfo parseUpdateManifest (const juce::String& text, int platform);

/** Finds the platform's entry in a per-platform object: a link text, or an object whose "url"
    holds it. Only valid and downloadUrl are filled, valid meaning that a link was accepted.
*/
UpdateManifestInfo pickPlatformArtifact (const juce::var& entries, int platform);

/** Turns a link from the manifest into an accepted absolute address: a link without
    "https://" or "http://" is relative to the site and is joined to its base address. Returns
    the joined text itself (not re-encoded) when isTrustedDownloadUrl accepts it and the
    browser launcher would open it (BrowserLauncher::isAcceptedAddress), else empty.
*/
juce::String normaliseDownloadUrl (const juce::String& link);

/** True for an "https://" address on the site's host or on that host under a leading "www."
    label, with an optional port. The authority is read from the address text itself: user
    information ("@"), white space and control characters anywhere, an empty or non-numeric
    port and any other host are refused.
*/
bool isTrustedDownloadUrl (const juce::URL& address);

/** Compares two dotted version texts part by part as numbers (each part's first run of
    decimal digits, of any length; missing parts and parts without digits count as 0).
    Returns -1 when a is older than b, 0 when they are equal, 1 when a is newer.
    So "1.0.60 Beta" compares as 1.0.60.
*/
int compareVersions (const juce::String& a, const juce::String& b);
