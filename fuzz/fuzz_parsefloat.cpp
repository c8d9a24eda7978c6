// ParseFloatText on arbitrary text: never crashes, fails with 0.0, and every
// number it accepts survives the general number format and back.
#include "protocol/uConvert.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    double v = 1.0;
    if (!ParseFloatText(text, v)) {
        if (v != 0.0)
            std::abort();
        return 0;
    }
    std::string out;
    if (!TryFloatToText(v, out))
        std::abort();
    double back = 0.0;
    if (!ParseFloatText(out, back))
        std::abort();
    if (std::isnan(v) != std::isnan(back))
        std::abort();
    if (!std::isnan(v) && v != 0.0 && std::fabs(back - v) > std::fabs(v) * 1e-14)
        std::abort();
    int32_t i = 0;
    ParseIntText(text, i);
    ParseIntTextStd(text, i);
    FormatDecimals(text, static_cast<int>(size % 20), size % 2 == 0);
    return 0;
}
