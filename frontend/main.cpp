// pelgrave [FILE]: the desktop program; a movie given on the command line is
// opened at once.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "frontend/app_settings.h"
#include "frontend/main_form.h"
#include "frontend/sound_panel.h"

int main(int argc, char** argv) {
    // The web player shares the window's GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The sound backend is chosen before QApplication is constructed, like the context-sharing
    // attribute above, which Qt requires to be set before that point.
    pelgrave::ChooseSoundBackend();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelgrave"));
    QApplication::setApplicationVersion(QStringLiteral(PELGRAVE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("pelgrave"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Opens Flash movies and takes them apart."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("a movie (.swf or projector .exe) to open"));
    const QCommandLineOption unsandboxed(
        QStringLiteral("unsandboxed-player"),
        QStringLiteral("run as root, play movies in the web player without its browser's sandbox "
                       "(a hostile movie then runs unguarded); otherwise still frames are shown"));
    parser.addOption(unsandboxed);
    // process handles the help and version options and unknown options itself, printing and
    // exiting.
    parser.process(app);

    pelgrave::TMainForm window(pelgrave::AppPaths::FromEnvironment());
    window.AllowUnsandboxedPlayer(parser.isSet(unsandboxed));
    window.show();
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) {
        const QString file = files.first();
        // Opening is queued on the event loop, so the window is shown before the movie loads. Only
        // the first positional argument is used.
        QTimer::singleShot(0, &window, [&window, file] { window.OpenMovie(file); });
    }
    return app.exec();
}
