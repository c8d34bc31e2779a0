/*
 * Keeps an INI file in memory as an ordered list of section/key/value entries. Load parses lines
 * into the list through SetValue, lookups scan it linearly, and Save writes it back grouped by
 * section. A newline inside a value is written to disk as the two characters backslash and n. Load
 * keeps that escaped form in memory, and only Value turns it back into a newline.
 */
#include "frontend/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace pelgrave {

bool IniFile::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    entries_.clear();
    QString section;
    const QString text = QString::fromUtf8(file.readAll());
    // Lines are split on LF and a trailing CR is dropped, so LF and CRLF files read the same. A
    // byte order mark is removed from any line that starts with one.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'))) continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.mid(1, trimmed.size() - 2);
            continue;
        }
        // Key and value are cut from the untrimmed line, so spaces around '=' are kept in both. A
        // line with no '=', or one that starts with it, is skipped. A repeated key overwrites the
        // earlier value in place, and entries that come before any header go into the empty
        // section.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        SetValue(section, line.left(eq), line.mid(eq + 1));
    }
    return true;
}

bool IniFile::Save(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QString text;
    QString section;
    bool first = true;
    QStringList sections;
    // Sections are written in the order each first appears, so entries of one section spread
    // through the list are gathered under a single header.
    for (const Entry& e : entries_)
        if (!sections.contains(e.section)) sections << e.section;
    for (const QString& s : sections) {
        if (!first) text += QLatin1Char('\n');
        first = false;
        text += QLatin1Char('[') + s + QLatin1String("]\n");
        for (const Entry& e : entries_) {
            if (e.section != s) continue;
            QString value = e.value;
            value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
            text += e.key + QLatin1Char('=') + value + QLatin1Char('\n');
        }
    }
    file.write(text.toUtf8());
    // QSaveFile replaces the target only on commit, so a failed write leaves the existing file as
    // it was.
    return file.commit();
}

const IniFile::Entry* IniFile::Find(const QString& section, const QString& key) const {
    for (const Entry& e : entries_)
        if (e.section == section && e.key == key) return &e;
    return nullptr;
}

bool IniFile::Has(const QString& section, const QString& key) const { return Find(section, key) != nullptr; }

QString IniFile::Value(const QString& section, const QString& key, const QString& fallback) const {
    const Entry* e = Find(section, key);
    if (!e) return fallback;
    QString value = e->value;
    value.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return value;
}

void IniFile::SetValue(const QString& section, const QString& key, const QString& value) {
    for (Entry& e : entries_) {
        if (e.section == section && e.key == key) {
            e.value = value;
            return;
        }
    }
    entries_.push_back({section, key, value});
}

void IniFile::Remove(const QString& section, const QString& key) {
    entries_.removeIf([&](const Entry& e) { return e.section == section && e.key == key; });
}

QStringList IniFile::Keys(const QString& section) const {
    QStringList keys;
    for (const Entry& e : entries_)
        if (e.section == section) keys << e.key;
    return keys;
}

} // namespace pelgrave
