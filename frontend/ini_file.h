#pragma once
// A small INI file kept in memory: "[Section]" lines and "key=value" lines,
// UTF-8. Keys are kept exactly as written (a key may end with a space), and
// entries keep their order, so a rewritten file reads like the original.
#include <QString>
#include <QStringList>
#include <QVector>

namespace pelgrave {

class IniFile {
public:
    // Reads the file; false (and nothing read) when it cannot be opened.
    bool Load(const QString& path);
    // Writes the whole file by atomic replacement; false on failure.
    bool Save(const QString& path) const;

    bool Has(const QString& section, const QString& key) const;
    QString Value(const QString& section, const QString& key, const QString& fallback = {}) const;
    void SetValue(const QString& section, const QString& key, const QString& value);
    void Remove(const QString& section, const QString& key);
    QStringList Keys(const QString& section) const;

private:
    struct Entry {
        QString section, key, value;
    };
    const Entry* Find(const QString& section, const QString& key) const;
    QVector<Entry> entries_;
};

} // namespace pelgrave
