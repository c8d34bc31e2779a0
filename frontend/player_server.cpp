/*
 * Listens on a loopback port the system picks, under a path token of 32 hex characters made from
 * 16 random bytes. Each connection's readyRead calls Serve. Serve gathers the request head across
 * calls until the blank line, takes the path from the request line, and asks Body for the page,
 * the movie or a file from the player's folder. It answers with one HTTP/1.0 response and closes.
 * Start must run before BaseUrl, which otherwise reports port 0. Page and movie are served as held
 * at the time of each request.
 */
#include "frontend/player_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

namespace pelgrave {

namespace {
// A head that grows past this without its ending blank line gets the connection aborted.
constexpr qsizetype kMaxRequestHead = 16 * 1024;
}

PlayerServer::PlayerServer(const QString& playerDir, QObject* parent) : QObject(parent), playerDir_(playerDir) {
    QByteArray random(16, '\0');
    for (char& c : random) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    token_ = QString::fromLatin1(random.toHex());
}

bool PlayerServer::Start() {
    server_ = new QTcpServer(this);
    // Port 0 lets the system choose a free port.
    if (!server_->listen(QHostAddress::LocalHost, 0)) return false;
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
            // Each socket deletes itself once the peer is gone.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

QString PlayerServer::BaseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/%2/").arg(server_ ? server_->serverPort() : 0).arg(token_);
}

// Sets *type only on a match; Serve treats an empty type as not found, so an empty page or movie
// still gets 200.
QByteArray PlayerServer::Body(const QString& path, QByteArray* type) const {
    const QString prefix = QLatin1Char('/') + token_ + QLatin1Char('/');
    if (!path.startsWith(prefix)) return {};
    const QString name = path.mid(prefix.size());
    if (name == QLatin1String("index.html")) {
        *type = "text/html; charset=utf-8";
        return page_;
    }
    if (name == QLatin1String("movie.swf")) {
        *type = "application/x-shockwave-flash";
        return movie_;
    }
    if (name.startsWith(QLatin1String("ruffle/"))) {
        // Only files directly in the player's folder.
        const QString file = name.mid(7);
        if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.startsWith(QLatin1Char('.'))) return {};
        QFile f(QDir(playerDir_).filePath(file));
        if (!f.open(QIODevice::ReadOnly)) return {};
        if (file.endsWith(QLatin1String(".wasm"))) *type = "application/wasm";
        else if (file.endsWith(QLatin1String(".js"))) *type = "text/javascript";
        else *type = "application/octet-stream";
        return f.readAll();
    }
    return {};
}

void PlayerServer::Serve(QTcpSocket* socket) {
    // The "head" property carries the bytes read so far from one readyRead to the next.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    if (!head.contains("\r\n\r\n")) {
        if (head.size() > kMaxRequestHead) socket->abort();
        else socket->setProperty("head", head);
        return;
    }
    const QList<QByteArray> parts = head.left(head.indexOf("\r\n")).split(' ');
    // "GET /TOKEN/index.html?x=1 HTTP/1.1" gives the path "/TOKEN/index.html"; a request line with
    // fewer than two parts gives an empty path.
    const QString path = parts.size() >= 2 ? QString::fromUtf8(parts[1]).section(QLatin1Char('?'), 0, 0) : QString();
    // Logged before any check, so refused paths are listed too.
    requests_ << path;
    QByteArray type;
    // A method other than GET leaves the type empty and is answered 404.
    const QByteArray body = parts.value(0) == "GET" ? Body(path, &type) : QByteArray();
    QByteArray reply;
    if (type.isEmpty()) {
        reply = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else {
        reply = "HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
    }
    socket->write(reply);
    socket->disconnectFromHost();
}

} // namespace pelgrave
