#pragma once
// The movie player: the self-hosted web player Ruffle in a web view, fed from
// a loopback server under a random token path. Requests anywhere else are
// blocked; the player gets no networking and no script access to the page.
#include <QColor>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <functional>

class QWebEngineView;
class QWebEngineProfile;

namespace pelgrave {

class PlayerServer;
class LoopbackOnly;

class RufflePlayer : public QWidget {
    Q_OBJECT
public:
    // The folder of the player's files, or empty when it is not installed:
    // $PELGRAVE_RUFFLE_DIR, pelgrave/ruffle of the XDG data folders, or the
    // build tree's copy.
    static QString FindPlayerDir();

    RufflePlayer(const QString& playerDir, QWidget* parent = nullptr);
    ~RufflePlayer() override;

    // Plays a movie (its bytes). originalSize: no scaling, else show all;
    // at original size a stage larger than the view scrolls.
    void Load(const QByteArray& swf, bool originalSize, const QColor& background, const QSize& stage = QSize());
    void SetOriginalSize(bool originalSize);
    void Play();
    void Pause();
    // Asks the player; the answers arrive later (-1 / false while loading).
    void QueryFrameCount(std::function<void(int)> answer);
    void QueryPlaying(std::function<void(bool)> answer);

    // Every URL the view asked for, and those that were blocked.
    QStringList Requests() const;
    QStringList Blocked() const;
    QString BaseUrl() const;

signals:
    // The browser's page process ended (crashed or was killed).
    void Failed();

private:
    void Reload();

    PlayerServer* server_ = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    LoopbackOnly* interceptor_ = nullptr;
    QWebEngineView* view_ = nullptr;
    bool originalSize_ = true;
    QColor background_ = Qt::white;
    QSize stage_;
    bool loaded_ = false;
    int loads_ = 0; // nothing to show (nor reload) before a movie
};

} // namespace pelgrave
