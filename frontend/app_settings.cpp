/*
 * Resolves the per-user settings and language paths from Qt's standard locations, and reads and
 * writes Config.ini through IniFile. Load fills an AppSettings from the Config and Recent
 * sections, falling back to the defaults key by key. Write, WriteFlag and WriteRecent each load
 * the whole file, change their keys and save it, so other keys survive. FromEnvironment also
 * creates the user folders.
 */
#include "frontend/app_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "frontend/ini_file.h"

namespace pelgrave {
namespace {

const QString kConfig = QStringLiteral("Config");
const QString kRecent = QStringLiteral("Recent");
// Recent entries use keys File0 to File9; only these are read or written.
constexpr int kRecentMax = 10;

QString BoolText(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

// "1", "true" and "-1" read as true, and "0" and "false" read as false, ignoring case and
// surrounding spaces. A missing key or any other value gives the fallback, so "  TRUE " is true
// and "yes" is the fallback.
bool ReadBool(const IniFile& ini, const QString& key, bool fallback) {
    if (!ini.Has(kConfig, key)) return fallback;
    const QString v = ini.Value(kConfig, key).trimmed().toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("-1")) return true;
    if (v == QLatin1String("0") || v == QLatin1String("false")) return false;
    return fallback;
}

} // namespace

AppPaths AppPaths::FromEnvironment() {
    AppPaths p;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    p.settingsFile = config + QStringLiteral("/pelgrave/Config.ini");
    p.userLanguageDir = data + QStringLiteral("/pelgrave/Langs");
    // mkpath also creates the parent folders; its result is not checked.
    QDir().mkpath(config + QStringLiteral("/pelgrave"));
    QDir().mkpath(p.userLanguageDir);
    // Collects each pelgrave/Langs under the standard data locations that exists and is not the
    // user's folder, comparing absolute paths, in Qt's search order.
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString langs = dir + QStringLiteral("/pelgrave/Langs");
        if (QDir(langs).absolutePath() != QDir(p.userLanguageDir).absolutePath() && QFileInfo(langs).isDir())
            p.sharedLanguageDirs << langs;
    }
    // locate returns an empty string when no installed manual is found.
    p.helpFile =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("pelgrave/help/index.html"));
#ifdef PELGRAVE_SOURCE_HELP
    // The source-tree manual is used only when the macro is defined, nothing is installed and that
    // file exists.
    if (p.helpFile.isEmpty() && QFileInfo::exists(QStringLiteral(PELGRAVE_SOURCE_HELP)))
        p.helpFile = QStringLiteral(PELGRAVE_SOURCE_HELP);
#endif
    return p;
}

QString AppPaths::LanguageFile(const QString& fileName) const {
    // fileName() strips any directory part, so "../x/German.lng" becomes "German.lng".
    const QString name = QFileInfo(fileName).fileName(); // no folders from the settings file
    const QString user = userLanguageDir + QLatin1Char('/') + name;
    // The user's copy wins whenever it exists; a shared copy must also be a regular file.
    if (QFileInfo::exists(user)) return user;
    for (const QString& dir : sharedLanguageDirs) {
        const QString shared = dir + QLatin1Char('/') + name;
        if (QFileInfo(shared).isFile()) return shared;
    }
    // When no copy exists anywhere, the user path is returned even though the file is not there.
    return user;
}

QStringList AppPaths::LanguageFileNames() const {
    QStringList names;
    QStringList dirs{userLanguageDir};
    dirs += sharedLanguageDirs;
    for (const QString& dir : dirs) {
        // Within each folder the files come sorted by name.
        const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
        for (const QFileInfo& f : files)
            if (!names.contains(f.fileName(), Qt::CaseInsensitive)) names << f.fileName();
    }
    return names;
}

AppSettings AppSettings::Load(const QString& path) {
    AppSettings s;
    // A missing file gets six of the defaults written (language, four bars and scale mode), while
    // the other keys are left out. The save result is ignored and the defaults are returned.
    if (!QFileInfo::exists(path)) {
        IniFile ini;
        ini.SetValue(kConfig, config_key::LanguageFile, s.languageFile);
        ini.SetValue(kConfig, config_key::FileExplorer, BoolText(s.fileExplorer));
        ini.SetValue(kConfig, config_key::InformationBar, BoolText(s.informationBar));
        ini.SetValue(kConfig, config_key::ResourceBar, BoolText(s.resourceBar));
        ini.SetValue(kConfig, config_key::ReportView, BoolText(s.reportView));
        ini.SetValue(kConfig, config_key::ScaleMode, BoolText(s.originalSize));
        ini.Save(path);
        return s;
    }
    IniFile ini;
    // An unreadable file yields the defaults and is not rewritten.
    if (!ini.Load(path)) return s;
    const QString lang = ini.Value(kConfig, config_key::LanguageFile).trimmed();
    // A blank language entry keeps "English.lng".
    if (!lang.isEmpty()) s.languageFile = lang;
    s.toolbar = ReadBool(ini, config_key::Toolbar, s.toolbar);
    s.statusBar = ReadBool(ini, config_key::StatusBar, s.statusBar);
    s.fileExplorer = ReadBool(ini, config_key::FileExplorer, s.fileExplorer);
    s.informationBar = ReadBool(ini, config_key::InformationBar, s.informationBar);
    s.resourceBar = ReadBool(ini, config_key::ResourceBar, s.resourceBar);
    s.reportView = ReadBool(ini, config_key::ReportView, s.reportView);
    s.originalSize = ReadBool(ini, config_key::ScaleMode, s.originalSize);
    // Unlike the language file, these two values are taken untrimmed.
    s.exportRes = ini.Value(kConfig, config_key::ExportRes);
    s.flaPath = ini.Value(kConfig, config_key::FlaPath);
    s.unsandboxedPlayer = ReadBool(ini, config_key::UnsandboxedPlayer, s.unsandboxedPlayer);
    // Empty entries are skipped, so File0 and File3 alone give a two-item list.
    for (int i = 0; i < kRecentMax; ++i) {
        const QString f = ini.Value(kRecent, QStringLiteral("File%1").arg(i));
        if (!f.isEmpty()) s.recentFiles << f;
    }
    return s;
}

bool AppSettings::Write(const QString& path, const QString& key, const QString& value) {
    IniFile ini;
    // The Load result is ignored on purpose, so writing to a file that does not exist yet still
    // works.
    ini.Load(path); // a missing file starts empty
    ini.SetValue(kConfig, key, value);
    return ini.Save(path);
}

bool AppSettings::WriteFlag(const QString& path, const QString& key, bool value) {
    return Write(path, key, BoolText(value));
}

// Writes at most ten entries as File0 onward, and removes the keys past the list so a shorter list
// leaves no stale entries; entries past ten are dropped.
bool AppSettings::WriteRecent(const QString& path, const QStringList& files) {
    IniFile ini;
    ini.Load(path);
    for (int i = 0; i < kRecentMax; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        if (i < files.size()) ini.SetValue(kRecent, key, files[i]);
        else ini.Remove(kRecent, key);
    }
    return ini.Save(path);
}

} // namespace pelgrave
