/*
 * Builds and runs the program's main window, where the user browses, previews, opens and edits
 * movie files. The constructor loads settings and language texts, then builds actions, menus,
 * toolbar, centre pages, docks and status bar in that order, because each step uses widgets made
 * by an earlier one: the toolbar hangs the reopen menu from BuildMenus on its Open button, and
 * ApplyTexts touches every widget. Actions, explorer clicks and the play bar all lead to handlers
 * such as OpenMovie, PreviewMovie and ShowFrame. Those handlers share settings_, texts_, recent_,
 * session_, player_ and the stepping_ and playing_ flags. Each panel toggle writes its flag to the
 * settings file as soon as it changes.
 */
#include "frontend/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTextBrowser>
#include <cstdio>

#include "frontend/action_bars.h"
#include "frontend/dynamic_text_panel.h"
#include "frontend/player_choice.h"
#include "frontend/resource_tree.h"
#include "frontend/script_highlighter.h"
#include "frontend/sound_panel.h"
#ifdef PELGRAVE_HAVE_PLAYER
#include "frontend/ruffle_player.h"
#endif

namespace pelgrave {

namespace {
// Creates an action owned by parent and gives it an object name, so FindAction can find it later;
// checkable actions toggle their checked state each time they are triggered.
QAction* NewAction(QObject* parent, const char* name, bool checkable = false) {
    auto* a = new QAction(parent);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(checkable);
    return a;
}
} // namespace

// The build steps are ordered: FillLanguagesMenu needs languagesMenu_ from BuildMenus,
// ApplyPanelSettings needs the toolbar, docks and fileViews_, and ApplyTexts needs all of them.
TMainForm::TMainForm(const AppPaths& paths, QWidget* parent) : QMainWindow(parent), paths_(paths) {
    setObjectName(QStringLiteral("mainForm"));
    setAcceptDrops(true);
    // Every outside link goes through openUrl_, which opens it with the desktop handler by
    // default; the help viewer and the sound panel call the member when a link is used, so
    // replacing it later also changes their behaviour.
    openUrl_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    settings_ = AppSettings::Load(paths_.settingsFile);
    texts_.Load(paths_.LanguageFile(settings_.languageFile));
    recent_ = settings_.recentFiles;
    // Single-shot 400 ms timer: each EditRequested restarts it, so ApplyTextEdit runs once, 400 ms
    // after the last request in a burst of edits.
    textEditTimer_.setSingleShot(true);
    textEditTimer_.setInterval(400);
    connect(&textEditTimer_, &QTimer::timeout, this, &TMainForm::ApplyTextEdit);

    BuildActions();
    BuildMenus();
    BuildToolbar();
    BuildCentre();
    BuildDocks();
    BuildStatusBar();
    FillLanguagesMenu();
    ApplyPanelSettings();
    // write is false, so applying the saved scale mode at startup does not write the same value
    // back to the settings file.
    SetScaleMode(settings_.originalSize, false);
    ApplyTexts();
    UpdateReopenMenu();
    ResetMovieViews();
    ShowEmptyPlayArea();
    UpdatePlayerNotice(); // the player itself starts with the first movie
    setWindowTitle(QStringLiteral("Pelgrave"));
    resize(1200, 800);
}

TMainForm::~TMainForm() {
    // Closes the engine's open file only when a session with a main object exists; an empty
    // session leaves nothing to close.
    if (session_ && session_->Main()) session_->Main()->CloseFile();
}

// Looks the action up by the object name given in NewAction; returns null for an unknown name.
QAction* TMainForm::FindAction(const QString& objectName) const { return findChild<QAction*>(objectName); }
// The box that ShowMessage builds, or null until ShowMessage has built one.
QMessageBox* TMainForm::MessageBox() const { return messageBox_.data(); }

// Creates every action with its object name, shortcut and icon, then connects each to its handler;
// texts come later from ApplyTexts.
void TMainForm::BuildActions() {
    actPreview_ = NewAction(this, "actPreview");
    actOpen_ = NewAction(this, "actOpen");
    actOpen_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    actClose_ = NewAction(this, "actClose");
    actSave_ = NewAction(this, "actSave");
    actSave_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actSaveAs_ = NewAction(this, "actSaveAs");
    actExit_ = NewAction(this, "actExit");
    actExportRes_ = NewAction(this, "actExportRes");
    actExportRes_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Export FLA, Convert and Edit Texts are checkable: their toggled signal shows or hides a bar
    // or panel instead of running a one-shot command.
    actExportFla_ = NewAction(this, "actExportFla", true);
    actConvert_ = NewAction(this, "actConvert", true);
    actEditTexts_ = NewAction(this, "actEditTexts", true);
    actReplace_ = NewAction(this, "actReplace");
    actToolbar_ = NewAction(this, "actToolbar", true);
    actStatusBar_ = NewAction(this, "actStatusBar", true);
    actExplorer_ = NewAction(this, "actExplorer", true);
    actInfo_ = NewAction(this, "actInfo", true);
    actResources_ = NewAction(this, "actResources", true);
    actOriginalSize_ = NewAction(this, "actOriginalSize", true);
    actAutoFit_ = NewAction(this, "actAutoFit", true);
    actCompile_ = NewAction(this, "actCompile");
    actCompile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    // Compile starts disabled; nothing can be compiled before a script is shown.
    actCompile_->setEnabled(false);
    actHelp_ = NewAction(this, "actHelp");
    actHelp_->setShortcut(QKeySequence(Qt::Key_F1));
    actAbout_ = NewAction(this, "actAbout");

    QStyle* s = style();
    actPreview_->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    actOpen_->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    actSave_->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    actExportRes_->setIcon(s->standardIcon(QStyle::SP_ArrowDown));
    actExportFla_->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    actConvert_->setIcon(s->standardIcon(QStyle::SP_BrowserReload));
    actEditTexts_->setIcon(s->standardIcon(QStyle::SP_FileDialogInfoView));
    actReplace_->setIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder));
    actExplorer_->setIcon(s->standardIcon(QStyle::SP_DirIcon));
    actInfo_->setIcon(s->standardIcon(QStyle::SP_MessageBoxInformation));
    actResources_->setIcon(s->standardIcon(QStyle::SP_FileDialogListView));
    actOriginalSize_->setIcon(s->standardIcon(QStyle::SP_TitleBarNormalButton));
    actAutoFit_->setIcon(s->standardIcon(QStyle::SP_TitleBarMaxButton));

    // An empty path means the dialog was cancelled, so nothing is previewed; the filter shows .swf
    // and .exe files under the translated label.
    connect(actPreview_, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QString(), QString(), QStringLiteral("%1 (*.swf *.exe)").arg(texts_.Text("IDS_Dialog_FlashFilter")));
        if (!path.isEmpty()) PreviewMovie(path);
    });
    connect(actOpen_, &QAction::triggered, this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, texts_.Text("IDS_MAINFORM_MENU_Item_Open"), QString(),
                                         QStringLiteral("%1 (*.swf *.exe)").arg(texts_.Text("IDS_Dialog_FlashFilter")));
        if (!path.isEmpty()) OpenMovie(path);
    });
    connect(actClose_, &QAction::triggered, this, &TMainForm::CloseMovie);
    connect(actSave_, &QAction::triggered, this, &TMainForm::SaveMovie);
    connect(actSaveAs_, &QAction::triggered, this, &TMainForm::SaveMovieAs);
    connect(actExit_, &QAction::triggered, this, &QWidget::close);
    connect(actExportRes_, &QAction::triggered, this, &TMainForm::ExportResources);
    // rebuildBar_ and convertBar_ are built in BuildCentre; these lambdas only use them once a
    // toggle happens, which is after the constructor has finished.
    connect(actExportFla_, &QAction::toggled, this, [this](bool on) { rebuildBar_->setVisible(on); });
    connect(actConvert_, &QAction::toggled, this, [this](bool on) { convertBar_->setVisible(on); });
    connect(actEditTexts_, &QAction::toggled, this, &TMainForm::EditDynamicTexts);
    connect(actReplace_, &QAction::triggered, this, &TMainForm::ReplaceImages);
    // Both scale actions call SetScaleMode, which sets both check marks. Clicking an already
    // checked mode therefore unchecks it for a moment and then checks it again, so the two actions
    // behave as an exclusive pair.
    connect(actOriginalSize_, &QAction::triggered, this, [this] { SetScaleMode(true, true); });
    connect(actAutoFit_, &QAction::triggered, this, [this] { SetScaleMode(false, true); });
    connect(actCompile_, &QAction::triggered, this, &TMainForm::CompileScript);
    connect(actHelp_, &QAction::triggered, this, &TMainForm::ShowHelp);
    connect(actAbout_, &QAction::triggered, this, &TMainForm::ShowAbout);
}

void TMainForm::BuildMenus() {
    // The reopen list is a menu of its own: hung on the Open action it would
    // make Open a submenu, disabled while the list is empty.
    reopenMenu_ = new QMenu(this);
    reopenMenu_->setObjectName(QStringLiteral("reopenMenu"));
    // Menu titles start empty and are filled by ApplyTexts, so a language change only needs to set
    // the texts again.
    fileMenu_ = menuBar()->addMenu(QString());
    fileMenu_->addActions({actPreview_, actOpen_});
    fileMenu_->addMenu(reopenMenu_);
    fileMenu_->addActions({actClose_, actSave_, actSaveAs_});
    fileMenu_->addSeparator();
    fileMenu_->addAction(actExit_);
    actionMenu_ = menuBar()->addMenu(QString());
    actionMenu_->addActions({actConvert_, actExportRes_, actExportFla_, actReplace_, actEditTexts_, actCompile_});
    viewMenu_ = menuBar()->addMenu(QString());
    viewMenu_->addActions({actToolbar_, actStatusBar_, actExplorer_, actResources_, actInfo_});
    languagesMenu_ = viewMenu_->addMenu(QString());
    helpMenu_ = menuBar()->addMenu(QString());
    helpMenu_->addActions({actHelp_, actAbout_});
    // The resource tree's context menu reuses the same export actions, so they share enabled and
    // checked state with the Action menu and the toolbar.
    treeMenu_ = new QMenu(this);
    treeMenu_->addActions({actExportRes_, actExportFla_});
}

void TMainForm::BuildToolbar() {
    toolbar_ = addToolBar(QStringLiteral("toolbar"));
    toolbar_->setObjectName(QStringLiteral("toolbar"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->addActions(
        {actPreview_, actOpen_, actExportRes_, actExportFla_, actConvert_, actEditTexts_, actReplace_});
    toolbar_->addSeparator();
    toolbar_->addActions({actExplorer_, actInfo_, actResources_});
    toolbar_->addSeparator();
    toolbar_->addActions({actOriginalSize_, actAutoFit_});
    // The button behind Open runs Open when its body is clicked and shows the recent-files list
    // from its arrow.
    if (auto* b = qobject_cast<QToolButton*>(toolbar_->widgetForAction(actOpen_))) {
        b->setMenu(reopenMenu_);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    connect(actToolbar_, &QAction::triggered, this,
            [this] { TogglePanel(actToolbar_, toolbar_, config_key::Toolbar); });
}

void TMainForm::BuildDocks() {
    // The left dock area takes the bottom-left corner, so the explorer reaches the window's bottom
    // edge and the information dock at the bottom starts to its right.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    // File explorer: folders over the movies of the chosen folder.
    explorerDock_ = new QDockWidget(this);
    explorerDock_->setObjectName(QStringLiteral("explorerDock"));
    auto* explorer = new QWidget;
    auto* ev = new QVBoxLayout(explorer);
    ev->setContentsMargins(2, 2, 2, 2);
    auto* buttons = new QHBoxLayout;
    upButton_ = new QToolButton;
    upButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    viewsButton_ = new QToolButton;
    viewsButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    viewsButton_->setPopupMode(QToolButton::InstantPopup);
    auto* viewsMenu = new QMenu(viewsButton_);
    viewList_ = viewsMenu->addAction(QString());
    viewReport_ = viewsMenu->addAction(QString());
    viewsButton_->setMenu(viewsMenu);
    refreshButton_ = new QToolButton;
    refreshButton_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    buttons->addWidget(upButton_);
    buttons->addWidget(viewsButton_);
    buttons->addWidget(refreshButton_);
    buttons->addStretch(1);
    ev->addLayout(buttons);
    auto* split = new QSplitter(Qt::Vertical);
    folderModel_ = new QFileSystemModel(this);
    // The folder tree lists only directories and drives, without the . and .. entries, starting
    // from the file-system root.
    folderModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folderModel_->setRootPath(QDir::rootPath());
    folders_ = new QTreeView;
    folders_->setModel(folderModel_);
    // Only column 0 (the name) stays; the size, type and date columns start at index 1 and are
    // hidden.
    for (int c = 1; c < folderModel_->columnCount(); ++c) folders_->hideColumn(c);
    folders_->setHeaderHidden(true);
    fileModel_ = new QFileSystemModel(this);
    fileModel_->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    // Both letter cases are listed. Because name-filter disabling is off, files that do not match
    // are hidden rather than shown greyed out.
    fileModel_->setNameFilters(
        {QStringLiteral("*.swf"), QStringLiteral("*.exe"), QStringLiteral("*.SWF"), QStringLiteral("*.EXE")});
    fileModel_->setNameFilterDisables(false);
    const QString home = QDir::homePath();
    fileModel_->setRootPath(home);
    fileReport_ = new QTreeView;
    fileReport_->setObjectName(QStringLiteral("fileReport"));
    fileReport_->setModel(fileModel_);
    // Setting the model's root path only starts loading that folder; each view also needs its root
    // index moved there, or it keeps showing the model's top.
    fileReport_->setRootIndex(fileModel_->index(home));
    fileReport_->setRootIsDecorated(false);
    fileListView_ = new QListView;
    fileListView_->setModel(fileModel_);
    fileListView_->setRootIndex(fileModel_->index(home));
    // fileReport_ is page 0 and fileListView_ is page 1; ApplyPanelSettings and the views menu
    // choose between them.
    fileViews_ = new QStackedWidget;
    fileViews_->addWidget(fileReport_);
    fileViews_->addWidget(fileListView_);
    split->addWidget(folders_);
    split->addWidget(fileViews_);
    ev->addWidget(split, 1);
    explorerDock_->setWidget(explorer);
    addDockWidget(Qt::LeftDockWidgetArea, explorerDock_);
    // The currentChanged connection below is made after this call, so this first selection does
    // not call showFolder; the file views already show the home folder from the lines above.
    folders_->setCurrentIndex(folderModel_->index(home));

    // Points the shared file model and both views at dir, so the list and report views always show
    // the same folder.
    auto showFolder = [this](const QString& dir) {
        fileModel_->setRootPath(dir);
        fileReport_->setRootIndex(fileModel_->index(dir));
        fileListView_->setRootIndex(fileModel_->index(dir));
    };
    connect(folders_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, showFolder](const QModelIndex& index) { showFolder(folderModel_->filePath(index)); });
    connect(upButton_, &QToolButton::clicked, this, [this] {
        // Moves the folder selection to the parent, and currentChanged then shows that folder. At
        // the top of the tree the parent is invalid and nothing happens.
        const QModelIndex parent = folders_->currentIndex().parent();
        if (parent.isValid()) folders_->setCurrentIndex(parent);
    });
    // Refresh points the views at the current root again, reloading the same folder.
    connect(refreshButton_, &QToolButton::clicked, this, [this, showFolder] { showFolder(fileModel_->rootPath()); });
    // The chosen view is written to the settings file at once, so the next start opens with the
    // same view.
    connect(viewList_, &QAction::triggered, this, [this] {
        fileViews_->setCurrentWidget(fileListView_);
        AppSettings::WriteFlag(paths_.settingsFile, config_key::ReportView, false);
    });
    connect(viewReport_, &QAction::triggered, this, [this] {
        fileViews_->setCurrentWidget(fileReport_);
        AppSettings::WriteFlag(paths_.settingsFile, config_key::ReportView, true);
    });
    // Both file views behave alike: a single click previews the movie, a double click opens it.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(fileReport_), static_cast<QAbstractItemView*>(fileListView_)}) {
        connect(view, &QAbstractItemView::clicked, this,
                [this](const QModelIndex& i) { PreviewMovie(fileModel_->filePath(i)); });
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& i) { OpenMovie(fileModel_->filePath(i)); });
    }

    // Dynamic texts take the explorer's place while they are edited.
    textsDock_ = new QDockWidget(this);
    textsDock_->setObjectName(QStringLiteral("textsDock"));
    // The dynamic-text panel shares texts_, so it reads the current language after a reload.
    textPanel_ = new DynamicTextPanel(texts_);
    textsDock_->setWidget(textPanel_);
    addDockWidget(Qt::LeftDockWidgetArea, textsDock_);
    // Hidden until text editing starts (EditDynamicTexts).
    textsDock_->hide();
    connect(textPanel_, &DynamicTextPanel::TextSelected, this, &TMainForm::ShowDynamicText);
    // Each edit request restarts the debounce timer rather than applying the edit at once.
    connect(textPanel_, &DynamicTextPanel::EditRequested, this, [this] { textEditTimer_.start(); });

    // Resources: the filter box over the checkable tree.
    resourcesDock_ = new QDockWidget(this);
    resourcesDock_->setObjectName(QStringLiteral("resourcesDock"));
    auto* res = new QWidget;
    auto* rv = new QVBoxLayout(res);
    rv->setContentsMargins(2, 2, 2, 2);
    filter_ = new QLineEdit;
    filter_->setObjectName(QStringLiteral("treeFilter"));
    filter_->setClearButtonEnabled(true);
    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("resourceTree"));
    tree_->setHeaderHidden(true);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    rv->addWidget(filter_);
    rv->addWidget(tree_, 1);
    resourcesDock_->setWidget(res);
    addDockWidget(Qt::RightDockWidgetArea, resourcesDock_);
    // Every keystroke in the filter box filters the tree again with the full current text.
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& t) { FilterResourceTree(tree_, t); });
    // node can be null when the tree has no current item, for example after it is cleared.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { SelectNode(node); });
    // A right-click on an item makes it current first, so the export actions apply to it; a click
    // on empty space keeps the previous current item but still shows the menu.
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (QTreeWidgetItem* node = tree_->itemAt(p)) tree_->setCurrentItem(node);
        treeMenu_->popup(tree_->viewport()->mapToGlobal(p));
    });

    // Information: movie or tag rows, or the objects of a frame.
    infoDock_ = new QDockWidget(this);
    infoDock_->setObjectName(QStringLiteral("infoDock"));
    infoPages_ = new QStackedWidget;
    info_ = new QTreeWidget;
    info_->setObjectName(QStringLiteral("infoList"));
    // info_ holds property/value rows; frames_ holds one row per object with seven columns, whose
    // headers ApplyTexts sets.
    info_->setColumnCount(2);
    info_->setRootIsDecorated(false);
    frames_ = new QTreeWidget;
    frames_->setObjectName(QStringLiteral("frameList"));
    frames_->setColumnCount(7);
    frames_->setRootIsDecorated(false);
    // infoPages_ page 0 is the property list and page 1 is the frame list.
    infoPages_->addWidget(info_);
    infoPages_->addWidget(frames_);
    infoDock_->setWidget(infoPages_);
    addDockWidget(Qt::BottomDockWidgetArea, infoDock_);

    // Each toggle shows or hides its dock and stores the state under its own settings key.
    connect(actExplorer_, &QAction::triggered, this,
            [this] { TogglePanel(actExplorer_, explorerDock_, config_key::FileExplorer); });
    connect(actInfo_, &QAction::triggered, this,
            [this] { TogglePanel(actInfo_, infoDock_, config_key::InformationBar); });
    connect(actResources_, &QAction::triggered, this,
            [this] { TogglePanel(actResources_, resourcesDock_, config_key::ResourceBar); });
}

void TMainForm::BuildCentre() {
    auto* centre = new QWidget;
    auto* cv = new QVBoxLayout(centre);
    cv->setContentsMargins(2, 2, 2, 2);
    // Both bars stay hidden until their checkable actions are toggled on.
    convertBar_ = new ConvertBar(texts_);
    convertBar_->hide();
    rebuildBar_ = new RebuildBar(texts_);
    rebuildBar_->hide();
    // The rebuild bar starts with the FLA path saved in the settings.
    rebuildBar_->PathEdit()->setText(settings_.flaPath);
    cv->addWidget(convertBar_);
    cv->addWidget(rebuildBar_);
    caption_ = new QLabel;
    caption_->setObjectName(QStringLiteral("centreCaption"));
    caption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    cv->addWidget(caption_);
    // pages_ holds the player, the thumbnails, the item thumbnails, the script view, the sound
    // panel and the image preview, in that order; ShowPage switches between them.
    pages_ = new QStackedWidget;
    cv->addWidget(pages_, 1);

    // Player page with its play bar.
    playerPage_ = new QWidget;
    auto* pv = new QVBoxLayout(playerPage_);
    playerNotice_ = new QLabel;
    playerNotice_->setObjectName(QStringLiteral("playerNotice"));
    playerNotice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    playerNotice_->hide();
    pv->addWidget(playerNotice_);
    // Still frames at original size scroll when larger than the area.
    playerScroll_ = new QScrollArea;
    playerScroll_->setObjectName(QStringLiteral("playerScroll"));
    playerScroll_->setWidgetResizable(true);
    playerScroll_->setAlignment(Qt::AlignCenter);
    playerScroll_->setMinimumSize(320, 240);
    // The viewport's resize events reach eventFilter, which redraws a still frame in Auto Fit
    // mode.
    playerScroll_->viewport()->installEventFilter(this);
    playerView_ = new QLabel;
    playerView_->setObjectName(QStringLiteral("playerView"));
    playerView_->setAlignment(Qt::AlignCenter);
    // Word wrap lets the empty-area hint text wrap when no frame is shown.
    playerView_->setWordWrap(true);
    // Background filling makes the palette set on the label paint its whole area;
    // ShowEmptyPlayArea resets it to the default.
    playerView_->setAutoFillBackground(true);
    playerScroll_->setWidget(playerView_);
    pv->addWidget(playerScroll_, 1);
    auto* bar = new QHBoxLayout;
    playButton_ = new QToolButton;
    playButton_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    backButton_ = new QToolButton;
    backButton_->setObjectName(QStringLiteral("previousFrame"));
    backButton_->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    // Holding a step button repeats the click, stepping one frame per repeat.
    backButton_->setAutoRepeat(true);
    forwardButton_ = new QToolButton;
    forwardButton_->setObjectName(QStringLiteral("nextFrame"));
    forwardButton_->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    forwardButton_->setAutoRepeat(true);
    frameSlider_ = new QSlider(Qt::Horizontal);
    frameSlider_->setObjectName(QStringLiteral("frameSlider"));
    frameLabel_ = new QLabel(QStringLiteral("0/0"));
    frameLabel_->setObjectName(QStringLiteral("frameLabel"));
    // The slider counts from 0, the frames and the label from 1.
    connect(backButton_, &QToolButton::clicked, this, [this] { StepTo(frameSlider_->value()); });
    connect(forwardButton_, &QToolButton::clicked, this, [this] { StepTo(frameSlider_->value() + 2); });
    // Any slider move, by the user or by code, shows the matching 1-based frame; slider 0 shows
    // frame 1.
    connect(frameSlider_, &QSlider::valueChanged, this, [this](int value) { ShowFrame(value + 1); });
    bar->addWidget(playButton_);
    bar->addWidget(backButton_);
    bar->addWidget(frameSlider_, 1);
    bar->addWidget(forwardButton_);
    bar->addWidget(frameLabel_);
    pv->addLayout(bar);
    // Play/Pause needs the web player; stepping needs the renderer and a
    // parsed movie (SetStepping).
    for (QWidget* w :
         std::initializer_list<QWidget*>{playButton_, backButton_, forwardButton_, frameSlider_, frameLabel_})
        w->setEnabled(false);
    // The web player comes with the first movie (EnsurePlayer).
    pages_->addWidget(playerPage_);

    thumbs_ = new QListWidget;
    thumbs_->setObjectName(QStringLiteral("thumbnails"));
    thumbs_->setViewMode(QListView::IconMode);
    // The grid (120x130) is larger than the 95 px icons, which leaves room for each item's
    // caption.
    thumbs_->setIconSize(QSize(95, 95));
    thumbs_->setGridSize(QSize(120, 130));
    thumbs_->setResizeMode(QListView::Adjust);
    thumbs_->setMovement(QListView::Static);
    // Double-clicking a thumbnail starts image replacement.
    connect(thumbs_, &QListWidget::itemDoubleClicked, this, [this] { ReplaceImages(); });
    pages_->addWidget(thumbs_);
    itemThumbs_ = new QListWidget;
    itemThumbs_->setObjectName(QStringLiteral("itemThumbnails"));
    itemThumbs_->setViewMode(QListView::IconMode);
    // Item thumbnails copy the main thumbnail sizes, so both grids look the same.
    itemThumbs_->setIconSize(thumbs_->iconSize());
    itemThumbs_->setGridSize(thumbs_->gridSize());
    itemThumbs_->setResizeMode(QListView::Adjust);
    itemThumbs_->setMovement(QListView::Static);
    pages_->addWidget(itemThumbs_);

    scriptPage_ = new QWidget;
    auto* sv = new QVBoxLayout(scriptPage_);
    sv->setContentsMargins(0, 0, 0, 0);
    findEdit_ = new QLineEdit;
    findEdit_->setObjectName(QStringLiteral("scriptFind"));
    findEdit_->setClearButtonEnabled(true);
    script_ = new QPlainTextEdit;
    script_->setObjectName(QStringLiteral("scriptView"));
    script_->setReadOnly(true);
    script_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    script_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    script_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A tab stop is four space widths in the fixed-width font, so tabbed code lines up in columns.
    script_->setTabStopDistance(4 * QFontMetricsF(script_->font()).horizontalAdvance(QLatin1Char(' ')));
    highlighter_ = new ScriptHighlighter(script_->document());
    sv->addWidget(findEdit_);
    sv->addWidget(script_, 1);
    auto* stateRow = new QHBoxLayout;
    scriptState_ = new QLabel;
    scriptState_->setObjectName(QStringLiteral("scriptState"));
    scriptState_->setWordWrap(true);
    scriptState_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    compileButton_ = new QPushButton;
    compileButton_->setObjectName(QStringLiteral("scriptCompile"));
    // Starts disabled, like actCompile_.
    compileButton_->setEnabled(false);
    connect(compileButton_, &QPushButton::clicked, this, &TMainForm::CompileScript);
    stateRow->addWidget(scriptState_, 1);
    stateRow->addWidget(compileButton_);
    sv->addLayout(stateRow);
    // Ignored while no script is shown (scriptIndex_ below 0). On the first change it clears the
    // extra selections and marks the script as edited; going back to unmodified changes nothing
    // here.
    connect(script_->document(), &QTextDocument::modificationChanged, this, [this](bool changed) {
        if (scriptIndex_ < 0) return;
        if (changed) {
            script_->setExtraSelections({});
            scriptState_->setText(texts_.Text("IDS_Script_Edited"));
        }
    });
    // Searches forward from the cursor; on a miss it jumps to the start and searches once more, so
    // the search wraps around. An empty query does nothing.
    auto find = [this] {
        const QString what = findEdit_->text();
        if (what.isEmpty()) return;
        if (!script_->find(what)) {
            script_->moveCursor(QTextCursor::Start);
            script_->find(what);
        }
    };
    connect(findEdit_, &QLineEdit::returnPressed, this, find);
    // Ctrl+F (or the platform's Find key) moves focus to the find box and selects its text, so
    // typing replaces the old query.
    auto* findShortcut = new QShortcut(QKeySequence::Find, script_);
    connect(findShortcut, &QShortcut::activated, this, [this] {
        findEdit_->setFocus();
        findEdit_->selectAll();
    });
    // Find Next repeats the same wrapping search.
    auto* findNext = new QShortcut(QKeySequence::FindNext, scriptPage_);
    connect(findNext, &QShortcut::activated, this, find);
    pages_->addWidget(scriptPage_);

    // The callback calls openUrl_ each time it is used, not a copy made now, so links from the
    // sound panel follow any later replacement.
    soundPanel_ = new SoundPanel(texts_, [this](const QUrl& url) { openUrl_(url); });
    pages_->addWidget(soundPanel_);

    imageScroll_ = new QScrollArea;
    imagePreview_ = new QLabel;
    imagePreview_->setObjectName(QStringLiteral("imagePreview"));
    imagePreview_->setAlignment(Qt::AlignCenter);
    // The scroll area keeps images larger than the view scrollable.
    imageScroll_->setWidget(imagePreview_);
    imageScroll_->setWidgetResizable(true);
    pages_->addWidget(imageScroll_);

    setCentralWidget(centre);

    // A browsed file is only accepted if the engine says it is a movie.
    connect(convertBar_, &ConvertBar::BrowseRequested, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QString(), QString(), QStringLiteral("%1 (*.swf *.exe)").arg(texts_.Text("IDS_Dialog_FlashFilter")));
        if (path.isEmpty()) return;
        // ok starts false, so if the engine cannot start the file is rejected and the message is
        // shown as for a bad file.
        tarnel::VARIANT_BOOL ok = tarnel::VARIANT_FALSE;
        if (EnsureEngine()) session_->Main()->get_IsFlashFile(ToBstr(path).Get(), &ok);
        if (!ok) {
            // The message reads as the corrupted-file text, the file name in parentheses, and the
            // reason from NotAMovieReason.
            ShowMessage(QStringLiteral("%1 (%2): %3")
                            .arg(texts_.Text("IDS_MessageBox_CorruptedFile"), QFileInfo(path).fileName(),
                                 NotAMovieReason(path)));
            return;
        }
        convertBar_->PathEdit()->setText(path);
    });
    // Turning "current file" on copies the open movie's path into the field; turning it off, or
    // having no movie open, leaves the field as it is.
    connect(convertBar_, &ConvertBar::CurrentFileToggled, this, [this](bool on) {
        if (on && !openPath_.isEmpty()) convertBar_->PathEdit()->setText(openPath_);
    });
    connect(convertBar_, &ConvertBar::ConvertRequested, this, &TMainForm::Convert);
    connect(rebuildBar_, &RebuildBar::ExportRequested, this, &TMainForm::ExportRebuildData);
}

void TMainForm::BuildStatusBar() {
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("statusText"));
    // The gauge runs from 0 to 100 and stays hidden until an export shows it.
    gauge_ = new QProgressBar;
    gauge_->setObjectName(QStringLiteral("gauge"));
    gauge_->setRange(0, 100);
    gauge_->setTextVisible(true);
    gauge_->setMaximumWidth(220);
    gauge_->hide();
    cancelExport_ = new QPushButton;
    cancelExport_->setObjectName(QStringLiteral("cancelExport"));
    cancelExport_->hide();
    backgroundLabel_ = new QLabel;
    backgroundField_ = new QPushButton;
    backgroundField_->setObjectName(QStringLiteral("backgroundField"));
    backgroundField_->setMinimumWidth(90);
    // The background colour button starts disabled, since there is no movie whose background could
    // be chosen.
    backgroundField_->setEnabled(false);
    // The status text takes all spare width; the permanent widgets stay at the right end.
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(gauge_);
    statusBar()->addPermanentWidget(cancelExport_);
    statusBar()->addPermanentWidget(backgroundLabel_);
    statusBar()->addPermanentWidget(backgroundField_);
    connect(cancelExport_, &QPushButton::clicked, this, &TMainForm::CancelExport);
    // Escape stops a running export wherever the keyboard is in the window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        // Escape only cancels while the cancel button is visible; otherwise the key does nothing
        // here.
        if (cancelExport_->isVisible()) CancelExport();
    });
    connect(backgroundField_, &QPushButton::clicked, this, &TMainForm::ChooseBackground);
    connect(actStatusBar_, &QAction::triggered, this,
            [this] { TogglePanel(actStatusBar_, statusBar(), config_key::StatusBar); });
}

// Sets every visible string from the current language texts. It runs at construction and after
// each language change, and it also passes the new texts to the child panels.
void TMainForm::ApplyTexts() {
    const LanguageTexts& t = texts_;
    fileMenu_->setTitle(t.Text("IDS_MAINFORM_MENU_File"));
    actionMenu_->setTitle(t.Text("IDS_MAINFORM_MENU_Edit"));
    viewMenu_->setTitle(t.Text("IDS_MAINFORM_MENU_View"));
    languagesMenu_->setTitle(t.Text("IDS_MAINFORM_MENU_Item_Langs"));
    helpMenu_->setTitle(t.Text("IDS_MAINFORM_MENU_Help"));
    actPreview_->setText(t.Text("IDS_MAINFORM_MENU_Item_Preview"));
    actOpen_->setText(t.Text("IDS_MAINFORM_MENU_Item_Open"));
    actClose_->setText(t.Text("IDS_MAINFORM_MENU_Item_Close"));
    actSave_->setText(t.Text("IDS_MAINFORM_MENU_Item_Save"));
    actSaveAs_->setText(t.Text("IDS_MAINFORM_MENU_Item_SaveAs"));
    actExit_->setText(t.Text("IDS_MAINFORM_MENU_Item_Exit"));
    actReplace_->setText(t.Text("IDS_MAINFORM_MENU_Item_EditImages"));
    actEditTexts_->setText(t.Text("IDS_MAINFORM_MENU_Item_EditDynamicTexts"));
    actConvert_->setText(t.Text("IDS_MAINFORM_MENU_Item_ConvertFile"));
    actExportRes_->setText(t.Text("IDS_MAINFORM_MENU_Item_ExportRes"));
    actExportFla_->setText(t.Text("IDS_MAINFORM_MENU_Item_ExportFLA"));
    actToolbar_->setText(t.Text("IDS_MAINFORM_MENU_Item_Toolbar"));
    actStatusBar_->setText(t.Text("IDS_MAINFORM_MENU_Item_Statusbar"));
    actExplorer_->setText(t.Text("IDS_MAINFORM_MENU_Item_FileExplorerbar"));
    actInfo_->setText(t.Text("IDS_MAINFORM_MENU_Item_TagInfo"));
    actResources_->setText(t.Text("IDS_MAINFORM_MENU_Item_Resourcebar"));
    actHelp_->setText(t.Text("IDS_MAINFORM_MENU_Item_HelpContent"));
    actCompile_->setText(t.Text("IDS_MAINFORM_MENU_Item_CompileScript"));
    compileButton_->setText(t.Text("IDS_MAINFORM_MENU_Item_CompileScript"));
    soundPanel_->ApplyTexts();
    reopenMenu_->setTitle(t.Text("IDS_MAINFORM_MENU_Item_Reopen"));
    actAbout_->setText(t.Text("IDS_MAINFORM_MENU_Item_About"));
    actOriginalSize_->setText(t.Text("IDS_MAINFORM_Panel_NoScale_Hint"));
    actAutoFit_->setText(t.Text("IDS_MAINFORM_Panel_AutoFit_Hint"));
    explorerDock_->setWindowTitle(t.Text("IDS_DockPanel_FileExplorer_Title"));
    textsDock_->setWindowTitle(t.Text("IDS_DockPanel_DynamicTextList_Title"));
    resourcesDock_->setWindowTitle(t.Text("IDS_DockPanel_Resources_Title"));
    // The information dock's title is only set when it is empty, so a title already shown is kept;
    // ChooseLanguage sets the title first to force a new one.
    if (infoDock_->windowTitle().isEmpty()) infoDock_->setWindowTitle(t.Text("IDS_DockPanel_SWFInfo_Title"));
    upButton_->setToolTip(t.Text("IDS_DockPanel_Button_UpLevel_Hint"));
    viewsButton_->setToolTip(t.Text("IDS_DockPanel_Button_ViewStyle_Hint"));
    refreshButton_->setToolTip(t.Text("IDS_DockPanel_Button_Refresh_Hint"));
    viewList_->setText(t.Text("IDS_DockPanel_PopupMenu_ViewList"));
    viewReport_->setText(t.Text("IDS_DockPanel_PopupMenu_ViewReport"));
    // These tooltips are fixed English text and do not follow the chosen language.
    fileReport_->setToolTip(QStringLiteral("double click flash file to parse!"));
    fileListView_->setToolTip(fileReport_->toolTip());
    filter_->setPlaceholderText(t.Text("IDS_ResourceTree_Filter"));
    findEdit_->setPlaceholderText(t.Text("IDS_ScriptView_Find"));
    info_->setHeaderLabels(
        {t.Text("IDS_Listview_TagInfo_Columns_Properties"), t.Text("IDS_Listview_TagInfo_Columns_Value")});
    frames_->setHeaderLabels(
        {t.Text("IDS_Listview_FrameInfo_Columns_Layer"), t.Text("IDS_Listview_FrameInfo_Columns_CharID"),
         t.Text("IDS_Listview_FrameInfo_Columns_Name"), t.Text("IDS_Listview_FrameInfo_Columns_Position"),
         t.Text("IDS_Listview_FrameInfo_Columns_Scale"), t.Text("IDS_Listview_FrameInfo_Columns_Spin"),
         t.Text("IDS_Listview_FrameInfo_Columns_Color")});
    ApplyStepTips();
    backgroundLabel_->setText(t.Text("IDS_StatusBar_BackgroundColor"));
    cancelExport_->setText(t.Text("IDS_Button_CancelExport"));
    convertBar_->ApplyTexts();
    rebuildBar_->ApplyTexts();
    textPanel_->ApplyTexts();
    // The status only goes back to "ready" when neither parsing nor exporting is running, so
    // progress text is not overwritten by a language change.
    if (!parsing_ && !IsExporting()) status_->setText(t.Text("IDS_StatusBar_Status_Ready"));
    UpdateReopenMenu();
}

void TMainForm::FillLanguagesMenu() {
    // clear() deletes the actions the menu owns, and the old group is deleted before a new one is
    // made, so repeated fills do not pile up stale entries.
    languagesMenu_->clear();
    delete languageGroup_;
    languageGroup_ = new QActionGroup(this);
    for (const QString& file : paths_.LanguageFileNames()) {
        QAction* a = languagesMenu_->addAction(QFileInfo(file).completeBaseName());
        a->setObjectName(QStringLiteral("language_") + QFileInfo(file).completeBaseName());
        a->setCheckable(true);
        // The entry whose file name matches the saved language file, ignoring case, is checked;
        // the group keeps at most one entry checked.
        a->setChecked(file.compare(settings_.languageFile, Qt::CaseInsensitive) == 0);
        languageGroup_->addAction(a);
        // The file name is captured by value, so each entry chooses its own language.
        connect(a, &QAction::triggered, this, [this, file] { ChooseLanguage(file); });
    }
}

// Switches the language: it saves the choice, reloads the texts and rebuilds the menu so the check
// mark moves.
void TMainForm::ChooseLanguage(const QString& fileName) {
    const QString path = paths_.LanguageFile(fileName);
    // If the file is missing, the settings, the texts and the menu all stay unchanged.
    if (!QFileInfo(path).isFile()) return; // it has gone: nothing changes
    settings_.languageFile = fileName;
    AppSettings::Write(paths_.settingsFile, config_key::LanguageFile, fileName);
    texts_.Load(path);
    FillLanguagesMenu();
    // With a parsed movie open, the translated views are rebuilt. Unchecking Edit Texts emits
    // toggled, so EditDynamicTexts also ends editing; the explorer comes back if its panel is
    // switched on.
    if (!openPath_.isEmpty() && !parsing_) {
        textsDock_->hide();
        actEditTexts_->setChecked(false);
        if (actExplorer_->isChecked()) explorerDock_->show();
        FillMovieInfo(QString());
        BuildResourceTree(tree_, session_->Main(), texts_);
        // Rebuilding the tree drops the filter, so the current filter text is applied again.
        FilterResourceTree(tree_, filter_->text());
        textPanel_->Fill(session_->Main());
    }
    // Set before ApplyTexts so the empty-title check there does not keep the old language's title.
    infoDock_->setWindowTitle(texts_.Text("IDS_DockPanel_SWFInfo_Title"));
    ApplyTexts();
}

// Copies the saved panel flags into the check marks and visibility, without writing anything back.
void TMainForm::ApplyPanelSettings() {
    actToolbar_->setChecked(settings_.toolbar);
    toolbar_->setVisible(settings_.toolbar);
    actStatusBar_->setChecked(settings_.statusBar);
    statusBar()->setVisible(settings_.statusBar);
    actExplorer_->setChecked(settings_.fileExplorer);
    explorerDock_->setVisible(settings_.fileExplorer);
    actInfo_->setChecked(settings_.informationBar);
    infoDock_->setVisible(settings_.informationBar);
    actResources_->setChecked(settings_.resourceBar);
    resourcesDock_->setVisible(settings_.resourceBar);
    fileViews_->setCurrentWidget(settings_.reportView ? static_cast<QWidget*>(fileReport_) : fileListView_);
}

// By the time this runs, the trigger has already flipped the action's check state, so the panel
// follows the action and the new state is saved under key.
void TMainForm::TogglePanel(QAction* action, QWidget* panel, const QString& key) {
    const bool on = action->isChecked();
    panel->setVisible(on);
    AppSettings::WriteFlag(paths_.settingsFile, key, on);
}

// Sets both scale check marks, the player's mode when there is a player, and redraws the still
// frame in the new mode when stepping through a visible frame.
void TMainForm::SetScaleMode(bool originalSize, bool write) {
    actOriginalSize_->setChecked(originalSize);
    actAutoFit_->setChecked(!originalSize);
    settings_.originalSize = originalSize;
#ifdef PELGRAVE_HAVE_PLAYER
    if (player_) player_->SetOriginalSize(originalSize);
#endif
    // Frame number is the slider value plus one, matching the play bar's rule.
    if (stepping_ && playerScroll_->isVisible()) ShowFrame(frameSlider_->value() + 1);
    if (write) AppSettings::WriteFlag(paths_.settingsFile, config_key::ScaleMode, originalSize);
}

// Shows a warning without blocking: lastMessage_ keeps the full text plus detail, and stderr gets
// one line with newlines turned into " / ", cut to 400 characters.
void TMainForm::ShowMessage(const QString& text, const QString& detail) {
    lastMessage_ = detail.isEmpty() ? text : text + QLatin1Char('\n') + detail;
    // Said on the terminal too, in one line, for people and scripts that
    // start the program there.
    std::fprintf(stderr, "pelgrave: %s\n",
                 qUtf8Printable(QString(text).replace(QLatin1Char('\n'), QStringLiteral(" / ")).left(400)));
    // A text too long for a box keeps its first lines; the whole goes into
    // the scrollable detail area, so the box never outgrows the screen.
    constexpr int kMaxLines = 12, kMaxChars = 1200;
    QString shown = text, more = detail;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // For example, a 20-line text shows its first 12 lines (at most 1200 characters), then "...",
    // then a see-details hint; the detail area gets the whole text followed by any detail.
    if (lines.size() > kMaxLines || text.size() > kMaxChars) {
        shown = lines.mid(0, kMaxLines).join(QLatin1Char('\n')).left(kMaxChars) + QStringLiteral("\n...\n") +
                texts_.Text("IDS_MessageBox_SeeDetails");
        more = detail.isEmpty() ? text : text + QLatin1Char('\n') + detail;
    }
    // One non-modal box, so a message never blocks the engine's events.
    if (!messageBox_) {
        // The box is deleted when it is closed, so the next message after a close builds a new
        // one; while it is open, each new message replaces its text.
        messageBox_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Pelgrave"), shown, QMessageBox::Ok, this);
        messageBox_->setObjectName(QStringLiteral("pelgraveMessage"));
        messageBox_->setModal(false);
        messageBox_->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        messageBox_->setText(shown);
    }
    messageBox_->setDetailedText(more);
    messageBox_->show();
}

// Redraws only for resizes of the player's viewport, while stepping in Auto Fit mode with a frame
// on screen; every event is still passed on to the base class.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Auto Fit draws the still frame again for the new room.
    if (watched == playerScroll_->viewport() && event->type() == QEvent::Resize && stepping_ &&
        !settings_.originalSize && playerScroll_->isVisible() && !playerView_->pixmap().isNull())
        QTimer::singleShot(0, this, [this] { ShowFrame(frameSlider_->value() + 1); });
    return QMainWindow::eventFilter(watched, event);
}

// Returns the centre to an empty player page: it pauses and hides any player, disables Play,
// resets the background and shows the hint text.
void TMainForm::ShowEmptyPlayArea() {
#ifdef PELGRAVE_HAVE_PLAYER
    if (player_) {
        player_->Pause();
        player_->hide();
    }
#endif
    playing_ = false;
    playButton_->setEnabled(false);
    playerView_->setPalette(QPalette());
    playerView_->setText(texts_.Text("IDS_Player_EmptyHint"));
    playerScroll_->show();
    ShowPage(playerPage_);
}

namespace {
// An empty result means no player directory was found; builds without the player always give an
// empty result.
QString PlayerDir() {
#ifdef PELGRAVE_HAVE_PLAYER
    return RufflePlayer::FindPlayerDir();
#else
    return QString();
#endif
}
} // namespace

// Records the user's permission to run the player unsandboxed and updates the notice at once.
void TMainForm::AllowUnsandboxedPlayer(bool allow) {
    unsandboxedChosen_ = allow;
    UpdatePlayerNotice();
}

// The notice is hidden while a player exists. After one start attempt it is left as it is, because
// the failure handler has set its text. Otherwise ChoosePlayer decides, and a null text key hides
// the notice.
void TMainForm::UpdatePlayerNotice() {
    if (player_) {
        playerNotice_->hide();
        return;
    }
    if (playerTried_) return; // it stopped, and the notice says so
    const PlayerChoice choice = ChoosePlayer(
        CurrentPlayerConditions(!PlayerDir().isEmpty(), unsandboxedChosen_ || settings_.unsandboxedPlayer));
    const char* key = PlayerOffTextKey(choice);
    playerNotice_->setText(key ? texts_.Text(key) : QString());
    playerNotice_->setVisible(key != nullptr);
}

// Creates the web player at most once per run, since playerTried_ is set before creating it; it
// returns null when the choice does not allow a player, after a failure, or in builds without the
// player.
RufflePlayer* TMainForm::EnsurePlayer() {
    UpdatePlayerNotice();
#ifdef PELGRAVE_HAVE_PLAYER
    const QString dir = PlayerDir();
    const PlayerChoice choice =
        ChoosePlayer(CurrentPlayerConditions(!dir.isEmpty(), unsandboxedChosen_ || settings_.unsandboxedPlayer));
    if (player_ || playerTried_ || !PlayerMayRun(choice)) return player_;
    playerTried_ = true;
    // Read when the browser starts, i.e. with the first player.
    if (choice == PlayerChoice::OnUnsandboxed) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    player_ = new RufflePlayer(dir);
    player_->hide();
    // Index 1 puts the player between the notice (index 0) and the still-frame scroll area.
    static_cast<QVBoxLayout*>(playerPage_->layout())->insertWidget(1, player_, 1);
    // On failure the player is removed for good, since playerTried_ stays true; the still frames
    // come back and the current frame is redrawn if stepping is active.
    connect(player_, &RufflePlayer::Failed, this, [this] {
        // Back to still frames for the rest of the run.
        player_->hide();
        player_->deleteLater();
        player_ = nullptr;
        playing_ = false;
        playButton_->setEnabled(false);
        playerNotice_->setText(texts_.Text("IDS_Player_Off_Failed"));
        playerNotice_->show();
        playerScroll_->show();
        if (stepping_) ShowFrame(frameSlider_->value() + 1);
    });
    // Connected only once, because only the first successful creation reaches this point. Each
    // click flips playing_; playing hides the still frame and shows the player.
    connect(playButton_, &QToolButton::clicked, this, [this] {
        if (!player_) return;
        playing_ = !playing_;
        if (playing_) {
            // Back from a still frame to the player.
            playerScroll_->hide();
            player_->show();
            player_->Play();
        } else {
            player_->Pause();
        }
        playButton_->setIcon(style()->standardIcon(playing_ ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    });
#endif
    return player_;
}

// Reuses the dialog found by its object name. Close only hides it, so reopening keeps the page
// that was being read.
void TMainForm::ShowHelp() {
    // The bundled manual inside the program: it needs no browser or desktop
    // handler; its links to other pages go to the desktop's handler.
    auto* viewer = findChild<QDialog*>(QStringLiteral("helpViewer"));
    if (!viewer) {
        viewer = new QDialog(this);
        viewer->setObjectName(QStringLiteral("helpViewer"));
        viewer->setWindowTitle(texts_.Text("IDS_Help_Title"));
        auto* layout = new QVBoxLayout(viewer);
        auto* browser = new QTextBrowser;
        browser->setObjectName(QStringLiteral("helpBrowser"));
        browser->setOpenLinks(false);
        connect(browser, &QTextBrowser::anchorClicked, this, [this, browser](const QUrl& url) {
            // Relative and file links open inside the viewer; any other scheme goes to openUrl_.
            if (url.isRelative() || url.scheme() == QLatin1String("file")) browser->setSource(url);
            else openUrl_(url);
        });
        // With no help file path, the viewer shows a translated "help missing" text instead of
        // loading a page.
        if (paths_.helpFile.isEmpty()) browser->setPlainText(texts_.Text("IDS_Help_Missing"));
        else browser->setSource(QUrl::fromLocalFile(paths_.helpFile));
        layout->addWidget(browser);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
        connect(buttons, &QDialogButtonBox::rejected, viewer, &QDialog::hide);
        layout->addWidget(buttons);
        viewer->resize(720, 600);
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

// The seek tooltips get a reason suffix only for an opened, fully parsed movie that is not being
// stepped through and has no renderer.
void TMainForm::ApplyStepTips() {
    const LanguageTexts& t = texts_;
    // Only a parsed movie the renderer cannot step through says why.
    const bool rendererMissing = !stepping_ && !openPath_.isEmpty() && !parsing_ && !(session_ && session_->Render());
    const QString noSeek = rendererMissing ? t.Text("IDS_Player_NoSeek") : QString();
    const QString suffix = noSeek.isEmpty() ? QString() : QStringLiteral(" - ") + noSeek;
    // With a player, Play's tooltip follows playing_ (Pause while playing); without one, it gets
    // the same suffix as the step buttons.
    playButton_->setToolTip(
        player_ ? t.Text(playing_ ? "IDS_MAINFORM_Controlbar_Hint_Pause" : "IDS_MAINFORM_Controlbar_Hint_Play")
                : t.Text("IDS_MAINFORM_Controlbar_Hint_Play") + suffix);
    backButton_->setToolTip(t.Text("IDS_MAINFORM_Controlbar_Hint_Fallback") + suffix);
    forwardButton_->setToolTip(t.Text("IDS_MAINFORM_Controlbar_Hint_FastForward") + suffix);
    frameSlider_->setToolTip(noSeek);
    frameLabel_->setToolTip(noSeek);
}

void TMainForm::ShowPage(QWidget* page) { pages_->setCurrentWidget(page); }
QWidget* TMainForm::CentrePage() const { return pages_->currentWidget(); }

// Joins the parts with " :: ", so {"a.swf", "Shape 3"} becomes "a.swf :: Shape 3".
void TMainForm::SetCaption(const QStringList& parts) { caption_->setText(parts.join(QStringLiteral(" :: "))); }
QString TMainForm::CenterCaption() const { return caption_->text(); }
QString TMainForm::StatusText() const { return status_->text(); }
QString TMainForm::BackgroundText() const { return backgroundField_->text(); }

// Rebuilds the reopen entries from recent_ in order, each opening its own path; the menu is
// disabled when the list is empty.
void TMainForm::UpdateReopenMenu() {
    reopenMenu_->clear();
    for (const QString& path : recent_) {
        QAction* a = reopenMenu_->addAction(path);
        connect(a, &QAction::triggered, this, [this, path] { OpenMovie(path); });
    }
    reopenMenu_->setEnabled(!recent_.isEmpty());
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A Cancel answer keeps the window open and the movie loaded; any other answer closes the
    // engine's file and lets the window close.
    if (AskSaveIfModified() == SaveAnswer::Cancel) {
        event->ignore();
        return;
    }
    if (session_ && session_->Main()) session_->Main()->CloseFile();
    event->accept();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts any drag that carries URLs; dropEvent then decides whether it can use them.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL is used, and only if it is a local file; extra files are ignored, and a
    // non-local first URL drops nothing.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    OpenMovie(urls.first().toLocalFile());
}

} // namespace pelgrave
