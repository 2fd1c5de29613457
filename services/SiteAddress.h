#pragma once

#include <juce_core/juce_core.h>

/** The maker's site, compiled in: "https://" and the host, without a trailing slash. The
    header shows and opens it, the update manifest is fetched from it, and download links are
    accepted only on its host.
*/
namespace SiteAddress
{
    /** "https://" followed by the site's host, e.g. "https://www.qirena-audio.com". */
    juce::String getBaseAddress();

    /** The site's host name in lower case, without scheme, port or path. */
    juce::String getHost();
}
