#pragma once

#include "UpdateManifest.h"

#include <atomic>

/** The one network request the plug-in makes: an HTTPS GET of the update manifest on the
    maker's site, through JUCE's curl-based WebInputStream, with certificate and host-name
    checks left on as curl has them.

    Blocking, for worker threads only; nothing here touches the editor. The cancel flag (true =
    stop) is watched throughout: before the request, while connecting and while reading, where
    a watchdog cancels the stream so that neither a stalled server nor a closing editor has to
    wait for the network. Time is bounded by manifestConnectTimeoutMs for getting an answer
    (all redirects included) and manifestReadLimitMs for reading the body; a cancelled stream
    gives up at its next wake-up, which JUCE's curl stream has every 20 ms, and does not wait
    for a name lookup in progress (both patched, see patches/juce), so a fetch ends within a
    few tens of milliseconds of its deadline or the cancel flag, also when no name server
    answers.
*/

constexpr int manifestConnectTimeoutMs = 5000;
constexpr int manifestReadLimitMs      = 5000;
constexpr int responseChunkBytes       = 4096;
constexpr int responseMaxBytes         = 1048576;

/** Redirects are followed here, not by curl, so that each one can be checked: a redirect must
    stay on https and on the site's host (the download-host rule), and at most this many are
    followed.
*/
constexpr int manifestMaxRedirects     = 5;

/** The platform the manifest's download entry is picked for: this build's own ("linux" here),
    so that Download offers what runs where the plug-in runs.
*/
#if JUCE_WINDOWS
constexpr int manifestPlatform         = 1;
#elif JUCE_MAC
constexpr int manifestPlatform         = 0;
#elif JUCE_LINUX
constexpr int manifestPlatform         = 2;
#else
constexpr int manifestPlatform         = -1;   // no entry of the manifest is for this platform
#endif

/** The site's base address followed by "/content/plugins/Vesk1/manifest.json". */
juce::String getUpdateManifestAddress();

/** Fetches and parses the manifest at getUpdateManifestAddress(). Invalid on any failure:
    cancelled, no connection, a TLS failure, status 400 or more, a refused or endless
    redirect, a body cut short or that is no manifest.
*/
UpdateManifestInfo fetchUpdateManifest (const std::atomic<bool>& cancelFlag);

/** The same fetch from another address on the site's host (another path or port); an address
    that isTrustedDownloadUrl refuses is not requested at all. fetchUpdateManifest uses it with
    the manifest address.
*/
UpdateManifestInfo fetchUpdateManifestFrom (const juce::String& addressOnSite, const std::atomic<bool>& cancelFlag);

/** Collects a response body: reads chunks of responseChunkBytes until the stream ends or
    fails, the cancel flag is raised, limitMs have passed since the start (a limit below 1
    counts as 1), or responseMaxBytes or more are held. The flag and the deadline are tested
    before each read; interrupting a read in progress is the caller's (see CancelWatchdog).
    Returns whatever was collected, as text.
*/
juce::String readResponseBody (juce::InputStream& stream, const std::atomic<bool>& cancelFlag, int limitMs);

/** The absolute address a "Location" header names, relative to the address that answered:
    absolute ("scheme:..."), scheme-relative ("//host/..."), absolute-path ("/...") or
    relative to the current path's folder. Empty for an empty location. The result is not
    checked here.
*/
juce::String resolveRedirectAddress (const juce::String& currentAddress, const juce::String& location);
