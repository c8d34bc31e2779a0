// The web player under a display server: a movie made in code plays, the
// player reports its frame count, the window shows its red rectangle, and
// every request stays on the loopback server's token path.
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <unistd.h>

#include "frontend/ruffle_player.h"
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
        QVERIFY(QTest::qWaitFor([&] {
            player.QueryFrameCount([&](int n) { frames = n; });
            QTest::qWait(100);
            return frames > 0;
        }, 30000));
        QCOMPARE(frames, 2);

        // The rectangle covers (50, 50) to (150, 110) of the stage.
        QColor inside, outside;
        const bool red = QTest::qWaitFor([&] {
            const QPoint origin = player.mapToGlobal(QPoint(0, 0));
            const QImage shot = player.screen()->grabWindow(0, origin.x(), origin.y(), 550, 400).toImage();
            inside = shot.pixelColor(100, 80);
            outside = shot.pixelColor(300, 300);
            return inside.red() > 200 && inside.green() < 60 && inside.blue() < 60;
        }, 20000);
        QVERIFY2(red, qPrintable(QStringLiteral("inside %1, outside %2").arg(inside.name(), outside.name())));
        QVERIFY2(outside.red() > 200 && outside.green() > 200 && outside.blue() > 200, qPrintable(outside.name()));

        QVERIFY(!player.Requests().isEmpty());
        for (const QString& url : player.Requests())
            QVERIFY2(url.startsWith(player.BaseUrl()), qPrintable(url));
        QVERIFY2(player.Blocked().isEmpty(), qPrintable(player.Blocked().join(QLatin1Char(' '))));
        QVERIFY(player.BaseUrl().startsWith(QStringLiteral("http://127.0.0.1:")));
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
