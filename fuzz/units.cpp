// Text the user types into length, angle and number fields goes through the units parser in
// both modes; it must never crash, hang, or hand back a non-finite value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/math/Units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool metric : {false, true}) {
        SetUnitsMetric(metric);
        for (int kind = -1; kind <= 6; ++kind) {
            const float value = ParseValue(static_cast<ValueKind>(kind), text);
            if (!std::isfinite(value)) std::abort();
            // Whatever was read formats and reads back without trouble.
            const std::string shown = FormatValue(static_cast<ValueKind>(kind), value, 2);
            if (!std::isfinite(ParseValue(static_cast<ValueKind>(kind), shown))) std::abort();
        }
        float inches = 0.0f;
        if (ParseMetricLength(text, inches) && !std::isfinite(inches)) std::abort();
        if (ParseImperialLength(text, inches) && !std::isfinite(inches)) std::abort();
    }
    // The raw bytes as a float, for the formatters' odd values (NaN, infinities, huge).
    if (size >= sizeof(float)) {
        float raw;
        std::memcpy(&raw, data, sizeof raw);
        for (int kind = 0; kind <= 5; ++kind) FormatValue(static_cast<ValueKind>(kind), raw, static_cast<int>(data[0] % 50) - 5);
    }
    SetUnitsMetric(false);
    return 0;
}
