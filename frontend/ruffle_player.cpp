/*
 * A widget that plays a movie in a web view fed only by a local PlayerServer. The constructor
 * starts the server and gives its base address to a request interceptor, which lets through only
 * addresses under that base and records every request. Load stores the movie's bytes and display
 * settings, and Reload serves a generated page and points the view at a fresh address under the
 * base. Play, Pause and the two queries run script against helper functions that the page defines,
 * so they only have effect once a loaded page has created its player.
 */
#include "frontend/ruffle_player.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "frontend/player_server.h"

namespace pelgrave {

// Checks each request of the view's profile by text prefix, so anything beneath the base passes
// and everything else is blocked. An empty base, as when the server did not start, blocks every
// request. Every URL is appended to requests_ and every blocked one to blocked_; both lists only
// grow.
class LoopbackOnly : public QWebEngineUrlRequestInterceptor {
public:
    explicit LoopbackOnly(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}
    void SetBase(const QString& base) {
        QMutexLocker lock(&mutex_);
        base_ = base;
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString url = info.requestUrl().toString();
        QMutexLocker lock(&mutex_);
        requests_ << url;
        if (base_.isEmpty() || !url.startsWith(base_)) {
            blocked_ << url;
            info.block(true);
        }
    }
    QStringList Requests() const {
        QMutexLocker lock(&mutex_);
        return requests_;
    }
    QStringList Blocked() const {
        QMutexLocker lock(&mutex_);
        return blocked_;
    }

private:
    // Guards base_ and both lists, so SetBase and the two readers can run while interceptRequest
    // is being called.
    mutable QMutex mutex_;
    QString base_;
    QStringList requests_, blocked_;
};

namespace {

// Fills the page template, where each @NAME@ marker is replaced wherever it appears. For example,
// originalSize with a 550x400 stage gives scale "noScale", overflow "auto" and a box of max(100%,
// 550px) by max(100%, 400px). Without original size, or with an empty stage, the box is 100% and
// overflow is hidden. The inline script sets the config before ruffle.js loads, and the player is
// created only on the window's load event.
QByteArray Page(bool originalSize, const QColor& background, const QSize& stage) {
    QByteArray html = R"(<!doctype html>
<html><head><meta charset="utf-8"><link rel="icon" href="data:,">
<style>html, body { margin: 0; height: 100%; overflow: @OVERFLOW@; background: @BG@; } #box { width: @W@; height: @H@; }</style>
</head><body><div id="box"></div>
<script>
  window.RufflePlayer = window.RufflePlayer || {};
  window.RufflePlayer.config = {
    autoplay: "on", unmuteOverlay: "hidden", splashScreen: false, preferredRenderer: "canvas",
    contextMenu: "off", letterbox: "off", polyfills: false, allowNetworking: "none", openUrlMode: "deny",
    allowScriptAccess: false, warnOnUnsupportedContent: false, showSwfDownload: false,
    publicPath: "ruffle/", logLevel: "error", scale: "@SCALE@", backgroundColor: "@BG@",
  };
  window.addEventListener("load", () => {
    const player = window.RufflePlayer.newest().createPlayer();
    player.style.width = "100%";
    player.style.height = "100%";
    player.style.display = "block";  // inline, it would overflow the box by its line gap
    document.getElementById("box").appendChild(player);
    window.player = player;
    const api = player.ruffle ? player.ruffle() : player;
    api.load({ url: "movie.swf", allowScriptAccess: false, allowNetworking: "none" });
  });
  window.pelgraveApi = () => window.player ? (window.player.ruffle ? window.player.ruffle() : window.player) : null;
  window.pelgraveFrames = () => {
    const api = window.pelgraveApi();
    const meta = api && (api.metadata || window.player.metadata);
    return meta ? meta.numFrames : -1;
  };
</script>
<script src="ruffle/ruffle.js"></script>
</body></html>)";
    html.replace("@SCALE@", originalSize ? "noScale" : "showAll");
    // At original size the box is at least the stage, so the page scrolls.
    const bool scroll = originalSize && stage.width() > 0 && stage.height() > 0;
    html.replace("@OVERFLOW@", scroll ? "auto" : "hidden");
    html.replace("@W@",
                 scroll ? QByteArray("max(100%, ") + QByteArray::number(stage.width()) + "px)" : QByteArray("100%"));
    html.replace("@H@",
                 scroll ? QByteArray("max(100%, ") + QByteArray::number(stage.height()) + "px)" : QByteArray("100%"));
    // QColor::name gives "#rrggbb"; it goes both into the page's CSS and into the player's
    // backgroundColor.
    html.replace("@BG@", background.name().toLatin1());
    return html;
}

} // namespace

// The first match wins: the environment folder, but only if it holds ruffle.js; then
// pelgrave/ruffle in the generic data folders; then the build-time folder if it was compiled in.
// An empty result means none has the player.
QString RufflePlayer::FindPlayerDir() {
    const QString env = qEnvironmentVariable("PELGRAVE_RUFFLE_DIR");
    if (!env.isEmpty() && QFileInfo::exists(env + QStringLiteral("/ruffle.js"))) return env;
    const QString data =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("pelgrave/ruffle/ruffle.js"));
    if (!data.isEmpty()) return QFileInfo(data).path();
#ifdef PELGRAVE_SOURCE_RUFFLE
    if (QFileInfo::exists(QStringLiteral(PELGRAVE_SOURCE_RUFFLE "/ruffle.js")))
        return QStringLiteral(PELGRAVE_SOURCE_RUFFLE);
#endif
    return {};
}

RufflePlayer::RufflePlayer(const QString& playerDir, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rufflePlayer"));
    // The server starts before the interceptor is set up, so the base is known before the view can
    // make any request.
    server_ = new PlayerServer(playerDir, this);
    const bool serving = server_->Start();
    // A profile made without a storage name is off the record in Qt WebEngine.
    profile_ = new QWebEngineProfile(this); // off the record: nothing kept on disk
    interceptor_ = new LoopbackOnly(this);
    interceptor_->SetBase(serving ? server_->BaseUrl() : QString());
    profile_->setUrlRequestInterceptor(interceptor_);
    view_ = new QWebEngineView(this);
    // The page is parented to the view and the profile to this widget; the destructor relies on
    // this ownership to end them in the right order.
    auto* page = new QWebEnginePage(profile_, view_);
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    view_->setPage(page);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                // Only an abnormal end (crash or kill) is reported; a normal termination emits
                // nothing.
                if (status != QWebEnginePage::NormalTerminationStatus) emit Failed();
            });
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

RufflePlayer::~RufflePlayer() {
    // The page must go before its profile.
    delete view_;
    view_ = nullptr;
}

QString RufflePlayer::BaseUrl() const { return server_->BaseUrl(); }

void RufflePlayer::Load(const QByteArray& swf, bool originalSize, const QColor& background, const QSize& stage) {
    // The movie goes to the server before Reload, so the new page finds it when it asks for
    // movie.swf.
    server_->SetMovie(swf);
    originalSize_ = originalSize;
    background_ = background;
    stage_ = stage;
    loaded_ = true;
    Reload();
}

void RufflePlayer::SetOriginalSize(bool originalSize) {
    // Changing the scale means rebuilding the page, so an unchanged value is skipped. Before any
    // Load the value is only stored and later used by Reload.
    if (originalSize == originalSize_) return;
    originalSize_ = originalSize;
    if (loaded_) Reload();
}

void RufflePlayer::Reload() {
    server_->SetPage(Page(originalSize_, background_, stage_));
    // A new address each time: loading the address shown may keep the old page.
    view_->setUrl(QUrl(server_->BaseUrl() + QStringLiteral("index.html?load=%1").arg(++loads_)));
}

void RufflePlayer::Play() {
    // pelgraveApi() is null until the page has created its player, so before that this call does
    // nothing.
    view_->page()->runJavaScript(QStringLiteral("window.pelgraveApi() && window.pelgraveApi().play()"));
}
void RufflePlayer::Pause() {
    view_->page()->runJavaScript(QStringLiteral("window.pelgraveApi() && window.pelgraveApi().pause()"));
}

// The answer comes asynchronously. It is -1 while the page, the player or its metadata is missing,
// and also when the script returns no valid value.
void RufflePlayer::QueryFrameCount(std::function<void(int)> answer) {
    view_->page()->runJavaScript(QStringLiteral("window.pelgraveFrames ? window.pelgraveFrames() : -1"),
                                 [answer](const QVariant& v) { answer(v.isValid() ? v.toInt() : -1); });
}

void RufflePlayer::QueryPlaying(std::function<void(bool)> answer) {
    // The !! turns a missing player or a missing isPlaying into false, so the callback always gets
    // a bool.
    view_->page()->runJavaScript(QStringLiteral("!!(window.pelgraveApi() && window.pelgraveApi().isPlaying)"),
                                 [answer](const QVariant& v) { answer(v.toBool()); });
}

// Both lists are returned as copies taken under the interceptor's lock.
QStringList RufflePlayer::Requests() const { return interceptor_->Requests(); }
QStringList RufflePlayer::Blocked() const { return interceptor_->Blocked(); }

} // namespace pelgrave
