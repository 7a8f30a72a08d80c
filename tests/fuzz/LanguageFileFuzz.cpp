// A language file's bytes read as a list and applied to the interface texts.

#include "FuzzSupport.h"

#include "shell/language/LanguageList.h"
#include "shell/language/LanguageTexts.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace pj;
    const LanguageList list = LanguageList::fromBytes(fuzz::bytesOf(data, size));
    // The count must lie in [0, kMaxKeys) for any input bytes.
    if (list.usableCount() < 0 || list.usableCount() >= LanguageList::kMaxKeys)
        std::abort();
    // Also probes key 0 and key kMaxKeys + 1, outside the 1..kMaxKeys read below. Texts there must
    // stay within kMaxTextLength too.
    for (int key = 0; key <= LanguageList::kMaxKeys + 1; ++key) {
        if (list.text(key).size() > LanguageList::kMaxTextLength)
            std::abort();
    }
    LanguageTexts texts;
    // Applying must take exactly as many entries as the list counts as usable.
    if (texts.apply(list) != list.usableCount())
        std::abort();
    for (int key = 1; key <= LanguageList::kMaxKeys; ++key)
        (void)texts.text(key);
    return 0;
}
