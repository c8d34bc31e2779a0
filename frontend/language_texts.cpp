/*
 * Holds the interface texts in a hash seeded with every key's English default, overlays them from
 * the Language section of one INI file, and formats messages with printf-style or numbered
 * placeholders. Load resets to the defaults first, so neither a key missing from the file nor a
 * failed load leaves a previous language's text behind. Format numbers the placeholders of both
 * the translated text and the English text. When their PlaceholderCount results differ, it fills
 * the English text instead.
 */
#include "frontend/language_texts.h"

#include <QFileInfo>
#include <set>

#include "frontend/ini_file.h"
#include "frontend/language_keys.h"

namespace pelgrave {
namespace {
const QString kSection = QStringLiteral("Language");
}

LanguageTexts::LanguageTexts() {
    for (const LanguageKey& k : LanguageKeys()) texts_.insert(QString::fromUtf8(k.key), QString::fromUtf8(k.english));
}

bool LanguageTexts::WriteEnglish(const QString& path) {
    IniFile ini;
    for (const LanguageKey& k : LanguageKeys())
        ini.SetValue(kSection, QString::fromUtf8(k.key), QString::fromUtf8(k.english));
    return ini.Save(path);
}

bool LanguageTexts::Load(const QString& path) {
    *this = LanguageTexts();
    // A missing file is first written with the English defaults. Load gives up only when that
    // write fails, and the defaults are already in force at that point.
    if (!QFileInfo::exists(path) && !WriteEnglish(path)) return false;
    IniFile ini;
    if (!ini.Load(path)) return false;
    // Only keys from the key table are read, so any extra keys in the file are ignored.
    for (const LanguageKey& k : LanguageKeys()) {
        const QString key = QString::fromUtf8(k.key);
        if (ini.Has(kSection, key)) texts_.insert(key, ini.Value(kSection, key));
    }
    return true;
}

QString LanguageTexts::Text(const char* key) const {
    const auto it = texts_.constFind(QString::fromUtf8(key));
    if (it != texts_.constEnd()) return *it;
    const char* english = EnglishDefault(key);
    // A key found neither in the hash nor in the key table comes back as its own name.
    return english ? QString::fromUtf8(english) : QString::fromUtf8(key);
}

QString LanguageTexts::Format(const char* key, const QStringList& args) const {
    const char* english = EnglishDefault(key);
    const QString fallback = NumberPlaceholders(english ? QString::fromUtf8(english) : QString());
    QString numbered = NumberPlaceholders(Text(key));
    // An English "Cannot open %s" counts 1. A translation "%s: %s" counts 2, so it is dropped and
    // the English text is used.
    if (PlaceholderCount(numbered) != PlaceholderCount(fallback)) numbered = fallback;
    return FillPlaceholders(numbered, args);
}

// Only %s, %d and %x are numbered, so "%s of %d" becomes "%1 of %2". Any other %-sequence, an
// existing %1 included, is copied unchanged. A text that mixes both styles therefore keeps its
// digits as written.
QString NumberPlaceholders(const QString& text) {
    QString out;
    int next = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar n = text[i + 1];
            if (n == QLatin1Char('s') || n == QLatin1Char('d') || n == QLatin1Char('x')) {
                out += QLatin1Char('%') + QString::number(next++);
                ++i;
                continue;
            }
            if (n == QLatin1Char('%')) {
                out += QLatin1String("%%");
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

int PlaceholderCount(const QString& numbered) {
    std::set<int> seen;
    for (qsizetype i = 0; i + 1 < numbered.size(); ++i) {
        if (numbered[i] != QLatin1Char('%')) continue;
        const QChar n = numbered[i + 1];
        if (n == QLatin1Char('%')) {
            ++i;
            continue;
        }
        if (n.isDigit()) {
            const int d = n.digitValue();
            // A %0 or a two-digit placeholder such as %10 makes the text invalid. The set {1,3}
            // also fails, because the highest number must equal the count of distinct ones.
            // Repeats count once, so "%1 %1" gives 1.
            if (d == 0 || (i + 2 < numbered.size() && numbered[i + 2].isDigit())) return -1;
            seen.insert(d);
        }
    }
    if (seen.empty()) return 0;
    if (*seen.begin() != 1 || *seen.rbegin() != static_cast<int>(seen.size())) return -1;
    return static_cast<int>(seen.size());
}

QString FillPlaceholders(const QString& numbered, const QStringList& args) {
    QString out;
    for (qsizetype i = 0; i < numbered.size(); ++i) {
        const QChar c = numbered[i];
        if (c == QLatin1Char('%') && i + 1 < numbered.size()) {
            const QChar n = numbered[i + 1];
            if (n == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            // A placeholder with no matching argument is dropped. Inserted arguments are never
            // scanned again, so a "%1" inside an argument stays literal.
            if (n.isDigit() && n.digitValue() >= 1) {
                const int index = n.digitValue() - 1;
                if (index < args.size()) out += args[index];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace pelgrave
