// The main window's work with the engine: preview, open and parse, the tree
// selection, exports, replacements, saving and converting.
#include <QColorDialog>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFile>
#include <QFileSystemModel>
#include <QStyle>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QThread>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>

#include "frontend/about_form.h"
#include "frontend/action_bars.h"
#include "frontend/dynamic_text_panel.h"
#include "frontend/engine_items.h"
#include "frontend/export_res_form.h"
#include "frontend/frame_pictures.h"
#include "frontend/image_edit_form.h"
#include "frontend/item_info.h"
#include "frontend/main_form.h"
#include "frontend/resource_tree.h"
#include "frontend/sound_panel.h"
#ifdef PELGRAVE_HAVE_PLAYER
#include "frontend/ruffle_player.h"
#endif

namespace pelgrave {

using namespace tarnel;
using namespace tarnel::com;

namespace {
// Each thumbnail tile is a square of this many pixels. Bigger image thumbnails are scaled down to
// fit inside it; smaller ones are centred at their own size.
constexpr int kThumbSize = 95;
// The reopen list keeps at most this many paths. AddRecent drops the oldest ones past this count.
constexpr int kRecentMax = 10;
// Two separate list-item roles. The image list stores each entry's position among the movie's
// images, and the item list stores a character id, so the two are never confused.
constexpr int kImageIndexRole = Qt::UserRole + 1;
constexpr int kCharacterIdRole = Qt::UserRole + 2;
// Limits how far the fit scale in ShowFrame may enlarge a small movie. For example, a 50 x 40
// movie in an 800 x 600 view would fit at 15, but it is shown at 4.
constexpr double kMaxStepScale = 4.0;
// How long SaveAndWait and SaveMovieAs wait for the engine's save to finish before reporting a
// failure.
constexpr int kSaveTimeoutMs = 60000;
// Size in pixels of one glyph cell, and the number of cells per row, in the font grid drawn by
// SelectNode.
constexpr int kGlyphCell = 48, kGlyphColumns = 16;

// The OLE colour value holds red in its lowest byte, then green, then blue. For example,
// 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
QColor FromOle(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The kinds the renderer draws for thumbnails and previews.
bool IsDrawnItem(int kindCode) {
    // A node whose kind fails this test gets no item thumbnails or rendered picture in SelectNode,
    // so it falls through to the other branches there.
    return kindCode == kind::Shape || kindCode == kind::Morph || kindCode == kind::Button || kindCode == kind::Sprite ||
           kindCode == kind::Text;
}
// The inverse of FromOle. Alpha is dropped, so a half-transparent colour is stored as its opaque
// RGB.
uint32_t ToOle(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}
} // namespace

// Creates the engine session on first use and connects its three signals only then, so repeated
// calls never add duplicate connections. The session object is kept even when the engine is
// unavailable, so each later call tests availability again and shows the failure text anew.
bool TMainForm::EnsureEngine() {
    if (!session_) {
        session_ = std::make_unique<EngineSession>();
        connect(session_.get(), &EngineSession::ParseProgress, this, &TMainForm::OnParseProgress);
        connect(session_.get(), &EngineSession::ExportProgress, this, &TMainForm::OnExportProgress);
        connect(session_.get(), &EngineSession::EngineError, this, &TMainForm::OnEngineError);
    }
    if (!session_->IsAvailable()) {
        ShowMessage(session_->Failure());
        return false;
    }
    return true;
}

// Polls done() until it returns true or timeoutMs has passed. Each round delivers the engine's
// pending calls and Qt events, so progress and error signals reach this window while it waits; for
// example, OnEngineError can set saveFailed_ during the loop. User input is processed too, so
// handlers can run while a save is in progress.
bool TMainForm::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        EngineSession::DispatchPending();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Sleeps only when the work is still unfinished, so a result that arrived during event
        // processing returns at once and the loop does not spin the CPU.
        if (!done()) QThread::msleep(5);
    }
    return true;
}

// Reports false with no session or main interface, with no open movie, or while parsing, so nobody
// is asked to save a movie that has not been read yet. A failing engine call also counts as
// unmodified.
bool TMainForm::IsModified() const {
    if (!session_ || !session_->Main() || openPath_.isEmpty() || parsing_) return false;
    VARIANT_BOOL modified = VARIANT_FALSE;
    return session_->Main()->get_IsModified(&modified) == S_OK && modified != VARIANT_FALSE;
}

// Returns Proceed after a completed save or a discard. Cancel, closing the box, and a failed save
// all return Cancel, so the caller keeps the current movie.
TMainForm::SaveAnswer TMainForm::AskSaveIfModified() {
    if (!IsModified()) return SaveAnswer::Proceed;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Pelgrave"),
                    texts_.Format("IDS_MessageBox_SaveFiles", {movieName_}),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("saveQuestion"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
        case QMessageBox::Save: return SaveAndWait() ? SaveAnswer::Proceed : SaveAnswer::Cancel;
        case QMessageBox::Discard: return SaveAnswer::Proceed;
        default: return SaveAnswer::Cancel;
    }
}

// Callers must have a session with a main interface. Clearing saveFailed_ first keeps a failure
// left over from an earlier save from ending this wait at once.
bool TMainForm::SaveAndWait() {
    saveFailed_ = false;
    bool ok = session_->Main()->SaveFile() == S_OK;
    // The save runs on the engine's own thread: it has ended when the movie
    // is no longer modified or its failure has arrived.
    if (ok) ok = WaitFor([this] { return saveFailed_ || !IsModified(); }, kSaveTimeoutMs) && !saveFailed_;
    // One message covers a refused call, a timeout, and a failure reported by event.
    if (!ok) ShowMessage(texts_.Format("IDS_MessageBox_SaveFailed", {openPath_}));
    // Refreshes the modified mark in the caption whether or not the save succeeded.
    UpdateModifiedMark();
    return ok;
}

bool TMainForm::SaveMovie() {
    if (openPath_.isEmpty() || !session_) return false;
    return SaveAndWait();
}

// The projector stub sits beside the program. Without it, Save As offers only the SWF filter and
// Convert refuses SWF to EXE.
bool TMainForm::ProjectorStubPresent() const {
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/player.dll")).isFile();
}

// Writes the open movie to a new path, as a movie or as a projector depending on the chosen
// filter, and waits for the file to appear before it reports.
void TMainForm::SaveMovieAs() {
    if (openPath_.isEmpty() || !session_) return;
    const QString flash = texts_.Text("IDS_Dialog_FlashFilter");
    const QString swfFilter = QStringLiteral("%1 (*.swf)").arg(flash);
    const QString exeFilter = QStringLiteral("%1 (*.exe)").arg(flash);
    QStringList filters{swfFilter};
    if (ProjectorStubPresent()) filters << exeFilter;
    QString chosen;
    QString path =
        QFileDialog::getSaveFileName(this, texts_.Text("IDS_MAINFORM_MENU_Item_SaveAs"),
                                     QFileInfo(openPath_).fileName(), filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty()) return;
    // The filter decides the format, not the typed extension. Below, the extension is forced to
    // match: "movie.swf" typed with the projector filter becomes "movie.exe", and "clip" becomes
    // "clip.exe".
    const bool projector = chosen == exeFilter;
    const QString ext = projector ? QStringLiteral(".exe") : QStringLiteral(".swf");
    if (!path.endsWith(ext, Qt::CaseInsensitive))
        path = QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName() + ext;
    // The wait below ends once the target exists with a modification time different from this one.
    // A new file has an invalid time here, so it counts as soon as it exists; an existing file
    // counts once the engine has rewritten it.
    const QDateTime before = QFileInfo(path).lastModified();
    saveFailed_ = false;
    const Bstr target = ToBstr(path);
    HRESULT hr =
        projector ? session_->Main()->SaveFileAsEXE(target.Get(), 5) : session_->Main()->SaveFileAsSWF(target.Get(), 5);
    bool ok = hr == S_OK &&
              WaitFor(
                  [&] {
                      QFileInfo f(path);
                      return saveFailed_ || (f.exists() && f.lastModified() != before);
                  },
                  kSaveTimeoutMs) &&
              !saveFailed_;
    if (!ok) ShowMessage(texts_.Format("IDS_MessageBox_SaveFailed", {path}));
    UpdateModifiedMark();
}

// Checks the header and shows the movie's name, size, background and information without parsing
// it, and plays it in the web player when available. OpenMovie calls this before parsing, and
// selecting the tree root calls it again to replay the open movie.
bool TMainForm::PreviewMovie(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        ShowMessage(texts_.Text("IDS_MessageBox_FileNotExists"));
        return false;
    }
    if (!EnsureEngine()) return false;
    IFlashMain* main = session_->Main();
    VARIANT_BOOL isFlash = VARIANT_FALSE;
    // Both the engine's check and the header read must succeed; otherwise the message adds the
    // reason from NotAMovieReason.
    if (main->get_IsFlashFile(ToBstr(path).Get(), &isFlash) != S_OK || !isFlash ||
        main->ReadHeaderInfo(ToBstr(path).Get()) != S_OK) {
        ShowMessage(
            QStringLiteral("%1 (%2): %3")
                .arg(texts_.Text("IDS_MessageBox_CorruptedFile"), QFileInfo(path).fileName(), NotAMovieReason(path)));
        return false;
    }
    // Remembered so later views know which file is previewed, which may differ from the open one.
    previewPath_ = path;
    ShowPage(playerPage_);
    // Stepping draws the parsed movie, so only while it is the one shown.
    SetStepping(path == openPath_ && renderFrames_ > 0);
    FillMovieInfo(path);
    uint32_t color = 0;
    main->get_BackgroundColor(&color);
    QPalette pal = playerView_->palette();
    pal.setColor(QPalette::Window, FromOle(color));
    // Placeholder text contrasts with the background: a white movie gets black text, a dark navy
    // one gets white text.
    pal.setColor(QPalette::WindowText, FromOle(color).lightness() > 128 ? Qt::black : Qt::white);
    playerView_->setPalette(pal);
    int32_t frames = 0, width = 0, height = 0;
    main->get_FrameCount(&frames);
    main->get_MovieWidth(&width);
    main->get_MovieHeight(&height);
    // The still view first shows "name" and "width x height" as text. A rendered frame or the web
    // player replaces it later.
    playerView_->setText(QStringLiteral("%1\n%2 x %3").arg(QFileInfo(path).fileName()).arg(width).arg(height));
    playerScroll_->show();
    // While stepping, SetStepping has already set "1/N" from the renderer. Otherwise the header's
    // count is used, e.g. "1/24", or "0/0" for a movie without frames.
    if (!stepping_) frameLabel_->setText(QStringLiteral("%1/%2").arg(frames > 0 ? 1 : 0).arg(frames));
    SetCaption({path});
#ifdef PELGRAVE_HAVE_PLAYER
    // Only when the web player was built in and EnsurePlayer returns one. Otherwise the
    // placeholder or still frame stays.
    if (EnsurePlayer()) {
        // A projector is converted first; the player reads only movies.
        QString movie = path;
        if (!path.endsWith(QStringLiteral(".swf"), Qt::CaseInsensitive)) {
            // The converted copy lives in the temporary folder and is overwritten by each preview.
            // If conversion fails, the path is cleared, the player is not loaded, and the
            // placeholder stays.
            movie = tempDir_.path() + QStringLiteral("/preview_source.swf");
            if (main->EXE2SWF(ToBstr(path).Get(), ToBstr(movie).Get()) != S_OK) movie.clear();
        }
        QFile file(movie);
        if (!movie.isEmpty() && file.open(QIODevice::ReadOnly)) {
            // The still view is hidden while the player shows the movie, and the play button
            // switches to pause because playing starts at once.
            playerScroll_->hide();
            player_->show();
            player_->Load(file.readAll(), settings_.originalSize, FromOle(color), QSize(width, height));
            playing_ = true;
            playButton_->setEnabled(true);
            playButton_->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
        }
    }
#endif
    return true;
}

// Opens a movie: asks whether to save the current one, previews the new one, then starts an
// asynchronous parse that ends in FinishParse. It refuses while a parse or export runs. The path
// is made absolute and clean so the reopen list and comparisons with openPath_ match for the same
// file.
bool TMainForm::OpenMovie(const QString& given) {
    if (parsing_ || IsExporting()) return false;
    const QString path = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    if (AskSaveIfModified() == SaveAnswer::Cancel) return false;
    if (!PreviewMovie(path)) return false;
    IFlashMain* main = session_->Main();
    int32_t fileKind = 0;
    // Without the extension interface fileKind stays 0, so only the ".exe" suffix marks a
    // projector.
    if (session_->Ext()) session_->Ext()->get_FileKind(ToBstr(path).Get(), &fileKind);
    const bool projector = path.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive) || fileKind == 2;
    const Bstr bpath = ToBstr(path);
    if ((projector ? main->OpenFileFromEXE(bpath.Get()) : main->OpenFileFromSWF(bpath.Get())) != S_OK) {
        ShowMessage(texts_.Format("IDS_MessageBox_ParseFailed", {EngineErrorMeaning(1)}));
        return false;
    }
    // From here on the previous movie's views, thumbnails and item pictures are dropped. The
    // engine has already accepted the new file, so a refusal above leaves the old views untouched.
    status_->setText(texts_.Text("IDS_StatusBar_Status_Parsing"));
    if (actEditTexts_->isChecked()) actEditTexts_->setChecked(false);
    if (actExplorer_->isChecked()) explorerDock_->show();
    ResetMovieViews();
    QDir(ThumbnailFolder()).removeRecursively();
    ForgetItemPictures();
    hasDynamicText_ = false;
    gauge_->setValue(0);
    gauge_->show();
    actClose_->setEnabled(true);
    actExportFla_->setChecked(false);
    parseErrors_.clear();
    // openPath_ and parsing_ are set before ParseSWF. OnEngineError then collects errors raised
    // during the parse into parseErrors_, and OnParseProgress finishes the parse when progress
    // reaches 100.
    openPath_ = path;
    parsing_ = true;
    folders_->setCurrentIndex(folderModel_->index(QFileInfo(path).path()));
    SetBusy(true);
    // An immediate refusal still goes through FinishParse, which finds the movie not ready,
    // reports it, clears busy and emits ParseFinished(false).
    if (main->ParseSWF() != S_OK) {
        parsing_ = false;
        FinishParse();
        return false;
    }
    return true;
}

// An empty file is named as such first. Next comes the engine's own explanation when it gives a
// non-empty one, and otherwise the generic missing-header text.
QString TMainForm::NotAMovieReason(const QString& path) const {
    if (QFileInfo(path).size() == 0) return texts_.Text("IDS_MessageBox_EmptyFile");
    Bstr why;
    if (session_ && session_->Ext() && session_->Ext()->get_FileKindReason(ToBstr(path).Get(), why.Put()) == S_OK &&
        !FromBstr(why).isEmpty())
        return FromBstr(why);
    return texts_.Text("IDS_MessageBox_NoHeader");
}

// Scans the engine's record listing for an "end" line whose second field is "Cut". For
// "end\tCut\t1234\tbad length", the message is formatted with "1234" and "bad length". It returns
// "" when the extension interface is missing or the listing cannot be read.
QString TMainForm::CutShortReason(const QString& path) const {
    // The record listing ends with "end\tStop\toffset\treason"; sprites cut
    // short have "fault" lines. A missing End record alone is no fault.
    Bstr list;
    if (!session_ || !session_->Ext() || session_->Ext()->get_RecordList(ToBstr(path).Get(), list.Put()) != S_OK)
        return {};
    for (const QString& line : FromBstr(list).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() >= 4 && f[0] == QLatin1String("end") && f[1] == QLatin1String("Cut"))
            return texts_.Format("IDS_MessageBox_CutShort", {f[2], f[3]});
    }
    return {};
}

// Progress 100 finishes the parse only once: parsing_ is cleared first, so a repeated 100 does
// nothing. IsModified and SelectNode also start treating the movie as open from then on.
void TMainForm::OnParseProgress(int percent) {
    gauge_->setValue(percent);
    if (percent >= 100 && parsing_) {
        parsing_ = false;
        FinishParse();
    }
}

// Runs when parsing ends, at progress 100 or after a refused start. A movie that is not ready is
// reported and left without views. A ready one gets its actions, tree, text panel, reopen entry,
// stepping and image thumbnail export. ParseFinished carries the result to listeners.
void TMainForm::FinishParse() {
    IFlashMain* main = session_->Main();
    gauge_->hide();
    VARIANT_BOOL ready = VARIANT_FALSE;
    if (main->get_IsReady(&ready) != S_OK || !ready) {
        // The reason is the last error collected during the parse, with its code, e.g. "meaning
        // (7)". When none arrived, the meaning for code 0 is used.
        const QString why =
            parseErrors_.isEmpty()
                ? EngineErrorMeaning(0)
                : QStringLiteral("%1 (%2)").arg(EngineErrorMeaning(parseErrors_.last())).arg(parseErrors_.last());
        const QString text = texts_.Format("IDS_MessageBox_ParseFailed", {why});
        status_->setText(text);
        ShowMessage(text);
        SetBusy(false);
        emit ParseFinished(false);
        return;
    }
    // These stay disabled from ResetMovieViews until a parse succeeds.
    for (QAction* a : {actExportFla_, actExportRes_, actSave_, actSaveAs_}) a->setEnabled(true);
    backgroundField_->setEnabled(true);
    status_->setText(texts_.Text("IDS_StatusBar_Status_Ready"));
    RefreshBackground();

    // Stops at the first text item whose tag type id is 37. Only then can the dynamic text editor
    // be switched on.
    const int texts = ItemCount(main, kind::Text);
    for (int i = 0; i < texts && !hasDynamicText_; ++i) {
        ComPtr<IDispatch> item = ItemAt(main, kind::Text, i);
        hasDynamicText_ = Int(AsCharacter(kind::Text, item.Get()), &IFlashCharacter::get_TagTypeID) == 37;
    }
    actEditTexts_->setEnabled(hasDynamicText_);

    Bstr fileName;
    main->get_FileName(fileName.Put());
    const QString name = QFileInfo(FromBstr(fileName)).fileName();
    // Only the last extension is dropped: "intro.v2.swf" gives "intro.v2". This name heads
    // captions and the save question, and names the export folders.
    movieName_ = name.contains(QLatin1Char('.')) ? name.left(name.lastIndexOf(QLatin1Char('.'))) : name;
    titleName_ = name;
    UpdateModifiedMark();
    FillMovieInfo(QString());
    // The filter text typed earlier is applied again, so it carries over from one movie to the
    // next.
    BuildResourceTree(tree_, main, texts_);
    FilterResourceTree(tree_, filter_->text());
    // The keyboard walks the items at once (type a caption's start to jump).
    tree_->setFocus();
    textPanel_->Fill(main);
    AddRecent(openPath_);
    // A movie cut short stays open; the reason goes to both the status bar and a message box.
    const QString cut = CutShortReason(openPath_);
    if (!cut.isEmpty()) {
        status_->setText(cut);
        ShowMessage(cut);
    }
    // The renderer's frame count for timeline 0. When it is 0, SetStepping leaves the play bar
    // disabled.
    renderFrames_ = TimelineFrames(session_->Render(), 0);
    SetStepping(renderFrames_ > 0);
    // Without the web player the first frame stands for the movie.
    if (stepping_ && !player_) ShowFrame(1);

    // Image thumbnails are exported in the background, so busy stays on until that export's
    // progress reaches 100. A movie without images is idle at once.
    const bool images = ItemCount(main, kind::Image) > 0;
    actReplace_->setEnabled(images);
    if (images) {
        StartThumbnailExport();
    } else {
        SetBusy(false);
    }
    // Sent while the thumbnail export may still be running.
    emit ParseFinished(true);
}

// The order of these tests matters. The marker code is checked first. During a parse every code is
// only collected. After that come save failures and per-item export failures, then a refused
// export, and only the remaining codes produce a message.
void TMainForm::OnEngineError(uint32_t code) {
    // A marker code of 0 means no marker is set, so error code 0 is never taken as one.
    if (code == markerCode_ && markerCode_ != 0) {
        markerSeen_ = true;
        return;
    }
    if (parsing_) {
        parseErrors_.push_back(code);
        return;
    }
    if (code == error_code::SaveFailed) {
        saveFailed_ = true;
        return;
    }
    if (code == error_code::ExportItemsFailed) return; // summarised when the export ends
    if ((code == 18 || code == 19) && IsExporting()) {
        // Refused: nothing runs, the window must not wait for progress 100.
        const bool quiet = exportOrigin_ == ExportOrigin::Thumbnails;
        exportOrigin_ = ExportOrigin::None;
        gauge_->hide();
        cancelExport_->hide();
        SetBusy(false);
        status_->setText(texts_.Text("IDS_StatusBar_Status_Ready"));
        if (!quiet) ShowMessage(texts_.Text("IDS_MessageBox_ExportBusy"));
        emit ExportFinished();
        return;
    }
    ShowMessage(texts_.Format("IDS_MessageBox_EngineError", {QString::number(code), EngineErrorMeaning(code)}));
}

// Locks only the ways to open another movie: the open and preview actions and both file views.
void TMainForm::SetBusy(bool busy) {
    actOpen_->setEnabled(!busy);
    actPreview_->setEnabled(!busy);
    fileReport_->setEnabled(!busy);
    fileListView_->setEnabled(!busy);
}

// Clears everything that belongs to one movie. It runs before each parse and on close.
void TMainForm::ResetMovieViews() {
    tree_->clear();
    info_->clear();
    frames_->clear();
    thumbs_->clear();
    itemThumbs_->clear();
    script_->clear();
    scriptIndex_ = -1;
    // Drafts are keyed by script item index, which means nothing in another movie.
    scriptDrafts_.clear();
    scriptState_->clear();
    compileButton_->setEnabled(false);
    actCompile_->setEnabled(false);
    imagePreview_->clear();
    soundPanel_->Show(nullptr, 0, QString());
    renderFrames_ = 0;
    SetStepping(false);
    for (QAction* a : {actExportFla_, actExportRes_, actSave_, actSaveAs_, actEditTexts_, actReplace_})
        a->setEnabled(false);
    // During OpenMovie this still sees the old path; OpenMovie enables Close itself afterwards.
    actClose_->setEnabled(!openPath_.isEmpty());
    backgroundField_->setEnabled(false);
}

// Closes the movie after the save question and returns the window to its empty state. It refuses
// during a parse. The export state is cleared here, so IsExporting reports false afterwards.
bool TMainForm::CloseMovie() {
    if (parsing_) return false;
    if (AskSaveIfModified() == SaveAnswer::Cancel) return false;
    if (session_ && session_->Main()) session_->Main()->CloseFile();
    exportOrigin_ = ExportOrigin::None;
    gauge_->hide();
    cancelExport_->hide();
    SetBusy(false);
    openPath_.clear();
    movieName_.clear();
    if (actEditTexts_->isChecked()) actEditTexts_->setChecked(false);
    ResetMovieViews();
    backgroundField_->setText(QString());
    backgroundField_->setStyleSheet(QString());
    status_->setText(texts_.Text("IDS_StatusBar_Status_Ready"));
    SetCaption({});
    titleName_.clear();
    // The plain program name replaces any caption with a movie name.
    setWindowTitle(QStringLiteral("Pelgrave"));
    ShowEmptyPlayArea();
    return true;
}

// Replaces the information rows and the dock's title, and switches the information dock back from
// the frame list to the property list.
void TMainForm::FillRows(const QString& title, const InfoRows& rows) {
    infoDock_->setWindowTitle(title);
    info_->clear();
    for (const auto& [name, value] : rows) new QTreeWidgetItem(info_, {name, value});
    info_->resizeColumnToContents(0);
    infoPages_->setCurrentWidget(info_);
}

// An empty previewPath means the open movie's own file is described.
void TMainForm::FillMovieInfo(const QString& previewPath) {
    if (!session_) return;
    FillRows(texts_.Text("IDS_DockPanel_SWFInfo_Title"),
             MovieInfoRows(session_->Main(), previewPath.isEmpty() ? openPath_ : previewPath, texts_));
}

QString TMainForm::ThumbnailFolder() const { return tempDir_.path() + QStringLiteral("/thumbs"); }

// Finds the engine's file for one image by its id. With id 12 the pattern "image12.*" matches
// image12.png or image12.jpg but not image123.png. When several match, the first listed wins; with
// none it returns "", so the thumbnail tile stays plain.
QString TMainForm::ThumbnailFile(uint32_t id) const {
    // Named by the engine: image<id> with the extension of what it wrote.
    const QDir dir(ThumbnailFolder() + QStringLiteral("/image"));
    const QStringList found = dir.entryList({QStringLiteral("image%1.*").arg(id)}, QDir::Files);
    return found.isEmpty() ? QString() : dir.filePath(found.first());
}

// Exports every image of the movie as a picture into the thumbnail folder, as a batch in the
// background. When progress reaches 100, OnExportProgress calls BuildThumbnails. If no image could
// be queued or the batch is refused, busy ends at once and there are no thumbnails.
void TMainForm::StartThumbnailExport() {
    IFlashMain* main = session_->Main();
    QDir(ThumbnailFolder()).removeRecursively();
    QDir().mkpath(ThumbnailFolder());
    // Pictures whatever the user chose for images in the export dialog.
    if (IConfig* config = session_->Config()) config->put_CurExportType(IConfig::Image, 2);
    const int count = ItemCount(main, kind::Image);
    int added = 0;
    for (int i = 0; i < count; ++i) {
        ComPtr<IDispatch> item = ItemAt(main, kind::Image, i);
        auto* c = AsCharacter(kind::Image, item.Get());
        if (c && main->AddExport(static_cast<uint32_t>(Int(c, &IFlashCharacter::get_CharacterID)), kind::Image) == S_OK)
            ++added;
    }
    if (added == 0 || main->ExportBatch(ToBstr(ThumbnailFolder()).Get()) != S_OK) {
        SetBusy(false);
        return;
    }
    StartExport(ExportOrigin::Thumbnails, ThumbnailFolder(), added);
}

// Records what is being exported, where, and how many items, for OnExportProgress and
// CancelExport. Thumbnail exports get no cancel button, since CancelExport ignores them, and they
// leave the status text as it is.
void TMainForm::StartExport(ExportOrigin origin, const QString& outputDir, int itemCount) {
    exportOrigin_ = origin;
    exportFolder_ = outputDir;
    exportItems_ = itemCount;
    SetBusy(true);
    gauge_->setValue(0);
    gauge_->show();
    cancelExport_->setVisible(origin != ExportOrigin::Thumbnails);
    if (origin == ExportOrigin::Rebuild) status_->setText(texts_.Text("IDS_StatusBar_Status_ExportingFLA"));
    else if (origin == ExportOrigin::Dialog) status_->setText(texts_.Text("IDS_StatusBar_Status_Exporting"));
}

// Progress that arrives with no export running is ignored. For dialog exports the status counts
// items in whole numbers: 7 items at 43% gives 43 * 7 / 100 = 3, so it shows "3 of 7".
void TMainForm::OnExportProgress(int percent) {
    if (!IsExporting()) return;
    gauge_->setValue(percent);
    if (exportItems_ > 0 && exportOrigin_ == ExportOrigin::Dialog) {
        const int done = percent * exportItems_ / 100;
        status_->setText(
            texts_.Text("IDS_StatusBar_Status_Exporting") + QLatin1Char(' ') +
            texts_.Format("IDS_StatusBar_Status_Progress", {QString::number(done), QString::number(exportItems_)}));
    }
    if (percent < 100) return;
    // The origin is saved and the state cleared before the follow-up work. A handler of
    // ExportFinished, or a message shown here, therefore already sees no export running.
    const ExportOrigin origin = exportOrigin_;
    exportOrigin_ = ExportOrigin::None;
    gauge_->hide();
    cancelExport_->hide();
    SetBusy(false);
    status_->setText(texts_.Text("IDS_StatusBar_Status_Ready"));
    if (origin == ExportOrigin::Thumbnails) {
        BuildThumbnails();
    } else {
        Bstr failures;
        if (session_->Ext() && session_->Ext()->get_ExportFailures(failures.Put()) == S_OK &&
            !FromBstr(failures).isEmpty()) {
            // "k of N failed" first, then one line per item: the list goes
            // into the box's scrollable details.
            const QString report = FromBstr(failures).trimmed();
            // The engine's report starts with a line such as "2 of 9 failed". Splitting it on
            // spaces gives "2" and "9" for the short summary. A first line of fewer than three
            // words is shown whole, and every line after the first goes into the detail area.
            const QString head = report.section(QLatin1Char('\n'), 0, 0);
            const QStringList counts = head.split(QLatin1Char(' '));
            const QString summary = counts.size() >= 3
                                        ? texts_.Format("IDS_MessageBox_ExportFailedCount", {counts[0], counts[2]})
                                        : texts_.Format("IDS_MessageBox_ExportFailures", {head});
            ShowMessage(summary, report.section(QLatin1Char('\n'), 1));
        }
        // Dialog exports use the checkbox saved when the export started. Rebuild exports ask the
        // rebuild bar now. Either way, the folder opens only if it exists.
        const bool open = origin == ExportOrigin::Dialog ? openAfterExport_ : rebuildBar_->OpenFolder();
        if (open && QFileInfo(exportFolder_).isDir()) openUrl_(QUrl::fromLocalFile(exportFolder_));
    }
    emit ExportFinished();
}

// Stops a dialog or rebuild export. Thumbnail exports cannot be stopped.
void TMainForm::CancelExport() {
    if (!IsExporting() || exportOrigin_ == ExportOrigin::Thumbnails) return;
    // The engine stops between two items; the movie, its edits and the
    // ticks of the tree stay as they are.
    IFlashMainExt* ext = session_->Ext();
    if (!ext) return;
    ext->CancelExport();
    int32_t written = 0;
    // The count of files written is read right after cancelling. The status says "k of N" only for
    // dialog exports with a known count; rebuild exports count 0 and get the plain text.
    ext->get_ExportWritten(&written);
    const ExportOrigin origin = exportOrigin_;
    exportOrigin_ = ExportOrigin::None;
    gauge_->hide();
    cancelExport_->hide();
    SetBusy(false);
    status_->setText(origin == ExportOrigin::Dialog && exportItems_ > 0
                         ? texts_.Format("IDS_StatusBar_Status_CancelledWritten",
                                         {QString::number(written), QString::number(exportItems_)})
                         : texts_.Text("IDS_StatusBar_Status_Cancelled"));
    emit ExportFinished();
}

// Builds one tile per image from the exported files, on the movie's background, starting from
// 0xFFFFFF. Each entry stores the image's position among the images, not its id;
// SelectedImageIndex and SelectNode rely on that. A missing file gives a plain tile with an empty
// caption.
void TMainForm::BuildThumbnails() {
    IFlashMain* main = session_->Main();
    thumbs_->clear();
    uint32_t ole = 0xFFFFFF;
    main->get_BackgroundColor(&ole);
    const int count = ItemCount(main, kind::Image);
    for (int i = 0; i < count; ++i) {
        ComPtr<IDispatch> item = ItemAt(main, kind::Image, i);
        auto* c = AsCharacter(kind::Image, item.Get());
        if (!c) continue;
        const QString file = ThumbnailFile(static_cast<uint32_t>(Int(c, &IFlashCharacter::get_CharacterID)));
        QImage tile(kThumbSize, kThumbSize, QImage::Format_ARGB32);
        tile.fill(FromOle(ole));
        const QImage image(file);
        if (!image.isNull()) {
            // Only larger pictures are scaled, keeping their aspect. A 190 x 95 picture becomes 95
            // x 47 and is drawn at (0, 24); a 40 x 40 one stays unscaled and is drawn at (27, 27).
            const QImage scaled =
                image.width() > kThumbSize || image.height() > kThumbSize
                    ? image.scaled(kThumbSize, kThumbSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    : image;
            QPainter p(&tile);
            p.drawImage((kThumbSize - scaled.width()) / 2, (kThumbSize - scaled.height()) / 2, scaled);
        }
        auto* entry = new QListWidgetItem(QIcon(QPixmap::fromImage(tile)), QFileInfo(file).fileName(), thumbs_);
        entry->setData(kImageIndexRole, i);
    }
}

QString TMainForm::ItemThumbnailFolder() const { return tempDir_.path() + QStringLiteral("/item_thumbs"); }

// Returns false only without a renderer or folder, and the caller then shows the play page. Each
// child's picture is rendered once into "<id>.png" and reused until ForgetItemPictures deletes the
// folder. A failed drawing gives a plain tile whose tooltip holds the reason, and all failures are
// joined into the status text.
bool TMainForm::BuildItemThumbnails(const QTreeWidgetItem* category) {
    IFlashRenderExt* render = session_->Render();
    if (!render || !QDir().mkpath(ItemThumbnailFolder())) return false;
    itemThumbs_->clear();
    uint32_t ole = 0xFFFFFF;
    session_->Main()->get_BackgroundColor(&ole);
    QStringList failures;
    for (int i = 0; i < category->childCount(); ++i) {
        const QTreeWidgetItem* node = category->child(i);
        const auto id = static_cast<uint32_t>(node->data(0, tree_role::Id).toLongLong());
        // Drawn once per parse; the folder goes with the movie.
        const QString file = ItemThumbnailFolder() + QStringLiteral("/%1.png").arg(id);
        QString why;
        if (!QFileInfo(file).isFile() && !RenderThumbnailFile(render, id, kThumbSize, file, &why))
            failures << QStringLiteral("%1: %2").arg(node->text(0), why);
        QImage tile(kThumbSize, kThumbSize, QImage::Format_ARGB32);
        tile.fill(FromOle(ole));
        const QImage image(file);
        if (!image.isNull()) {
            QPainter p(&tile);
            p.drawImage((kThumbSize - image.width()) / 2, (kThumbSize - image.height()) / 2, image);
        }
        auto* entry = new QListWidgetItem(QIcon(QPixmap::fromImage(tile)), node->text(0), itemThumbs_);
        entry->setData(kCharacterIdRole, id);
        if (image.isNull()) entry->setToolTip(why);
    }
    if (!failures.isEmpty()) status_->setText(failures.join(QStringLiteral("; ")));
    return true;
}

// Pictures drawn earlier are removed, so the next category selection renders them again with the
// edit.
void TMainForm::ForgetItemPictures() {
    // Shapes and sprites may show the edited image or text: draw them again.
    QDir(ItemThumbnailFolder()).removeRecursively();
    itemThumbs_->clear();
}

// Renders the item at scale 1.0 on every selection, overwriting "item<id>.png". That name differs
// from the "<id>.png" thumbnail tiles, so the two never overwrite each other.
bool TMainForm::ShowItemPicture(uint32_t characterId) {
    IFlashRenderExt* render = session_->Render();
    if (!render || !QDir().mkpath(ItemThumbnailFolder())) return false;
    const QString file = ItemThumbnailFolder() + QStringLiteral("/item%1.png").arg(characterId);
    if (render->RenderItemPNG(static_cast<int32_t>(characterId), 1.0, ToBstr(file).Get()) != S_OK) return false;
    const QPixmap picture(file);
    if (picture.isNull()) return false;
    imagePreview_->setPixmap(picture);
    return true;
}

// Stepping turns on only when the renderer reported frames. The slider runs from 0 to N - 1, and
// slider value v stands for frame v + 1; with 12 frames the maximum is 11 and the label reads
// "1/12". Signals are blocked so the reset does not draw frame 1.
void TMainForm::SetStepping(bool on) {
    stepping_ = on && renderFrames_ > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{backButton_, forwardButton_, frameSlider_, frameLabel_})
        w->setEnabled(stepping_);
    {
        const QSignalBlocker quiet(frameSlider_);
        frameSlider_->setMaximum(std::max(renderFrames_ - 1, 0));
        frameSlider_->setValue(0);
    }
    if (stepping_) frameLabel_->setText(QStringLiteral("1/%1").arg(renderFrames_));
    ApplyStepTips();
}

// Clamps to 1..N before moving the slider silently and drawing. With 12 frames, 0 becomes 1 and 20
// becomes 12.
void TMainForm::StepTo(int frame) {
    if (!stepping_) return;
    frame = std::clamp(frame, 1, renderFrames_);
    {
        const QSignalBlocker quiet(frameSlider_);
        frameSlider_->setValue(frame - 1);
    }
    ShowFrame(frame);
}

// Draws one frame of the main timeline into the still view and pauses the web player if it was
// playing. When not at original size, the scale fits the visible area. For an 800 x 600 area and a
// 550 x 400 movie that is min(1.4545, 1.5) = 1.4545; the result stays between 0.05 and 4.
void TMainForm::ShowFrame(int frame) {
    if (!stepping_ || !session_) return;
    frame = std::clamp(frame, 1, renderFrames_);
    frameLabel_->setText(QStringLiteral("%1/%2").arg(frame).arg(renderFrames_));
    IFlashMain* main = session_->Main();
    int32_t width = 0, height = 0;
    main->get_MovieWidth(&width);
    main->get_MovieHeight(&height);
    double scale = 1.0;
    if (!settings_.originalSize && width > 0 && height > 0) {
        // Show all: fit the page above the play bar.
        const QSize room = playerScroll_->maximumViewportSize();
        scale = std::clamp(std::min(double(room.width()) / width, double(room.height()) / height), 0.05, kMaxStepScale);
    }
#ifdef PELGRAVE_HAVE_PLAYER
    if (player_) {
        // A still frame replaces the playing movie until Play is pressed.
        if (playing_) {
            player_->Pause();
            playing_ = false;
            playButton_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        }
        player_->hide();
    }
#endif
    playerScroll_->show();
    QString why;
    // When drawing fails, the renderer's reason is shown as text in place of the picture.
    const QImage picture = RenderFrameImage(session_->Render(), 0, frame, scale, width, height, &why);
    if (picture.isNull()) playerView_->setText(why);
    else playerView_->setPixmap(QPixmap::fromImage(picture));
}

void TMainForm::ShowCategoryInfo(const QTreeWidgetItem* category) {
    // The category's own rows, so the last item's properties do not stay.
    FillRows(CategoryCaption(category),
             {{texts_.Text("IDS_ListView_Category_Items"), QString::number(category->childCount())}});
}

QString TMainForm::CategoryCaption(const QTreeWidgetItem* node) const {
    return texts_.Text(KindTextKey(node->data(0, tree_role::Kind).toInt()));
}

// Shows the selected tree node by its level: 0 for the movie, 1 for a category, 2 for one item, 3
// for a frame inside a sprite. It does nothing without an open, fully parsed movie. A playing
// sound is stopped first, whatever is selected.
void TMainForm::SelectNode(QTreeWidgetItem* node) {
    if (!node || !session_ || openPath_.isEmpty() || parsing_) return;
    IFlashMain* main = session_->Main();
    const int level = node->data(0, tree_role::Level).toInt();
    const int kindCode = node->data(0, tree_role::Kind).toInt();
    soundPanel_->Stop();
    switch (level) {
        case 0:
            if (actEditTexts_->isChecked()) actEditTexts_->setChecked(false);
            // Without the web player nothing is reloaded; the still frame or placeholder stays.
            if (player_) PreviewMovie(openPath_); // the whole movie again
            ShowPage(playerPage_);
            SetCaption({openPath_});
            FillMovieInfo(QString());
            return;
        case 1:
            SetCaption({movieName_, CategoryCaption(node)});
            ShowCategoryInfo(node);
            if (kindCode == kind::Image) {
                // If the list is empty it is built from files already exported. While an export
                // runs, its end builds the list instead.
                if (thumbs_->count() == 0 && !IsExporting()) BuildThumbnails();
                ShowPage(thumbs_);
            } else if (IsDrawnItem(kindCode) && BuildItemThumbnails(node)) {
                ShowPage(itemThumbs_);
            } else if (kindCode == kind::Script || kindCode == kind::AbcScript) {
                // No script is chosen at category level, so the script view is emptied.
                ShowScript(-1, false, nullptr);
                ShowPage(scriptPage_);
            } else {
                ShowPage(playerPage_);
            }
            return;
        case 2: {
            const int index = node->data(0, tree_role::Index).toInt();
            ComPtr<IDispatch> item = ItemAt(main, kindCode, index);
            SetCaption({movieName_, CategoryCaption(node->parent()), node->text(0)});
            FillRows(texts_.Text("IDS_DockPanel_Listview_TagInfo_Title"), TagInfoRows(kindCode, item.Get(), texts_));
            if (kindCode == kind::Image) {
                // Keeps the image list's selection in step with the tree, so SelectedImageIndex
                // finds the same image either way.
                for (int i = 0; i < thumbs_->count(); ++i)
                    if (thumbs_->item(i)->data(kImageIndexRole).toInt() == index) thumbs_->setCurrentRow(i);
                // Without an exported file the path is empty, and the preview shows nothing.
                const QString file = ThumbnailFile(static_cast<uint32_t>(node->data(0, tree_role::Id).toLongLong()));
                imagePreview_->setPixmap(QPixmap(file));
                ShowPage(imageScroll_);
                actReplace_->setEnabled(true);
            } else if (IsDrawnItem(kindCode) &&
                       ShowItemPicture(static_cast<uint32_t>(node->data(0, tree_role::Id).toLongLong()))) {
                ShowPage(imageScroll_);
            } else if (kindCode == kind::Font) {
                // The glyphs in a grid, each marked with its character.
                QDir().mkpath(ItemThumbnailFolder());
                const uint32_t id = static_cast<uint32_t>(node->data(0, tree_role::Id).toLongLong());
                QString why;
                // The font's code table is passed along so each cell can be marked with its
                // character.
                const QImage grid = GlyphGridImage(
                    session_->Render(), id, Str(static_cast<IFlashFont*>(item.Get()), &IFlashFont::get_CodeTable),
                    kGlyphCell, kGlyphColumns, ItemThumbnailFolder() + QStringLiteral("/glyphs%1.png").arg(id), &why);
                if (grid.isNull()) imagePreview_->setText(why);
                else imagePreview_->setPixmap(QPixmap::fromImage(grid));
                ShowPage(imageScroll_);
            } else if (kindCode == kind::Sound) {
                soundPanel_->Show(static_cast<IFlashSound*>(item.Get()),
                                  static_cast<uint32_t>(node->data(0, tree_role::Id).toLongLong()),
                                  tempDir_.path() + QStringLiteral("/sounds"));
                ShowPage(soundPanel_);
            } else if (kindCode == kind::Script || kindCode == kind::AbcScript) {
                // Only items whose export kind is the ActionScript 1/2 script kind can be edited.
                ShowScript(index, node->data(0, tree_role::ExportKind).toInt() == kind::Script,
                           static_cast<IFlashScript*>(item.Get()));
                ShowPage(scriptPage_);
            } else if (kindCode == kind::Frame) {
                frames_->clear();
                for (const QStringList& row : FrameRows(static_cast<IFlashFrame*>(item.Get()), texts_))
                    new QTreeWidgetItem(frames_, row);
                infoDock_->setWindowTitle(texts_.Text("IDS_DockPanel_Listview_FrameInfo_Title"));
                infoPages_->setCurrentWidget(frames_);
                ShowPage(playerPage_);
                // A frame of the main timeline: show it still.
                StepTo(static_cast<int>(node->data(0, tree_role::Id).toLongLong()));
            } else {
                ShowPage(playerPage_);
            }
            return;
        }
        // Frames inside a sprite show only their rows and caption. The sprite is found through the
        // parent node's index; without it the frame stays null and FrameRows gets null.
        case 3: {
            QTreeWidgetItem* spriteNode = node->parent();
            ComPtr<IDispatch> sprite = ItemAt(main, kind::Sprite, spriteNode->data(0, tree_role::Index).toInt());
            ComPtr<IFlashFrame> frame;
            if (sprite)
                static_cast<IFlashSprite*>(sprite.Get())
                    ->get_SubFrameItem(node->data(0, tree_role::Index).toInt(), frame.Put());
            frames_->clear();
            for (const QStringList& row : FrameRows(frame.Get(), texts_)) new QTreeWidgetItem(frames_, row);
            infoDock_->setWindowTitle(texts_.Text("IDS_DockPanel_Listview_FrameInfo_Title"));
            infoPages_->setCurrentWidget(frames_);
            SetCaption({movieName_, CategoryCaption(spriteNode->parent()), spriteNode->text(0), node->text(0)});
            return;
        }
        default: return;
    }
}

// Picks the image to replace. First comes the current entry of the image list when that list is
// shown, then an image item selected in the tree, then any current image list entry; -1 when there
// is none.
int TMainForm::SelectedImageIndex() const {
    if (pages_->currentWidget() == thumbs_ && thumbs_->currentItem())
        return thumbs_->currentItem()->data(kImageIndexRole).toInt();
    const QTreeWidgetItem* node = tree_->currentItem();
    if (node && node->data(0, tree_role::Level).toInt() == 2 && node->data(0, tree_role::Kind).toInt() == kind::Image)
        return node->data(0, tree_role::Index).toInt();
    if (thumbs_->currentItem()) return thumbs_->currentItem()->data(kImageIndexRole).toInt();
    return -1;
}

void TMainForm::ReplaceImages() {
    if (openPath_.isEmpty() || parsing_ || IsExporting()) return;
    const int index = SelectedImageIndex();
    if (index < 0) {
        ShowMessage(texts_.Text("IDS_MessageBox_NoImageSelected"));
        return;
    }
    ReplaceImageAt(index);
}

// Requires the image's exported thumbnail, which the edit dialog starts from; without it nothing
// happens. After a successful replacement it previews the item alone, drops item pictures that may
// show the image, exports the thumbnails again, and updates the modified mark.
void TMainForm::ReplaceImageAt(int imageIndex) {
    IFlashMain* main = session_->Main();
    ComPtr<IDispatch> item = ItemAt(main, kind::Image, imageIndex);
    auto* image = static_cast<IFlashImage*>(item.Get());
    if (!image) return;
    const QString oldFile = ThumbnailFile(
        static_cast<uint32_t>(Int(AsCharacter(kind::Image, item.Get()), &IFlashCharacter::get_CharacterID)));
    if (oldFile.isEmpty()) return;
    TImageEditForm form(texts_, oldFile, this);
    if (form.exec() != QDialog::Accepted) return;
    if (image->ReplaceImage(ToBstr(form.NewImagePath()).Get()) != S_OK) {
        ShowMessage(texts_.Text("IDS_MessageBox_ReplaceFailed"));
        return;
    }
    WritePreview([image](const Bstr& path) { return image->ExportSWF(path.Get()); });
    ForgetItemPictures();
    StartThumbnailExport();
    UpdateModifiedMark();
}

// Each edit overwrites the same preview file. The player shows it on white. Without the web player
// the file is written but not shown.
void TMainForm::WritePreview(const std::function<HRESULT(const Bstr&)>& exportSwf) {
    // The edited item alone, as the player shows it.
    const QString path = tempDir_.path() + QStringLiteral("/preview.swf");
    if (exportSwf(ToBstr(path)) != S_OK) return;
#ifdef PELGRAVE_HAVE_PLAYER
    QFile file(path);
    if (EnsurePlayer() && file.open(QIODevice::ReadOnly)) {
        ShowPage(playerPage_);
        playerScroll_->hide();
        player_->show();
        player_->Load(file.readAll(), settings_.originalSize, Qt::white);
    }
#endif
}

// Exports the ticked resources into "<chosen folder>/<movie name>"; "/tmp/out" and "intro" give
// "/tmp/out/intro". Kinds chosen as rendered pictures are drawn here first. Very large frame
// exports are offered as pictures. The rest goes to the engine's batch, which finishes through
// OnExportProgress.
void TMainForm::ExportResources() {
    if (openPath_.isEmpty() || parsing_) return;
    if (IsExporting()) {
        ShowMessage(texts_.Text("IDS_MessageBox_ExportBusy"));
        return;
    }
    if (!AnyChecked(tree_)) {
        ShowMessage(texts_.Text("IDS_MessageBox_NoSelected"));
        return;
    }
    QString start = settings_.exportRes;
    if (!QFileInfo(start).isDir()) start = fileModel_->rootPath();
    TExportResForm form(texts_, start, this);
    if (form.exec() != QDialog::Accepted) return;
    // The chosen folder is saved as the next start before any check below, so it is kept even if
    // the export is abandoned.
    settings_.exportRes = form.Path();
    AppSettings::Write(paths_.settingsFile, config_key::ExportRes, form.Path());
    QString output = form.Path();
    if (!output.endsWith(QLatin1Char('/'))) output += QLatin1Char('/');
    output += movieName_;
    // Another movie of the same name may have written there before.
    if (QDir(output).exists() && !QDir(output).isEmpty()) {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("Pelgrave"),
                        texts_.Format("IDS_MessageBox_OverwriteFolder", {output}), QMessageBox::Yes | QMessageBox::No,
                        this);
        ask.setObjectName(QStringLiteral("overwriteQuestion"));
        ask.setDefaultButton(QMessageBox::No);
        if (ask.exec() != QMessageBox::Yes) return;
    }
    openAfterExport_ = form.OpenFolderAfterExport();

    IFlashMain* main = session_->Main();
    IConfig* config = session_->Config();
    // Every kind's format is set before anything is queued. One refused setting aborts the whole
    // export.
    for (int k = 0; k < IConfig::KindCount; ++k) {
        if (!config || config->put_CurExportType(static_cast<IConfig::Kind>(k),
                                                 form.TypeCode(static_cast<TExportResForm::Kind>(k))) != S_OK) {
            ShowMessage(
                texts_.Format("IDS_MessageBox_EngineError", {QString::number(0), QStringLiteral("format settings")}));
            return;
        }
    }
    if (IFlashMainExt* ext = session_->Ext()) ext->put_LosslessImageFormat(form.LosslessAsPng() ? 2 : 0);
    ExportChoice choice = CheckedResources(tree_);
    // Morphs, buttons, sprites and frames chosen as pictures are drawn by the
    // renderer here; the engine's batch gets the rest.
    QVector<RenderedPicture> pictures;
    // Morphs are drawn here when either PNG or SVG was chosen; the other kinds only for PNG.
    const auto drawn = [&form](int kindCode) {
        switch (kindCode) {
            case kind::Morph: return form.RenderedPng(TExportResForm::Morph) || form.MorphsAsSvg();
            case kind::Button: return form.RenderedPng(TExportResForm::Button);
            case kind::Sprite: return form.RenderedPng(TExportResForm::Sprite);
            case kind::Frame: return form.RenderedPng(TExportResForm::Frame);
            default: return false;
        }
    };
    // Files follow the pattern "<output>/<kind>/<kind><id>": frame 7 gives "frame/frame7.png",
    // morph 5 as SVG gives "morph/morph5.svg", and button 3 gives "button/button3.png".
    for (const auto& [id, kindCode] : choice.items) {
        if (!drawn(kindCode)) continue;
        const int number = static_cast<int>(id);
        if (kindCode == kind::Frame) {
            pictures.push_back({output + QStringLiteral("/frame/frame%1.png").arg(number),
                                QStringLiteral("frame %1").arg(number),
                                [number](IFlashRenderExt* render, const Bstr& path) {
                                    return render->RenderFramePNG(0, number, 1.0, path.Get());
                                }});
            continue;
        }
        if (kindCode == kind::Morph && form.MorphsAsSvg()) {
            pictures.push_back({output + QStringLiteral("/morph/morph%1.svg").arg(number),
                                QStringLiteral("morph%1").arg(number),
                                [number](IFlashRenderExt* render, const Bstr& path) {
                                    return render->WriteMorphSVG(number, 0, path.Get());
                                }});
            continue;
        }
        // Only morphs as PNG, buttons and sprites reach this point, because drawn is false for the
        // other kinds.
        const QString stem = QString::fromLatin1(kindCode == kind::Morph    ? "morph"
                                                 : kindCode == kind::Button ? "button"
                                                                            : "sprite");
        pictures.push_back({output + QStringLiteral("/%1/%1%2.png").arg(stem).arg(number),
                            stem + QString::number(number), [number](IFlashRenderExt* render, const Bstr& path) {
                                return render->RenderItemPNG(number, 1.0, path.Get());
                            }});
    }
    // Rendered pictures are written at once, before the batch. If the renderer or a folder is
    // missing, the whole export stops. The drawn items are then removed from the batch. When
    // nothing is left, the export ends here without ExportFinished.
    if (!pictures.isEmpty()) {
        if (!WritePictures(pictures, "IDS_StatusBar_Status_Pictures")) return;
        choice.everything = false;
        choice.items.erase(std::remove_if(choice.items.begin(), choice.items.end(),
                                          [&drawn](const auto& item) { return drawn(item.second); }),
                           choice.items.end());
        if (choice.items.isEmpty()) return;
    }
    // Each frame written as a SWF carries every record before it: a long
    // movie's frames can fill a disk. Above the limit, offer pictures.
    QVector<int> frames;
    for (const auto& [id, kindCode] : choice.items)
        if (kindCode == kind::Frame) frames << static_cast<int>(id);
    // Frames in the choice are estimated as SWF files; none gives 0, which is never above the
    // limit.
    const qint64 estimate = FrameExportEstimate(frames);
    if (estimate > largeExportBytes_) {
        // Frame pictures is the default button. Cancel or closing the box abandons the export, and
        // only the SWF button continues with SWF files.
        QMessageBox ask(QMessageBox::Question, QStringLiteral("Pelgrave"),
                        texts_.Format("IDS_MessageBox_LargeFrameExport",
                                      {QString::number(frames.size()), QString::number(estimate >> 20)}),
                        QMessageBox::Cancel, this);
        ask.setObjectName(QStringLiteral("largeExportQuestion"));
        QPushButton* pictures =
            ask.addButton(texts_.Text("IDS_MessageBox_Button_FramePictures"), QMessageBox::AcceptRole);
        QPushButton* swf = ask.addButton(texts_.Text("IDS_MessageBox_Button_FrameSwf"), QMessageBox::DestructiveRole);
        ask.setDefaultButton(pictures);
        ask.exec();
        if (ask.clickedButton() == pictures) {
            // Writing the frames as pictures removes them from the batch. If nothing else was
            // chosen, the export ends here.
            if (!WriteFramePictures(frames, output)) return;
            choice.everything = false;
            choice.items.erase(std::remove_if(choice.items.begin(), choice.items.end(),
                                              [](const auto& item) { return item.second == kind::Frame; }),
                               choice.items.end());
            if (choice.items.isEmpty()) return;
        } else if (ask.clickedButton() != swf) {
            return;
        }
    }
    HRESULT hr = S_FALSE;
    int count = 0;
    // "Everything" exports the whole movie, and the count adds up the items of every kind code
    // from Image to Other for the progress text.
    if (choice.everything) {
        hr = main->ExportAllRes(ToBstr(output).Get());
        for (int k = kind::Image; k <= kind::Other; ++k) count += ItemCount(main, k);
    } else {
        // Only items the engine accepts are counted, so "k of N" refers to what was actually
        // queued.
        for (const auto& [id, kindCode] : choice.items)
            if (main->AddExport(id, kindCode) == S_OK) ++count;
        hr = main->ExportBatch(ToBstr(output).Get());
    }
    if (hr != S_OK) return; // the reason arrives as an error event
    StartExport(ExportOrigin::Dialog, output, count);
}

// With 100 frames and 10 MiB of data, frames 50 and 100 estimate 5 + 10 = 15 MiB. Frame numbers
// are clamped into 1..N, and a movie without frames gives 0.
qint64 TMainForm::FrameExportEstimate(const QVector<int>& frames) const {
    // Frame k of N carries about k / N of the movie's records.
    int32_t count = 0;
    uint32_t length = 0;
    session_->Main()->get_FrameCount(&count);
    session_->Main()->get_SWFDataSize(&length);
    if (count <= 0) return 0;
    qint64 total = 0;
    // The product is taken in 64 bits before dividing, so large data sizes neither overflow nor
    // round to zero for early frames.
    for (int k : frames) total += static_cast<qint64>(length) * std::clamp(k, 1, static_cast<int>(count)) / count;
    return total;
}

// Used when a large frame export is answered with pictures. Frame k becomes
// "<output>/frame/frame<k>.png", drawn from the main timeline at scale 1.0.
bool TMainForm::WriteFramePictures(const QVector<int>& frames, const QString& output) {
    QVector<RenderedPicture> pictures;
    for (int frame : frames)
        pictures.push_back({output + QStringLiteral("/frame/frame%1.png").arg(frame),
                            QStringLiteral("frame %1").arg(frame), [frame](IFlashRenderExt* render, const Bstr& path) {
                                return render->RenderFramePNG(0, frame, 1.0, path.Get());
                            }});
    return WritePictures(pictures, "IDS_StatusBar_Status_FramePictures");
}

// Creates every folder before drawing anything; after the first failure no further folders are
// tried. It draws on the window's thread and processes events without user input, so the gauge
// repaints but no clicks start other work. Three pictures move the gauge to 33, 66 and 100.
// Individual failures are listed but still return true.
bool TMainForm::WritePictures(const QVector<RenderedPicture>& pictures, const char* statusKey) {
    IFlashRenderExt* render = session_->Render();
    bool folders = render != nullptr;
    for (const RenderedPicture& p : pictures) folders = folders && QDir().mkpath(QFileInfo(p.file).path());
    if (!folders) {
        ShowMessage(texts_.Text("IDS_MessageBox_SelectFolder"));
        return false;
    }
    SetBusy(true);
    gauge_->setValue(0);
    gauge_->show();
    QStringList failures;
    int written = 0;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        if (pictures[i].draw(render, ToBstr(pictures[i].file)) == S_OK) {
            ++written;
        } else {
            Bstr why;
            render->get_RenderError(why.Put());
            failures << QStringLiteral("%1: %2").arg(pictures[i].label, FromBstr(why));
        }
        gauge_->setValue(static_cast<int>(100 * (i + 1) / std::max<qsizetype>(pictures.size(), 1)));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    gauge_->hide();
    SetBusy(false);
    const QString total = QString::number(pictures.size());
    status_->setText(texts_.Format(statusKey, {QString::number(written), total}));
    if (!failures.isEmpty())
        ShowMessage(texts_.Format("IDS_MessageBox_ExportFailedCount", {QString::number(failures.size()), total}),
                    failures.join(QLatin1Char('\n')));
    return true;
}

// Exports the rebuild data into "<folder>/<movie name>_FLA"; "/work" and "intro" give
// "/work/intro_FLA". The folder is saved as the next start before the engine is asked. The count
// of 0 keeps the status free of "k of N".
void TMainForm::ExportRebuildData(const QString& folder) {
    if (openPath_.isEmpty() || parsing_) return;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ShowMessage(texts_.Text("IDS_MessageBox_SelectFolder"));
        return;
    }
    if (IsExporting()) {
        ShowMessage(texts_.Text("IDS_MessageBox_ExportBusy"));
        return;
    }
    QString output = folder;
    if (!output.endsWith(QLatin1Char('/'))) output += QLatin1Char('/');
    output += movieName_ + QStringLiteral("_FLA");
    settings_.flaPath = folder;
    AppSettings::Write(paths_.settingsFile, config_key::FlaPath, folder);
    if (session_->Main()->ExportFLA(ToBstr(output).Get(), 0) != S_OK) return;
    StartExport(ExportOrigin::Rebuild, output, 0);
}

// Converts a file on disk between movie and projector, based on its suffix, without touching the
// open movie. A file with any other suffix is ignored silently. A projector can be made only when
// the stub is present.
void TMainForm::Convert(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowMessage(texts_.Text("IDS_MessageBox_FileNotExists"));
        return;
    }
    if (!EnsureEngine()) return;
    const QString flash = texts_.Text("IDS_Dialog_FlashFilter");
    const QFileInfo source(path);
    const QString base = source.path() + QLatin1Char('/') + source.completeBaseName();
    HRESULT hr = S_FALSE;
    if (source.suffix().compare(QStringLiteral("swf"), Qt::CaseInsensitive) == 0) {
        if (!ProjectorStubPresent()) {
            ShowMessage(texts_.Text("IDS_SaveAs_Projector_Missing"));
            return;
        }
        const QString target = QFileDialog::getSaveFileName(this, QString(), base + QStringLiteral(".exe"),
                                                            QStringLiteral("%1 (*.exe)").arg(flash));
        if (target.isEmpty()) return;
        hr = session_->Main()->SWF2EXE(ToBstr(path).Get(), ToBstr(target).Get());
    } else if (source.suffix().compare(QStringLiteral("exe"), Qt::CaseInsensitive) == 0) {
        const QString target = QFileDialog::getSaveFileName(this, QString(), base + QStringLiteral(".swf"),
                                                            QStringLiteral("%1 (*.swf)").arg(flash));
        if (target.isEmpty()) return;
        hr = session_->Main()->EXE2SWF(ToBstr(path).Get(), ToBstr(target).Get());
    } else {
        return;
    }
    if (hr != S_OK) ShowMessage(texts_.Format("IDS_MessageBox_SaveFailed", {path}));
}

// The background button shows the colour's hex text on that colour, with black text on light
// colours and white on dark ones. It does nothing without a session or when the colour cannot be
// read.
void TMainForm::RefreshBackground() {
    uint32_t ole = 0;
    if (!session_ || session_->Main()->get_BackgroundColor(&ole) != S_OK) return;
    const QColor c = FromOle(ole);
    backgroundField_->setText(ColorHex(ole));
    backgroundField_->setStyleSheet(
        QStringLiteral("background-color: %1; color: %2")
            .arg(c.name(), c.lightness() > 128 ? QStringLiteral("black") : QStringLiteral("white")));
}

// Sets the movie's background through the engine. A cancelled dialog or a refused change leaves
// everything as it was; otherwise the button and the movie information show the new colour.
void TMainForm::ChooseBackground() {
    if (openPath_.isEmpty() || !session_) return;
    uint32_t ole = 0;
    session_->Main()->get_BackgroundColor(&ole);
    const QColor chosen = QColorDialog::getColor(FromOle(ole), this);
    if (!chosen.isValid()) return;
    if (session_->Main()->put_BackgroundColor(ToOle(chosen)) != S_OK) return;
    RefreshBackground();
    FillMovieInfo(QString());
}

// The dynamic texts dock takes the explorer's place. Switching it off brings the explorer back
// only if its View action is checked.
void TMainForm::EditDynamicTexts(bool on) {
    if (on) {
        explorerDock_->hide();
        textPanel_->Fill(session_ ? session_->Main() : nullptr);
        textsDock_->show();
    } else {
        textsDock_->hide();
        if (actExplorer_->isChecked()) explorerDock_->show();
    }
}

// Shows one text item's properties in the information dock and loads it into the text panel for
// editing.
void TMainForm::ShowDynamicText(int textIndex) {
    ComPtr<IDispatch> item = ItemAt(session_->Main(), kind::Text, textIndex);
    if (!item) return;
    FillRows(texts_.Text("IDS_DockPanel_Listview_TagInfo_Title"), TagInfoRows(kind::Text, item.Get(), texts_));
    textPanel_->ShowItem(static_cast<IFlashText*>(item.Get()));
}

// Needs a selected text and a chosen font. The new text, font, colour and alpha replace the item
// in the movie. Then the item is previewed alone, item pictures that may show it are dropped, and
// the caption names the text.
void TMainForm::ApplyTextEdit() {
    const int index = textPanel_->SelectedText();
    if (index < 0 || !textPanel_->HasFont() || !session_) return;
    ComPtr<IDispatch> item = ItemAt(session_->Main(), kind::Text, index);
    auto* text = static_cast<IFlashText*>(item.Get());
    if (!text) return;
    if (text->ReplaceText(ToBstr(textPanel_->Text()).Get(), textPanel_->FontId(), ToOle(textPanel_->Color()),
                          static_cast<uint8_t>(textPanel_->Alpha())) != S_OK)
        return; // the reason arrives as an error event
    WritePreview([text](const Bstr& path) { return text->ExportSWF(path.Get()); });
    ForgetItemPictures();
    UpdateModifiedMark();
    if (textPanel_->List()->currentItem()) SetCaption({movieName_, textPanel_->List()->currentItem()->text()});
}

// Moves the path to the front without duplicates. Reopening the third entry puts it first and
// shifts the first two down. The list is cut to the cap, written to the settings file, and the
// reopen menu is rebuilt.
void TMainForm::AddRecent(const QString& path) {
    recent_.removeAll(path);
    recent_.prepend(path);
    while (recent_.size() > kRecentMax) recent_.removeLast();
    AppSettings::WriteRecent(paths_.settingsFile, recent_);
    UpdateReopenMenu();
}

// Without a running engine, the dialog shows the built-in name and no version. Otherwise the
// engine's name is used, with the version to one decimal, e.g. "2.0".
void TMainForm::ShowAbout() {
    QString name = QStringLiteral("Tarnel"), version;
    if (session_ && session_->Main()) {
        Bstr b;
        if (session_->Main()->get_Name(b.Put()) == S_OK) name = FromBstr(b);
        double v = 0;
        if (session_->Main()->get_Version(&v) == S_OK) version = QString::number(v, 'f', 1);
    }
    TAboutForm about(texts_, name, version, this);
    about.exec();
}

} // namespace pelgrave
