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
    (void)QTest::qWaitFor([&] {
        const QStringList w = Windows(pid, title);
        if (!w.isEmpty()) found = w.first();
        return !found.isEmpty();
    }, kWaitMs);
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

// One run of the program with its own settings folders.
class Program {
public:
    explicit Program(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
        QVERIFY2(!WaitForWindow(program.Pid(), QStringLiteral("^red.swf - Pelgrave$")).isEmpty(), qPrintable(program.Said()));
        QImage shot;
        const bool red = QTest::qWaitFor([&] {
            shot = Screenshot(QStringLiteral("accept_movie_open.png"));
            return RedPixels(shot) > 300;
        }, kWaitMs);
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
            QTest::qWait(1500);  // a second message would have come by now
            Screenshot(QStringLiteral("accept_bad_%1.png").arg(QFileInfo(path).completeBaseName()));
            const QStringList windows = Windows(program.Pid());
            QCOMPARE(windows.size(), 2);
            const QStringList said = program.Said().split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral("pelgrave: "));
            QVERIFY2(said.size() == 1, qPrintable(QLatin1String(name) + QStringLiteral(": ") + said.join(QStringLiteral(" | "))));
            QVERIFY2(said.first().size() > 20, qPrintable(said.first()));
            // Enter closes the message; the window stays.
            Keys(windows.last(), {QStringLiteral("Return")});
            QVERIFY(QTest::qWaitFor([&] { return Windows(program.Pid()).size() == 1; }, kWaitMs));
            QTest::qWait(300);
            QVERIFY2(program.Running(), name);
        }
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    AcceptanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "acceptance_test.moc"
