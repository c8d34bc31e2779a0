// The web player under a display server: a movie made in code plays, the
// player reports its frame count, the window shows its red rectangle, and
// every request stays on the loopback server's token path.
#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <unistd.h>

#include "frontend/app_settings.h"
#include "frontend/main_form.h"
#include "frontend/ruffle_player.h"
#include "support/test_support.h"
#include "movie_fixture.h"

using namespace pelgrave;

class PlayerTest : public QObject {
    Q_OBJECT
private slots:
    void redRectanglePlays() {
        const QString dir = RufflePlayer::FindPlayerDir();
        if (dir.isEmpty()) QSKIP("the web player is not installed (scripts/install-deps.sh)");
        QTemporaryDir tmp;
        const QString path = tmp.path() + QStringLiteral("/red.swf");
        QVERIFY(test::WriteRedRectangleMovie(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));

        RufflePlayer player(dir);
        player.resize(550, 400);
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        player.Load(file.readAll(), true, Qt::white);

        int frames = -1;
        QVERIFY(QTest::qWaitFor(
            [&] {
                player.QueryFrameCount([&](int n) { frames = n; });
                QTest::qWait(100);
                return frames > 0;
            },
            30000));
        QCOMPARE(frames, 2);

        // The rectangle covers (50, 50) to (150, 110) of the stage.
        QColor inside, outside;
        const bool red = QTest::qWaitFor(
            [&] {
                const QPoint origin = player.mapToGlobal(QPoint(0, 0));
                const QImage shot = player.screen()->grabWindow(0, origin.x(), origin.y(), 550, 400).toImage();
                inside = shot.pixelColor(100, 80);
                outside = shot.pixelColor(300, 300);
                return inside.red() > 200 && inside.green() < 60 && inside.blue() < 60;
            },
            20000);
        QVERIFY2(red, qPrintable(QStringLiteral("inside %1, outside %2").arg(inside.name(), outside.name())));
        QVERIFY2(outside.red() > 200 && outside.green() > 200 && outside.blue() > 200, qPrintable(outside.name()));

        QVERIFY(!player.Requests().isEmpty());
        for (const QString& url : player.Requests()) QVERIFY2(url.startsWith(player.BaseUrl()), qPrintable(url));
        QVERIFY2(player.Blocked().isEmpty(), qPrintable(player.Blocked().join(QLatin1Char(' '))));
        QVERIFY(player.BaseUrl().startsWith(QStringLiteral("http://127.0.0.1:")));
    }

    // The main window plays the movie it opens; a screenshot of it with a
    // corpus movie is kept for a person to look at.
    void mainWindowPlaysTheOpenMovie() {
        if (RufflePlayer::FindPlayerDir().isEmpty()) QSKIP("the web player is not installed (scripts/install-deps.sh)");
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        const QString movie = home.path() + QStringLiteral("/red.swf");
        QVERIFY(test::WriteRedRectangleMovie(movie));
        TMainForm w(AppPaths::FromEnvironment());
        w.SetUrlOpener([](const QUrl&) {});
        // As root the window plays only when told to run the player unsandboxed.
        w.AllowUnsandboxedPlayer(geteuid() == 0);
        w.resize(1280, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy parsed(&w, &TMainForm::ParseFinished);
        QVERIFY(w.OpenMovie(movie));
        QVERIFY(parsed.wait(30000));
        RufflePlayer* player = w.Player();
        QVERIFY(player);
        int frames = -1;
        QVERIFY(QTest::qWaitFor(
            [&] {
                player->QueryFrameCount([&](int n) { frames = n; });
                QTest::qWait(100);
                return frames > 0;
            },
            30000));
        QCOMPARE(frames, 2);
        // At original size the stage sits in the middle of the player.
        const QPoint stage = player->mapToGlobal(QPoint(player->width() / 2 - 275, player->height() / 2 - 200));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QColor c =
                    player->screen()->grabWindow(0, stage.x() + 100, stage.y() + 80, 1, 1).toImage().pixelColor(0, 0);
                return c.red() > 200 && c.green() < 60 && c.blue() < 60;
            },
            20000));
        for (const QString& url : player->Requests()) QVERIFY2(url.startsWith(player->BaseUrl()), qPrintable(url));

        const auto movies = tarnel::test::CorpusMovies();
        if (movies.empty()) return;
        // A movie that draws something at its first frame.
        QString chosen;
        for (const auto& m : movies)
            if (QString::fromStdString(m.string()).contains(QStringLiteral("/visual/"))) {
                chosen = QString::fromStdString(m.string());
                break;
            }
        if (chosen.isEmpty()) chosen = QString::fromStdString(movies.front().string());
        QSignalSpy again(&w, &TMainForm::ParseFinished);
        QVERIFY(w.OpenMovie(chosen));
        QVERIFY(again.wait(30000));
        QVERIFY(QTest::qWaitFor([&] { return !w.IsExporting(); }, 30000));
        QTest::qWait(2000); // let the player draw
        const QString shots = QStringLiteral(TARNEL_BINARY_DIR) + QStringLiteral("/frontend_screenshots");
        QDir().mkpath(shots);
        const QPoint origin = w.mapToGlobal(QPoint(0, 0));
        QVERIFY(w.screen()
                    ->grabWindow(0, origin.x(), origin.y(), w.width(), w.height())
                    .save(shots + QStringLiteral("/main_player.png")));
    }
};

int main(int argc, char** argv) {
    // Chromium's sandbox cannot run as root (CI containers).
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    PlayerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "player_test.moc"
