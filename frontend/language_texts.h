#pragma once
// The texts of the user interface, read from one language file with the
// English defaults behind every key.
#include <QHash>
#include <QString>
#include <QStringList>

namespace pelgrave {

class LanguageTexts {
public:
    LanguageTexts(); // English defaults

    // Reads the file at path over the defaults; when it does not exist it is
    // first created with every key and its English default. False when the
    // file can be neither read nor made (the defaults stay in force).
    bool Load(const QString& path);

    QString Text(const char* key) const;
    // The text with its placeholders ("%s", "%d" or "%1" ...) filled in
    // order. A text whose placeholders do not match its English default's
    // falls back to the default, so a bad translation cannot break a message.
    QString Format(const char* key, const QStringList& args) const;

    // Writes every key with its English default.
    static bool WriteEnglish(const QString& path);

private:
    QHash<QString, QString> texts_;
};

// "%s"/"%d"/"%x" turned into "%1", "%2" ... in order; "%%" stays a percent.
QString NumberPlaceholders(const QString& text);
// How many numbered placeholders a text holds, -1 when they are not %1..%n.
int PlaceholderCount(const QString& numbered);
// Fills %1..%9 in one pass (arguments are never re-expanded).
QString FillPlaceholders(const QString& numbered, const QStringList& args);

} // namespace pelgrave
