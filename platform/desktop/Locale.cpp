/*
 * Looks up number separators in a temporary locale object, leaving the process's own locale
 * unchanged.
 */
#include "platform/desktop/Locale.h"

#include <langinfo.h>
#include <locale.h>

namespace platform {

bool ReadNumberSeparators(std::string& decimal, std::string& thousands) {
    const locale_t user = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return false;
    const char* radix = ::nl_langinfo_l(RADIXCHAR, user);
    const char* group = ::nl_langinfo_l(THOUSEP, user);
    // Copied before freelocale, after which these pointers may no longer be valid.
    decimal = radix ? radix : "";
    thousands = group ? group : "";
    ::freelocale(user);
    return true;
}

}  // namespace platform
