#pragma once

#include <ifaddrs.h>
#include <net/if.h>

/** True when this process sees no network interface but loopback, as inside `unshare --net`:
    then nothing it starts can reach beyond the machine. Tests that open the built plug-in's
    editor (which may start an update check) require it.
*/
inline bool isIsolatedFromNetwork()
{
    ifaddrs* interfaces = nullptr;

    if (getifaddrs (&interfaces) != 0)
        return false;

    bool onlyLoopback = true;

    for (auto* i = interfaces; i != nullptr; i = i->ifa_next)
        if ((i->ifa_flags & IFF_LOOPBACK) == 0)
            onlyLoopback = false;

    freeifaddrs (interfaces);
    return onlyLoopback;
}
