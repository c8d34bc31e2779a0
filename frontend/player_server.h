#pragma once
// A loopback-only HTTP server for the web player: it serves the player's own
// files and one movie under a random token path, and nothing else.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace pelgrave {

class PlayerServer : public QObject {
    Q_OBJECT
public:
    // playerDir: the folder of the player's files (ruffle.js and its parts).
    PlayerServer(const QString& playerDir, QObject* parent = nullptr);
    bool Start();
    // http://127.0.0.1:PORT/TOKEN/
    QString BaseUrl() const;
    void SetPage(const QByteArray& html) { page_ = html; }
    void SetMovie(const QByteArray& swf) { movie_ = swf; }
    // Every path asked for, in order (tests check nothing strays).
    QStringList Requests() const { return requests_; }

private:
    void Serve(QTcpSocket* socket);
    QByteArray Body(const QString& path, QByteArray* type) const;

    QString playerDir_;
    QString token_;
    QTcpServer* server_ = nullptr;
    QByteArray page_, movie_;
    QStringList requests_;
};

} // namespace pelgrave
