#pragma once

/** The files compiled into the module (two fonts, the header logo, the version text), generated
    by the build into BinaryData.h. Look a resource up by its file name with "-" dropped and "."
    turned into "_":

        int size = 0;
        const char* data = BinaryData::getNamedResource ("version_txt", size);  // null, 0 if missing
*/
#include <BinaryData.h>
