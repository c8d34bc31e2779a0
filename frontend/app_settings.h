#pragma once
// Where the program keeps its settings and language files (the XDG folders,
// never beside the program), and the settings of "Config.ini".
#include <QString>
#include <QStringList>

namespace pelgrave {

struct AppPaths {
    QString settingsFile;           // $XDG_CONFIG_HOME/pelgrave/Config.ini
    QString userLanguageDir;        // $XDG_DATA_HOME/pelgrave/Langs (created)
    QStringList sharedLanguageDirs; // read-only pelgrave/Langs of $XDG_DATA_DIRS
    QString helpFile;               // the HTML manual, or empty when not installed

    static AppPaths FromEnvironment();
    // The file of a language name such as "English.lng": the user's copy,
    // else a shipped one, else where the user's copy would go.
    QString LanguageFile(const QString& fileName) const;
    // Every "*.lng" file name found, the user's folder first, without repeats
    // (names compared without regard to case).
    QStringList LanguageFileNames() const;
};

struct AppSettings {
    QString languageFile = QStringLiteral("English.lng");
    bool toolbar = true;
    bool statusBar = true;
    bool fileExplorer = true;
    bool informationBar = true;
    bool resourceBar = true;
    bool reportView = true;
    bool originalSize = true; // "Scale Mode "
    QString exportRes;
    QString flaPath;
    QStringList recentFiles; // kept between runs in section "Recent"
    // Run as root, the web player's browser needs its sandbox turned off;
    // only when the user says so, since a hostile movie then runs unguarded.
    bool unsandboxedPlayer = false;

    // Reads the file; creates it with its first keys when missing. A file
    // that cannot be read leaves the defaults.
    static AppSettings Load(const QString& path);
    // Writes one key of section "Config" (other keys stay as they are).
    static bool Write(const QString& path, const QString& key, const QString& value);
    static bool WriteFlag(const QString& path, const QString& key, bool value);
    static bool WriteRecent(const QString& path, const QStringList& files);
};

// The keys of "Config.ini".
namespace config_key {
inline const QString LanguageFile = QStringLiteral("LanguageFile");
inline const QString Toolbar = QStringLiteral("Toolbar");
inline const QString StatusBar = QStringLiteral("Status bar");
inline const QString FileExplorer = QStringLiteral("File Explorer");
inline const QString InformationBar = QStringLiteral("Information bar");
inline const QString ResourceBar = QStringLiteral("Resource bar");
inline const QString ReportView = QStringLiteral("Report View");
inline const QString ScaleMode = QStringLiteral("Scale Mode "); // the key ends with a space
inline const QString ExportRes = QStringLiteral("Export Res");
inline const QString FlaPath = QStringLiteral("FLA Path");
inline const QString UnsandboxedPlayer = QStringLiteral("Unsandboxed Player");
} // namespace config_key

} // namespace pelgrave
