#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace lv2ports
{
    // The data of the host's feature with this URI; null when the host
    // does not offer it (or offers it without data).
    inline void* featureData (const LV2_Feature* const* features, const char* uri)
    {
        for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
            if (std::strcmp ((*feature)->URI, uri) == 0)
                return (*feature)->data;

        return nullptr;
    }
}
