#pragma once
// Every text of the user interface: its key in the language files and its
// English default, in file order.
#include <span>

namespace pelgrave {

struct LanguageKey {
    const char* key;
    const char* english;
};

// The keys every language file carries.
std::span<const LanguageKey> LanguageKeys();
// The English default of a key, or nullptr for an unknown key.
const char* EnglishDefault(const char* key);

} // namespace pelgrave
