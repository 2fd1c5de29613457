/*
 * Builds the site's base address from the build-time VESK_SITE_URL with trailing slashes removed,
 * and takes its host as the lower-case text between "://" and the next "/".
 */
#include "SiteAddress.h"

#ifndef VESK_SITE_URL
 #error "VESK_SITE_URL must name the maker's site (set by the build)"
#endif

namespace SiteAddress
{
juce::String getBaseAddress()
{
    return juce::String (VESK_SITE_URL).trimCharactersAtEnd ("/");
}

juce::String getHost()
{
    return getBaseAddress().fromFirstOccurrenceOf ("://", false, false)
                           .upToFirstOccurrenceOf ("/", false, false)
                           .toLowerCase();
}
}
