// The built program as a person meets it: started under a display server
// with fresh settings folders, driven by real key presses through xdotool,
// looked at through screenshots (kept in build/frontend_screenshots/).
// Run as root (as CI runs) the web player stays off and the renderer's still
// frames stand for the movie.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstdlib>
#include <zlib.h>

#include "movie_fixture.h"

namespace {

constexpr int kWaitMs = 30000;

QString Shots() {
    const QString dir = QStringLiteral(TARNEL_BINARY_DIR "/frontend_screenshots");
    QDir().mkpath(dir);
    return dir;
}

QString Xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The visible windows of a process whose title matches a pattern.
QStringList Windows(qint64 pid, const QString& title = QStringLiteral(".")) {
    const QString out = Xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), title});
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

QString WaitForWindow(qint64 pid, const QString& title) {
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            const QStringList w = Windows(pid, title);
            if (!w.isEmpty()) found = w.first();
            return !found.isEmpty();
        },
        kWaitMs);
    return found;
}

void Keys(const QString& window, const QStringList& keys) {
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QStringList args{QStringLiteral("key"), QStringLiteral("--clearmodifiers")};
    Xdotool(args + keys);
}

void Type(const QString& window, const QString& text) {
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

QImage Screenshot(const QString& name) {
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    shot.save(Shots() + QLatin1Char('/') + name);
    return shot;
}

int RedPixels(const QImage& shot) {
    int n = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    return n;
}

int PixelsNear(const QImage& shot, const QColor& colour, int tolerance) {
    int n = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                 std::abs(c.blue() - colour.blue()) <= tolerance;
        }
    return n;
}

// A click at a point of a window (relative to its top left corner).
void Click(const QString& window, int x, int y) {
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y)});
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// The bytes of a movie file with its body inflated (FWS as stored).
QByteArray MovieBody(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("CWS") || bytes.size() < 8) return bytes;
    const auto length = qFromLittleEndian<quint32>(bytes.constData() + 4);
    QByteArray body(static_cast<qsizetype>(length), '\0');
    uLongf size = length;
    if (uncompress(reinterpret_cast<Bytef*>(body.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData() + 8),
                   static_cast<uLong>(bytes.size() - 8)) != Z_OK)
        return {};
    return body.left(static_cast<qsizetype>(size));
}

// One run of the program with its own settings folders.
class Program {
public:
    explicit Program(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Folders the program opens are noted by a stand-in for the desktop's handler.
        QDir().mkpath(home_.path() + QStringLiteral("/bin"));
        QFile opener(home_.path() + QStringLiteral("/bin/xdg-open"));
        if (opener.open(QIODevice::WriteOnly)) {
            opener.write("#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/opened\"\n");
            opener.close();
            opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
        }
        env.insert(QStringLiteral("PATH"), home_.path() + QStringLiteral("/bin:") + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("PELGRAVE_NO_PLAYER"));
        process_.setProcessEnvironment(env);
        process_.start(QStringLiteral(PELGRAVE_PROGRAM), args);
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) process_.kill();
            process_.waitForFinished(5000);
        }
    }
    qint64 Pid() const { return process_.processId(); }
    bool Running() const { return process_.state() == QProcess::Running; }
    // What it said on its error output so far.
    QString Said() {
        said_ += QString::fromUtf8(process_.readAllStandardError());
        return said_;
    }
    QString Home() const { return home_.path(); }
    // What the program asked the desktop to open, one line each.
    QString Opened() const {
        QFile file(home_.path() + QStringLiteral("/bin/opened"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir home_;
    QProcess process_;
    QString said_;
};

} // namespace

class AcceptanceTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir movies_;

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed (scripts/install-deps.sh)");
        QVERIFY(movies_.isValid());
    }

    // Ctrl+O on the first start opens the file dialog; the path typed there
    // and Enter open the movie, whose frame shows.
    void openWorksOnTheFirstStartAndAMovieOpens() {
        const QString movie = movies_.path() + QStringLiteral("/red.swf");
        QVERIFY(pelgrave::test::WriteRedRectangleMovie(movie));
        Program program({});
        const QString main = WaitForWindow(program.Pid(), QStringLiteral("^Pelgrave$"));
        QVERIFY2(!main.isEmpty(), qPrintable(program.Said()));
        QTest::qWait(500);
        Screenshot(QStringLiteral("accept_first_start.png"));
        Keys(main, {QStringLiteral("ctrl+o")});
        const QString dialog = WaitForWindow(program.Pid(), QStringLiteral("^Open$"));
        QVERIFY2(!dialog.isEmpty(), "Ctrl+O opened no file dialog");
        QTest::qWait(300);
        Type(dialog, movie);
        Keys(dialog, {QStringLiteral("Return")});
        QVERIFY2(!WaitForWindow(program.Pid(), QStringLiteral("^red.swf - Pelgrave$")).isEmpty(),
                 qPrintable(program.Said()));
        QImage shot;
        const bool red = QTest::qWaitFor(
            [&] {
                shot = Screenshot(QStringLiteral("accept_movie_open.png"));
                return RedPixels(shot) > 300;
            },
            kWaitMs);
        QVERIFY2(red, "the movie's red rectangle is not on the screen");
        QVERIFY(program.Running());
    }

    // Not a movie, cut short, empty: one clear message each, and the
    // program stays up and closes the message on Enter.
    void badFilesGiveOneClearMessage() {
        const QString good = movies_.path() + QStringLiteral("/good.swf");
        QVERIFY(pelgrave::test::WriteRedRectangleMovie(good));
        QFile goodFile(good);
        QVERIFY(goodFile.open(QIODevice::ReadOnly));
        const QByteArray bytes = goodFile.readAll();
        const std::pair<const char*, QByteArray> cases[] = {
            {"not_a_movie.swf", QByteArray("This is a text file, not a movie.\n")},
            {"cut_short.swf", bytes.left(bytes.size() / 2)},
            {"empty.swf", QByteArray()},
        };
        for (const auto& [name, content] : cases) {
            const QString path = movies_.path() + QLatin1Char('/') + QLatin1String(name);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.close();
            Program program({path});
            QVERIFY(!WaitForWindow(program.Pid(), QStringLiteral("^Pelgrave$")).isEmpty());
            QVERIFY2(QTest::qWaitFor([&] { return Windows(program.Pid()).size() >= 2; }, kWaitMs),
                     qPrintable(QStringLiteral("%1: no message (%2)").arg(QLatin1String(name), program.Said())));
            QTest::qWait(1500); // a second message would have come by now
            Screenshot(QStringLiteral("accept_bad_%1.png").arg(QFileInfo(path).completeBaseName()));
            const QStringList windows = Windows(program.Pid());
            QCOMPARE(windows.size(), 2);
            const QStringList said =
                program.Said().split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral("pelgrave: "));
            QVERIFY2(said.size() == 1,
                     qPrintable(QLatin1String(name) + QStringLiteral(": ") + said.join(QStringLiteral(" | "))));
            QVERIFY2(said.first().size() > 20, qPrintable(said.first()));
            // Enter closes the message; the window stays.
            Keys(windows.last(), {QStringLiteral("Return")});
            QVERIFY(QTest::qWaitFor([&] { return Windows(program.Pid()).size() == 1; }, kWaitMs));
            QTest::qWait(300);
            QVERIFY2(program.Running(), name);
        }
    }

    // The script view edits ActionScript 1/2: the tree is walked by keys, a
    // click puts the cursor into the text, Ctrl+B compiles. A fault marks
    // its line; a good text marks the movie modified and Ctrl+S writes it.
    void scriptIsEditedCompiledAndSaved() {
        const QString movie = movies_.path() + QStringLiteral("/script.swf");
        QVERIFY(pelgrave::test::WriteScriptMovie(movie));
        Program program({movie});
        const QString main = WaitForWindow(program.Pid(), QStringLiteral("^script.swf - Pelgrave$"));
        QVERIFY2(!main.isEmpty(), qPrintable(program.Said()));
        QTest::qWait(500);
        Type(main, QStringLiteral("Act"));
        Keys(main, {QStringLiteral("Right")});
        QTest::qWait(500); // a new search after the last letters
        Type(main, QStringLiteral("Mai"));
        QTest::qWait(300);
        Click(main, 600, 300);
        Keys(main, {QStringLiteral("ctrl+End")});
        Type(main, QStringLiteral("trace(\"edited\";"));
        Keys(main, {QStringLiteral("ctrl+b")});
        const QColor errorMark(255, 205, 205);
        QImage shot;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shot = Screenshot(QStringLiteral("accept_script_error.png"));
                         return PixelsNear(shot, errorMark, 3) > 200;
                     },
                     kWaitMs),
                 "the faulty line is not marked");
        QVERIFY(Windows(program.Pid(), QStringLiteral("^script.swf\\* - Pelgrave$")).isEmpty());

        Keys(main, {QStringLiteral("ctrl+End"), QStringLiteral("BackSpace")});
        Type(main, QStringLiteral(");"));
        Keys(main, {QStringLiteral("ctrl+b")});
        QVERIFY2(!WaitForWindow(program.Pid(), QStringLiteral("^script.swf\\* - Pelgrave$")).isEmpty(),
                 "compiling did not mark the movie modified");
        QTest::qWait(300);
        shot = Screenshot(QStringLiteral("accept_script_compiled.png"));
        QCOMPARE(PixelsNear(shot, errorMark, 3), 0);
        Keys(main, {QStringLiteral("ctrl+s")});
        QVERIFY2(!WaitForWindow(program.Pid(), QStringLiteral("^script.swf - Pelgrave$")).isEmpty(),
                 "Save left the mark");
        QVERIFY2(MovieBody(movie).contains("edited"), "the saved movie lacks the new script");
        QVERIFY(program.Running());
    }

    // Everything checked (Space on the movie), Ctrl+E, a folder typed and
    // Enter: the files are written and the folder is opened.
    void exportWritesItsFilesAndOpensTheFolder() {
        const QString movie = movies_.path() + QStringLiteral("/fixture.swf");
        QVERIFY(pelgrave::test::WriteFixtureMovie(movie));
        Program program({movie});
        const QString main = WaitForWindow(program.Pid(), QStringLiteral("^fixture.swf - Pelgrave$"));
        QVERIFY2(!main.isEmpty(), qPrintable(program.Said()));
        const QString out = program.Home() + QStringLiteral("/out");
        QVERIFY(ExportEverything(program, main, out));
        QVERIFY2(QTest::qWaitFor([&] { return program.Opened().contains(out); }, kWaitMs),
                 qPrintable(program.Opened()));
        const QString folder = out + QStringLiteral("/fixture");
        for (const char* kind : {"image", "shape", "text", "sprite", "frame"})
            QVERIFY2(!QDir(folder + QLatin1Char('/') + QLatin1String(kind)).entryList(QDir::Files).isEmpty(), kind);
        QVERIFY(program.Running());
    }

    // A long export stopped with Escape keeps the movie open and has
    // written only part of it.
    void cancelledExportKeepsTheMovie() {
        const QString movie = movies_.path() + QStringLiteral("/frames.swf");
        constexpr int kFrames = 2500;
        QVERIFY(pelgrave::test::WriteManyFramesMovie(movie, kFrames));
        Program program({movie});
        const QString main = WaitForWindow(program.Pid(), QStringLiteral("^frames.swf - Pelgrave$"));
        QVERIFY2(!main.isEmpty(), qPrintable(program.Said()));
        const QString out = program.Home() + QStringLiteral("/out");
        QVERIFY(ExportEverything(program, main, out));
        const QDir frames(out + QStringLiteral("/frames/frame"));
        QVERIFY2(QTest::qWaitFor([&] { return frames.entryList(QDir::Files).size() >= 3; }, kWaitMs),
                 "no frames written");
        Keys(main, {QStringLiteral("Escape")});
        QTest::qWait(1000);
        Screenshot(QStringLiteral("accept_export_cancelled.png"));
        const qsizetype written = frames.entryList(QDir::Files).size();
        QTest::qWait(1000);
        QCOMPARE(frames.entryList(QDir::Files).size(), written); // it has stopped
        QVERIFY2(written < kFrames, qPrintable(QString::number(written)));
        QVERIFY(program.Running());
        QVERIFY(!Windows(program.Pid(), QStringLiteral("^frames.swf - Pelgrave$")).isEmpty());
        QVERIFY(program.Opened().isEmpty());
    }

private:
    // Space on the movie node checks everything; Ctrl+E opens the export
    // dialog, whose folder field has the keyboard; Enter starts.
    bool ExportEverything(Program& program, const QString& main, const QString& out) {
        QTest::qWait(1000); // the image thumbnails are made first
        Keys(main, {QStringLiteral("Home"), QStringLiteral("space"), QStringLiteral("ctrl+e")});
        const QString dialog = WaitForWindow(program.Pid(), QStringLiteral("^Export"));
        if (dialog.isEmpty()) return false;
        QTest::qWait(300);
        Keys(dialog, {QStringLiteral("ctrl+a")});
        Type(dialog, out);
        Screenshot(QStringLiteral("accept_export_dialog.png"));
        Keys(dialog, {QStringLiteral("Return")});
        return QTest::qWaitFor([&] { return Windows(program.Pid(), QStringLiteral("^Export")).isEmpty(); }, kWaitMs);
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    AcceptanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "acceptance_test.moc"
