#pragma once
// The main window: file explorer, resource tree, centre panel (player,
// thumbnails, script view, image preview), information panel and status bar.
// It drives the engine only through its COM interfaces.
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "frontend/app_settings.h"
#include "frontend/engine_session.h"
#include "frontend/language_texts.h"

class QAction;
class QActionGroup;
class QDockWidget;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QMessageBox;

namespace pelgrave {

class ConvertBar;
class DynamicTextPanel;
class RufflePlayer;
class RebuildBar;
class ScriptHighlighter;
class SoundPanel;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(const AppPaths& paths, QWidget* parent = nullptr);
    ~TMainForm() override;

    // What the window shows, for tests and for the screenshots.
    QTreeWidget* ResourceTree() const { return tree_; }
    QTreeWidget* InfoList() const { return info_; }
    QTreeWidget* FrameList() const { return frames_; }
    QPlainTextEdit* ScriptView() const { return script_; }
    // The line under the script view: editable or not, compiled, or the
    // compiler's error with its line.
    QLabel* ScriptState() const { return scriptState_; }
    QListWidget* Thumbnails() const { return thumbs_; }
    QListWidget* ItemThumbnails() const { return itemThumbs_; }
    // The still frame shown while stepping, and the play bar.
    QLabel* FramePicture() const { return playerView_; }
    QLabel* FrameLabel() const { return frameLabel_; }
    QSlider* FrameSlider() const { return frameSlider_; }
    QToolButton* NextFrameButton() const { return forwardButton_; }
    QToolButton* PreviousFrameButton() const { return backButton_; }
    QLabel* ImagePreview() const { return imagePreview_; }
    SoundPanel* Sound() const { return soundPanel_; }
    QTreeView* FileList() const { return fileReport_; }
    QLineEdit* TreeFilter() const { return filter_; }
    QProgressBar* Gauge() const { return gauge_; }
    DynamicTextPanel* TextPanel() const { return textPanel_; }
    ConvertBar* Converter() const { return convertBar_; }
    RebuildBar* Rebuilder() const { return rebuildBar_; }
    QString StatusText() const;
    QString CenterCaption() const;
    QString LastMessage() const { return lastMessage_; }
    QStringList ReopenList() const { return recent_; }
    QString BackgroundText() const;
    const LanguageTexts& Texts() const { return texts_; }
    EngineSession* Session() const { return session_.get(); }
    QString OpenPath() const { return openPath_; }
    QString ThumbnailFolder() const;
    QWidget* CentrePage() const;
    RufflePlayer* Player() const { return player_; }
    bool IsParsing() const { return parsing_; }
    bool IsExporting() const { return exportOrigin_ != ExportOrigin::None; }
    QAction* FindAction(const QString& objectName) const;
    QMenu* ReopenMenu() const { return reopenMenu_; }
    // The line above the play area saying why the web player is off
    // (hidden while it may play).
    QLabel* PlayerNotice() const { return playerNotice_; }
    QScrollArea* FrameScroll() const { return playerScroll_; }
    QMessageBox* MessageBox() const;

    // Lets the web player run without its sandbox when the program runs as
    // root (from the command line; the setting "Unsandboxed Player" does the
    // same). Takes effect before the first movie is shown.
    void AllowUnsandboxedPlayer(bool allow);
    // Above this estimate a frame export asks whether to write pictures instead.
    void SetLargeExportBytes(qint64 bytes) { largeExportBytes_ = bytes; }

    // How folders, pages and mail addresses are opened (the desktop's
    // handler unless replaced, e.g. by tests).
    void SetUrlOpener(std::function<void(const QUrl&)> opener) { openUrl_ = std::move(opener); }

    // One non-modal message; a long detail (such as a list of failures)
    // goes into the box's scrollable detail area.
    void ShowMessage(const QString& text, const QString& detail = QString());

public slots:
    bool PreviewMovie(const QString& path);
    bool OpenMovie(const QString& path);
    bool CloseMovie();
    bool SaveMovie();
    void SaveMovieAs();
    void ExportResources();
    void ReplaceImages();
    void ChooseLanguage(const QString& fileName);
    // Compiles the shown ActionScript 1/2 text into the movie in place of
    // the script item's actions; false with the error shown when it fails.
    bool CompileScript();
    void ShowAbout();

signals:
    void ParseFinished(bool ready);
    void ExportFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class ExportOrigin { None, Thumbnails, Dialog, Rebuild };
    enum class SaveAnswer { Proceed, Cancel };

    // construction (main_form.cpp)
    void BuildActions();
    void BuildMenus();
    void BuildToolbar();
    void BuildDocks();
    void BuildCentre();
    void BuildStatusBar();
    void ApplyTexts();
    void FillLanguagesMenu();
    void ApplyPanelSettings();
    void TogglePanel(QAction* action, QWidget* panel, const QString& key);
    void SetScaleMode(bool originalSize, bool write);
    // The web player, created when the first movie is shown; null when it
    // is missing or may not run (the notice says why).
    RufflePlayer* EnsurePlayer();
    void UpdatePlayerNotice();
    void ShowEmptyPlayArea();
    void ShowHelp();
    void ShowPage(QWidget* page);
    void ApplyStepTips();
    void SetCaption(const QStringList& parts);
    void UpdateReopenMenu();

    // movie flows (main_form_movie.cpp)
    bool EnsureEngine();
    SaveAnswer AskSaveIfModified();
    bool SaveAndWait();
    bool WaitFor(const std::function<bool()>& done, int timeoutMs);
    bool IsModified() const;
    // Why a file is no movie, and why a movie that was read is incomplete
    // ("" when it is whole), for a person.
    QString NotAMovieReason(const QString& path) const;
    QString CutShortReason(const QString& path) const;
    void OnParseProgress(int percent);
    void OnExportProgress(int percent);
    void OnEngineError(uint32_t code);
    void FinishParse();
    void FillMovieInfo(const QString& previewPath);
    void FillRows(const QString& title, const QVector<QPair<QString, QString>>& rows);
    void StartThumbnailExport();
    void BuildThumbnails();
    // Shapes, morphs, buttons and sprites of a category node, drawn by the
    // renderer; false when it is missing.
    bool BuildItemThumbnails(const QTreeWidgetItem* category);
    QString ItemThumbnailFolder() const;
    void ForgetItemPictures();
    void ShowCategoryInfo(const QTreeWidgetItem* category);
    // One such item on its own bounds in the image preview; false when the
    // renderer is missing or drew nothing.
    bool ShowItemPicture(uint32_t characterId);
    // The play bar steps through still frames when the renderer can draw
    // the parsed movie.
    void SetStepping(bool on);
    void StepTo(int frame);
    void ShowFrame(int frame);
    void SetBusy(bool busy);
    void StartExport(ExportOrigin origin, const QString& outputDir, int itemCount);
    void CancelExport();
    void OnTreeSelection();
    void SelectNode(QTreeWidgetItem* node);
    QString CategoryCaption(const QTreeWidgetItem* node) const;
    QString ThumbnailFile(uint32_t characterId) const;
    int SelectedImageIndex() const;
    void ReplaceImageAt(int imageIndex);
    void EditDynamicTexts(bool on);
    void ApplyTextEdit();
    void ShowDynamicText(int textIndex);
    void Convert(const QString& path);
    void ExportRebuildData(const QString& folder);
    // The bytes that frames exported as SWF files would take, estimated.
    qint64 FrameExportEstimate(const QVector<int>& frames) const;
    // PNG pictures of main-timeline frames through the renderer, into
    // output/frame/; false when nothing could be written.
    bool WriteFramePictures(const QVector<int>& frames, const QString& output);
    // One picture the renderer draws into a file.
    struct RenderedPicture {
        QString file;  // the path written
        QString label; // how a failure names it
        std::function<tarnel::HRESULT(tarnel::com::IFlashRenderExt*, const tarnel::Bstr&)> draw;
    };
    // Draws the pictures with the gauge running, says "k of N" with the
    // status text, and lists failures; false when the renderer is missing
    // or a folder cannot be made.
    bool WritePictures(const QVector<RenderedPicture>& pictures, const char* statusKey);
    // script editing (main_form_script.cpp)
    // Shows a script item: ActionScript 1/2 editable (with its uncompiled
    // draft, if any), ActionScript 3 read-only.
    void ShowScript(int index, bool editable, tarnel::com::IFlashScript* item);
    // Keeps the uncompiled text of the shown script before another is shown.
    void StashScriptDraft();
    void ShowCompileError(const QString& error);
    void UpdateModifiedMark();
    void ChooseBackground();
    void RefreshBackground();
    void AddRecent(const QString& path);
    void ResetMovieViews();
    bool ProjectorStubPresent() const;
    void WritePreview(const std::function<tarnel::HRESULT(const tarnel::Bstr&)>& exportSwf);

    AppPaths paths_;
    AppSettings settings_;
    LanguageTexts texts_;
    std::unique_ptr<EngineSession> session_;
    QTemporaryDir tempDir_;
    std::function<void(const QUrl&)> openUrl_;

    QString openPath_;
    QString previewPath_;
    QString movieName_;
    QString titleName_; // the movie's file name in the title, "" without a movie
    QStringList recent_;
    bool parsing_ = false;
    bool hasDynamicText_ = false;
    ExportOrigin exportOrigin_ = ExportOrigin::None;
    bool openAfterExport_ = false;
    bool unsandboxedChosen_ = false;
    qint64 largeExportBytes_ = qint64(300) << 20;
    bool playerTried_ = false;
    QString exportFolder_;
    int exportItems_ = 0;
    QVector<uint32_t> parseErrors_;
    uint32_t markerCode_ = 0;
    bool markerSeen_ = false;
    bool saveFailed_ = false;
    QString lastMessage_;
    QTimer textEditTimer_;

    // actions
    QAction* actPreview_ = nullptr;
    QAction* actOpen_ = nullptr;
    QAction* actClose_ = nullptr;
    QAction* actSave_ = nullptr;
    QAction* actSaveAs_ = nullptr;
    QAction* actExit_ = nullptr;
    QAction* actExportRes_ = nullptr;
    QAction* actExportFla_ = nullptr;
    QAction* actConvert_ = nullptr;
    QAction* actEditTexts_ = nullptr;
    QAction* actReplace_ = nullptr;
    QAction* actToolbar_ = nullptr;
    QAction* actStatusBar_ = nullptr;
    QAction* actExplorer_ = nullptr;
    QAction* actInfo_ = nullptr;
    QAction* actResources_ = nullptr;
    QAction* actOriginalSize_ = nullptr;
    QAction* actAutoFit_ = nullptr;
    QAction* actCompile_ = nullptr;
    QAction* actHelp_ = nullptr;
    QAction* actAbout_ = nullptr;
    QActionGroup* languageGroup_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* actionMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* languagesMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QMenu* reopenMenu_ = nullptr;
    QMenu* treeMenu_ = nullptr;
    QToolBar* toolbar_ = nullptr;

    // panels
    QDockWidget* explorerDock_ = nullptr;
    QDockWidget* textsDock_ = nullptr;
    QDockWidget* resourcesDock_ = nullptr;
    QDockWidget* infoDock_ = nullptr;
    QFileSystemModel* folderModel_ = nullptr;
    QFileSystemModel* fileModel_ = nullptr;
    QTreeView* folders_ = nullptr;
    QStackedWidget* fileViews_ = nullptr;
    QTreeView* fileReport_ = nullptr;
    QListView* fileListView_ = nullptr;
    QToolButton* upButton_ = nullptr;
    QToolButton* viewsButton_ = nullptr;
    QToolButton* refreshButton_ = nullptr;
    QAction* viewList_ = nullptr;
    QAction* viewReport_ = nullptr;
    DynamicTextPanel* textPanel_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QStackedWidget* infoPages_ = nullptr;
    QTreeWidget* info_ = nullptr;
    QTreeWidget* frames_ = nullptr;

    // centre
    QLabel* caption_ = nullptr;
    ConvertBar* convertBar_ = nullptr;
    RebuildBar* rebuildBar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* playerPage_ = nullptr;
    QLabel* playerNotice_ = nullptr;
    QScrollArea* playerScroll_ = nullptr;
    QLabel* playerView_ = nullptr;
    RufflePlayer* player_ = nullptr; // null when the web player is missing
    bool playing_ = false;
    int renderFrames_ = 0; // frames the renderer can show, 0 before a parse
    bool stepping_ = false;
    QToolButton* playButton_ = nullptr;
    QToolButton* backButton_ = nullptr;
    QToolButton* forwardButton_ = nullptr;
    QSlider* frameSlider_ = nullptr;
    QLabel* frameLabel_ = nullptr;
    QListWidget* thumbs_ = nullptr;
    QListWidget* itemThumbs_ = nullptr;
    QWidget* scriptPage_ = nullptr;
    QPlainTextEdit* script_ = nullptr;
    ScriptHighlighter* highlighter_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QLabel* scriptState_ = nullptr;
    QPushButton* compileButton_ = nullptr;
    int scriptIndex_ = -1;             // the editable script item shown, -1 when none
    QHash<int, QString> scriptDrafts_; // uncompiled texts by script item
    SoundPanel* soundPanel_ = nullptr;
    QScrollArea* imageScroll_ = nullptr;
    QLabel* imagePreview_ = nullptr;

    // status bar
    QLabel* status_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QPushButton* cancelExport_ = nullptr;
    QLabel* backgroundLabel_ = nullptr;
    QPushButton* backgroundField_ = nullptr;
    QPointer<QMessageBox> messageBox_;
};

} // namespace pelgrave
