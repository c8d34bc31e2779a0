// The desktop program driven as a person would: settings and languages, the
// whole road from opening a movie to saving a replaced image, and screenshots
// of a corpus movie.
#include <QAction>
#include <algorithm>
#include <filesystem>
#include <vector>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QDir>
#include <QDirIterator>
#include <QFileSystemModel>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QFileDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QtEndian>
#include <QFontMetricsF>

#include "frontend/app_settings.h"
#include "frontend/action_bars.h"
#include "frontend/dynamic_text_panel.h"
#include "frontend/engine_session.h"
#include "frontend/export_res_form.h"
#include "frontend/sound_panel.h"
#include "frontend/ini_file.h"
#include "frontend/language_keys.h"
#include "frontend/language_texts.h"
#include "frontend/item_info.h"
#include "frontend/main_form.h"
#include "frontend/player_choice.h"
#include "frontend/resource_tree.h"
#include "movie_fixture.h"
#include "support/test_support.h"
#include "window_test_support.h"

using namespace pelgrave;
using namespace pelgrave::test;

namespace {

// Upper bound, 30 000 ms, for the waits on a parse, an export or the idle state in these tests; a
// wait that runs out makes the check around it fail instead of letting the run hang.
constexpr int kWaitMs = 30000;

// Looks up a row of the information list by its caption in column 0 and gives the value in column
// 1 of the first match. When no row has that caption it returns "<missing name>", so a failing
// QCOMPARE prints which row was absent instead of an empty string that could pass for an empty
// value.
QString InfoValue(QTreeWidget* info, const QString& name) {
    for (int i = 0; i < info->topLevelItemCount(); ++i)
        if (info->topLevelItem(i)->text(0) == name) return info->topLevelItem(i)->text(1);
    return QStringLiteral("<missing %1>").arg(name);
}

// Lists the files below dir, in subfolders too, as paths relative to dir, e.g.
// "<dir>/image/image2.swf" becomes "image/image2.swf". Folders themselves are not listed, and the
// sort makes comparisons with literal lists independent of the order the iterator walks the disk.
QStringList FilesUnder(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Waits until the window has parsed the movie and made its thumbnails.
bool WaitIdle(TMainForm& w) {
    // qWaitFor keeps the event loop running between polls, so queued parse and export work can go
    // on while this waits; it returns false once kWaitMs pass with either flag still set.
    return QTest::qWaitFor([&] { return !w.IsParsing() && !w.IsExporting(); }, kWaitMs);
}

} // namespace

// Qt Test runs each private slot below as one test, with init before it and cleanup after it. Each
// test builds its own window through NewWindow and drives it with clicks, keys and triggered
// actions; dialogs that would block are answered ahead of time by handlers registered with
// OnNextModal or OnNextModalOf before the action that opens them.
class PelgraveTest : public QObject {
    Q_OBJECT

private:
    // Each test gets its own XDG folders.
    std::unique_ptr<QTemporaryDir> home_;
    // Path of the fixture movie that init writes afresh under the temporary home before each test,
    // in a "movies" folder. wholeRoad saves a replaced image into this very file, so starting each
    // test from a new copy keeps the tests apart.
    QString movie_;
    // URLs the window asked to open; NewWindow swaps the window's opener for one that appends
    // here, so tests can check that nothing was opened outside the program, as after an export
    // with opening turned off or after Help.
    QStringList opened_;

    // Out-parameter for get_IsModified in dynamicTextEditsAfterAPause; it starts false so the
    // first check sees only what the engine wrote.
    tarnel::VARIANT_BOOL modified_ = tarnel::VARIANT_FALSE;

    // The engine's text item at index 0, taken from the session's main object; the fixture has one
    // edit text, so index 0 is Dynamic Text 4. The helpers below read from this item rather than
    // from the panel, so they show what has reached the engine.
    static tarnel::ComPtr<tarnel::com::IFlashText> TextItem(TMainForm& w) {
        tarnel::ComPtr<tarnel::com::IFlashText> text;
        w.Session()->Main()->get_FlashTextItem(0, text.Put());
        return text;
    }
    // Reads the text through a Bstr out-parameter and turns it into a QString with FromBstr; used
    // to tell whether a typed edit has been sent yet.
    static QString TextOf(TMainForm& w) {
        tarnel::Bstr s;
        TextItem(w)->get_TextString(s.Put());
        return FromBstr(s);
    }
    // The alpha byte of the text's colour as the engine holds it, widened to int for QCOMPARE and
    // for qWaitFor predicates.
    static int AlphaOf(TMainForm& w) {
        uint8_t a = 0;
        TextItem(w)->get_ColorA(&a);
        return a;
    }

    // Builds the window from AppPaths::FromEnvironment, so it takes its folders from the XDG
    // variables init set, and records URL requests in opened_ instead of passing them on. The
    // window is shown because several checks ask isVisible. Tests that let one window go out of
    // scope and then build another read back what the first one left in the settings.
    std::unique_ptr<TMainForm> NewWindow() {
        auto w = std::make_unique<TMainForm>(AppPaths::FromEnvironment());
        w->SetUrlOpener([this](const QUrl& url) { opened_ << url.toString(); });
        w->show();
        return w;
    }

    // Answers the next export dialog: the folder, each kind's format (by its
    // index, checked against the text it starts with when one is given), no
    // opening of the folder afterwards, then Export.
    struct FormatChoice {
        // Which combo box of the dialog to set, passed to FormatBox.
        TExportResForm::Kind kind;
        // Position to select with setCurrentIndex, counted from the top of that box's list.
        int index;
        // Prefix the selected entry's text must start with, e.g. "SVG"; nullptr skips the check
        // and takes the index as it is.
        const char* startsWith;
    };
    // Only registers a handler for the next modal window, so it must be called before the action
    // that opens the export dialog. The lambda captures out and choices by value because it runs
    // later, inside that action's modal loop, after this function has returned and its parameters
    // are gone.
    static void ExportWithFormats(const QString& out, std::vector<FormatChoice> choices) {
        OnNextModal([out, choices](QWidget* modal) {
            auto* form = qobject_cast<TExportResForm*>(modal);
            // A failing QVERIFY here records the failure and returns from the lambda, not from the
            // test function.
            QVERIFY(form);
            form->PathEdit()->setText(out);
            for (const FormatChoice& c : choices) {
                QComboBox* box = form->FormatBox(c.kind);
                // The index picks the format and the prefix check confirms it is the one meant, so
                // a reordered format list fails here with the entry's text printed instead of
                // silently writing files of another kind.
                box->setCurrentIndex(c.index);
                if (c.startsWith)
                    QVERIFY2(box->currentText().startsWith(QLatin1String(c.startsWith)),
                             qPrintable(box->currentText()));
            }
            // With opening afterwards turned off the export does not call the URL opener, which
            // lets tests expect opened_ to stay empty.
            form->findChild<QCheckBox*>(QStringLiteral("openAfterExport"))->setChecked(false);
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("exportOk")), Qt::LeftButton);
        });
    }

    // Opens a movie and waits until it is parsed and the window is idle.
    static bool OpenAndWait(TMainForm& w, const QString& path) {
        // The spy is attached before OpenMovie so the signal is recorded from the start. Unlike
        // OpenFixture this does not look at the signal's first argument, so it returns true once
        // parsing has ended and the window is idle, whether or not the parse succeeded.
        QSignalSpy parsed(&w, &TMainForm::ParseFinished);
        if (!w.OpenMovie(path)) return false;
        return parsed.wait(kWaitMs) && WaitIdle(w);
    }

    // Opens movie_ like OpenAndWait but also requires the first argument of the first
    // ParseFinished to be true, i.e. the parse succeeded, before waiting for idle.
    bool OpenFixture(TMainForm& w) {
        QSignalSpy parsed(&w, &TMainForm::ParseFinished);
        if (!w.OpenMovie(movie_)) return false;
        return parsed.wait(kWaitMs) && parsed.first().first().toBool() && WaitIdle(w);
    }

private slots:
    // Runs before each test. A fresh temporary folder becomes the home of the config, data and
    // shared data folders, so settings land in config/pelgrave and language files in
    // data/pelgrave/Langs inside it, and no test sees what an earlier one saved.
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        // These must be set before any window is built, since NewWindow reads its folders from the
        // environment; main turns off QStandardPaths test mode so Qt uses them as given.
        qputenv("XDG_CONFIG_HOME", (home_->path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (home_->path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_DATA_DIRS", (home_->path() + QStringLiteral("/shared")).toUtf8());
        // The movie gets a folder of its own, which wholeRoad uses as the file list's root and,
        // through a path below the movie file, as a folder that cannot be made.
        movie_ = home_->path() + QStringLiteral("/movies/fixture.swf");
        QDir().mkpath(QFileInfo(movie_).path());
        QVERIFY(WriteFixtureMovie(movie_));
        // Cleared so a URL recorded in an earlier test does not count against this one.
        opened_.clear();
    }

    // Checks what a first start writes: a Config.ini naming English.lng and holding the panel and
    // scale keys, and an English.lng with each language key's English text. The listing of the
    // program's own folder, taken before and compared after, shows nothing is written beside the
    // executable.
    void settingsAndEnglishFileAppearInXdgFolders() {
        const QStringList besideBefore = QDir(QCoreApplication::applicationDirPath()).entryList();
        { auto w = NewWindow(); }
        // The window in the braces above has been destroyed by now, so what it saves is on disk
        // before the files are read.
        const QString config = home_->path() + QStringLiteral("/config/pelgrave/Config.ini");
        const QString english = home_->path() + QStringLiteral("/data/pelgrave/Langs/English.lng");
        IniFile settings;
        QVERIFY(settings.Load(config));
        QCOMPARE(settings.Value(QStringLiteral("Config"), QStringLiteral("LanguageFile")),
                 QStringLiteral("English.lng"));
        // Only the presence of these five keys is checked, not their values.
        for (const QString& key : {config_key::FileExplorer, config_key::InformationBar, config_key::ResourceBar,
                                   config_key::ReportView, config_key::ScaleMode})
            QVERIFY2(settings.Has(QStringLiteral("Config"), key), qPrintable(key));
        IniFile language;
        QVERIFY(language.Load(english));
        // Each key listed by LanguageKeys must be in the file under [Language] with exactly its
        // built-in English text.
        for (const LanguageKey& k : LanguageKeys())
            QCOMPARE(language.Value(QStringLiteral("Language"), QString::fromUtf8(k.key)),
                     QString::fromUtf8(k.english));
        QCOMPARE(QDir(QCoreApplication::applicationDirPath()).entryList(), besideBefore);
    }

    // Two windows in turn: the first turns the explorer panel off and Auto Fit on, the second must
    // start with those choices and with Original Size unchecked.
    void panelTogglesAndScaleModeSurviveARestart() {
        {
            // In a fresh home the explorer starts checked, so the trigger below turns it off.
            auto w = NewWindow();
            QVERIFY(w->FindAction(QStringLiteral("actExplorer"))->isChecked());
            w->FindAction(QStringLiteral("actExplorer"))->trigger();
            w->FindAction(QStringLiteral("actAutoFit"))->trigger();
        }
        auto w = NewWindow();
        QVERIFY(!w->FindAction(QStringLiteral("actExplorer"))->isChecked());
        QVERIFY(!w->FindAction(QStringLiteral("actOriginalSize"))->isChecked());
        QVERIFY(w->FindAction(QStringLiteral("actAutoFit"))->isChecked());
        IniFile settings;
        QVERIFY(settings.Load(home_->path() + QStringLiteral("/config/pelgrave/Config.ini")));
        // Auto Fit is stored as "0" under a key read here exactly as written, trailing space
        // included.
        QCOMPARE(settings.Value(QStringLiteral("Config"), QStringLiteral("Scale Mode ")), QStringLiteral("0"));
    }

    // Writes Marked.lng with each text prefixed "X-", switches to it with a movie open, and checks
    // actions, tree captions, the list header and the saved choice. One key is left out, so the
    // same run also shows that a missing key falls back to English.
    void languageSwitchChangesEveryCaption() {
        const QString langs = home_->path() + QStringLiteral("/data/pelgrave/Langs");
        QDir().mkpath(langs);
        IniFile marked;
        for (const LanguageKey& k : LanguageKeys()) {
            if (QByteArray(k.key) == "IDS_StatusBar_Status_Ready") continue; // falls back to English
            marked.SetValue(QStringLiteral("Language"), QString::fromUtf8(k.key),
                            QStringLiteral("X-") + QString::fromUtf8(k.english));
        }
        // Saved in the Langs data folder, where the window finds the languages it offers.
        QVERIFY(marked.Save(langs + QStringLiteral("/Marked.lng")));
        auto w = NewWindow();
        QVERIFY(OpenFixture(*w));
        // The menu action for a language file is named "language_" followed by the file's base
        // name, here Marked.
        QAction* marker = w->findChild<QAction*>(QStringLiteral("language_Marked"));
        QVERIFY(marker);
        marker->trigger();
        // Only actions whose object names start with "act" are checked; the language actions are
        // named "language_..." and are skipped.
        for (QAction* a : w->findChildren<QAction*>()) {
            if (!a->objectName().startsWith(QStringLiteral("act"))) continue;
            QVERIFY2(a->text().startsWith(QStringLiteral("X-")),
                     qPrintable(a->objectName() + QStringLiteral(": ") + a->text()));
        }
        // Tree captions are rebuilt in the new language with the count still appended to the
        // category, e.g. "X-Image" plus "(2)" gives "X-Image(2)", and item names take the prefix
        // before their id, as in "X-Dynamic Text 4".
        QTreeWidget* tree = w->ResourceTree();
        QVERIFY(FindNode(tree, {QStringLiteral("X-Image(2)"), QStringLiteral("X-Image 1")}));
        QVERIFY(FindNode(tree, {QStringLiteral("X-Text(1)"), QStringLiteral("X-Dynamic Text 4")}));
        QCOMPARE(w->InfoList()->headerItem()->text(0), QStringLiteral("X-Properties"));
        // The status bar key was left out of Marked.lng, so it still reads the English "Ready".
        QCOMPARE(w->StatusText(), QStringLiteral("Ready"));
        IniFile settings;
        QVERIFY(settings.Load(home_->path() + QStringLiteral("/config/pelgrave/Config.ini")));
        QCOMPARE(settings.Value(QStringLiteral("Config"), QStringLiteral("LanguageFile")),
                 QStringLiteral("Marked.lng"));
    }

    // Each key is given the same string of stray placeholders. Format must then ignore that
    // translation and use the English text with the arguments filled in, e.g. the argument "movie"
    // gives "Save changes to flash <movie>?", and "3", "7" give "3 of 7".
    void hostileTranslationFallsBackToEnglish() {
        const QString path = home_->path() + QStringLiteral("/hostile.lng");
        IniFile hostile;
        const QString evil = QStringLiteral("%s%d%x%1%9%99%0%%%n%");
        for (const LanguageKey& k : LanguageKeys())
            hostile.SetValue(QStringLiteral("Language"), QString::fromUtf8(k.key), evil);
        QVERIFY(hostile.Save(path));
        LanguageTexts texts;
        QVERIFY(texts.Load(path));
        QCOMPARE(texts.Format("IDS_MessageBox_SaveFiles", {QStringLiteral("movie")}),
                 QStringLiteral("Save changes to flash <movie>?"));
        QCOMPARE(texts.Format("IDS_StatusBar_Status_Progress", {QStringLiteral("3"), QStringLiteral("7")}),
                 QStringLiteral("3 of 7"));
        // A translation with the right placeholders is used, in its own order.
        IniFile good;
        // Worked example of reordering: with "%2 dont %1" and the arguments 3 and 7, %2 takes 7
        // and %1 takes 3, giving "7 dont 3".
        good.SetValue(QStringLiteral("Language"), QStringLiteral("IDS_StatusBar_Status_Progress"),
                      QStringLiteral("%2 dont %1"));
        good.SetValue(QStringLiteral("Language"), QStringLiteral("IDS_MessageBox_SaveFiles"),
                      QStringLiteral("Sauver <%s> ? 100%%"));
        // Saving over the same path and loading it again into the same LanguageTexts replaces the
        // hostile texts.
        QVERIFY(good.Save(path));
        QVERIFY(texts.Load(path));
        QCOMPARE(texts.Format("IDS_StatusBar_Status_Progress", {QStringLiteral("3"), QStringLiteral("7")}),
                 QStringLiteral("7 dont 3"));
        // In the %s form the argument is put in as it is, so an argument "%1" stays "%1" and is
        // not expanded a second time, while "%%" in the translation becomes a single "%".
        QCOMPARE(texts.Format("IDS_MessageBox_SaveFiles", {QStringLiteral("%1")}),
                 QStringLiteral("Sauver <%1> ? 100%"));
        // The whole window built from the hostile file.
        const QString langs = home_->path() + QStringLiteral("/data/pelgrave/Langs");
        QDir().mkpath(langs);
        // The hostile file is also put into the Langs folder so the whole window can be switched
        // to it.
        QVERIFY(hostile.Save(langs + QStringLiteral("/Hostile.lng")));
        auto w = NewWindow();
        QVERIFY(OpenFixture(*w));
        // Chosen by file name rather than through the menu action; the only check is that the
        // window still holds its one movie root after building its captions from this file.
        w->ChooseLanguage(QStringLiteral("Hostile.lng"));
        QVERIFY(w->ResourceTree()->topLevelItemCount() == 1);
    }

    // A preview fills the information rows from the header alone, one frame and background 204080,
    // while the resource tree stays empty because nothing is parsed. A file that does not exist
    // makes PreviewMovie return false with its own message.
    void previewReadsTheHeaderOnly() {
        auto w = NewWindow();
        QVERIFY(w->PreviewMovie(movie_));
        QTest::qWait(300); // any engine error would have arrived by now
        QCOMPARE(w->LastMessage(), QString());
        QCOMPARE(InfoValue(w->InfoList(), "Frame Count"), QStringLiteral("1"));
        QCOMPARE(InfoValue(w->InfoList(), "Background color"), QStringLiteral("204080"));
        QCOMPARE(w->ResourceTree()->topLevelItemCount(), 0);
        QVERIFY(!w->PreviewMovie(home_->path() + QStringLiteral("/nothing.swf")));
        QCOMPARE(w->LastMessage(), QStringLiteral("File doesn't exist!"));
    }

    // The movie written here must fail to parse. Two outcomes are accepted: OpenMovie refuses at
    // once with the corrupted-file text followed by " (bad.swf): ", and the test ends there; or it
    // starts a parse whose ParseFinished carries false and whose status starts with "The movie
    // could not be read". Either way Open must stay enabled.
    void failedParseSaysSo() {
        const QString bad = home_->path() + QStringLiteral("/movies/bad.swf");
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A compressed movie whose body is no zlib stream.
        file.write(QByteArray("CWS\x0a\x00\x10\x00\x00", 8) + QByteArray(64, '\x7f'));
        file.close();
        auto w = NewWindow();
        QSignalSpy parsed(w.get(), &TMainForm::ParseFinished);
        // After a refusal no parse is waited for, hence the early return.
        if (!w->OpenMovie(bad)) {
            QVERIFY2(w->LastMessage().startsWith(w->Texts().Text("IDS_MessageBox_CorruptedFile") +
                                                 QStringLiteral(" (bad.swf): ")),
                     qPrintable(w->LastMessage()));
            return;
        }
        QVERIFY(parsed.wait(kWaitMs));
        QCOMPARE(parsed.first().first().toBool(), false);
        QVERIFY2(w->StatusText().startsWith(QStringLiteral("The movie could not be read")),
                 qPrintable(w->StatusText()));
        QVERIFY(w->FindAction(QStringLiteral("actOpen"))->isEnabled());
    }

    // Each bad file gets one message that names what is wrong with it.
    void badFilesSayWhatIsWrong() {
        // Three bad inputs, each in a new window so messages do not carry over: a text file and an
        // empty file that OpenMovie refuses, and the fixture without its last 40 bytes, which
        // opens and is reported cut short once its parse ends.
        QFile good(movie_);
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray bytes = good.readAll();
        struct Case {
            const char* name;
            QByteArray content;
            bool opens;
            const char* says;
        };
        // says is a piece of text the last message must contain, and opens is what OpenMovie must
        // return for that file.
        const Case cases[] = {
            {"text.swf", QByteArray("just some text\n"), false, "(text.swf): not a movie"},
            {"empty.swf", QByteArray(), false, "(empty.swf): the file is empty"},
            {"cut.swf", bytes.left(bytes.size() - 40), true, "The movie is cut short at byte "},
        };
        for (const Case& c : cases) {
            const QString path = home_->path() + QLatin1Char('/') + QLatin1String(c.name);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(c.content);
            file.close();
            auto w = NewWindow();
            QSignalSpy parsed(w.get(), &TMainForm::ParseFinished);
            QCOMPARE(w->OpenMovie(path), c.opens);
            // Only a file that OpenMovie accepted has a parse to wait for.
            if (c.opens) QVERIFY(parsed.wait(kWaitMs));
            QVERIFY2(w->LastMessage().contains(QLatin1String(c.says)),
                     qPrintable(c.name + QStringLiteral(": ") + w->LastMessage()));
            // Waiting for idle lets any background work for this file finish before the window is
            // destroyed at the end of the iteration.
            QVERIFY(WaitIdle(*w));
            QVERIFY(w->FindAction(QStringLiteral("actOpen"))->isEnabled());
        }
    }

    // One window taken through opening, browsing, filtering, checking, exporting, replacing,
    // saving and reopening. The steps build on each other: the replaced image is saved into the
    // fixture file and then found again after reopening, so their order cannot be changed freely.
    void wholeRoad() {
        auto w = NewWindow();
        // Double click the movie in the file list.
        QTreeView* files = w->FileList();
        // The file list's model is a QFileSystemModel, which fills itself in the background; the
        // test points it at the movie's folder and then waits.
        QFileSystemModel* model = qobject_cast<QFileSystemModel*>(files->model());
        QVERIFY(model);
        model->setRootPath(QFileInfo(movie_).path());
        files->setRootIndex(model->index(QFileInfo(movie_).path()));
        // The movie's row must exist and have a valid rectangle on screen before it can be
        // clicked, which needs both the background scan and the view's layout.
        QVERIFY(QTest::qWaitFor(
            [&] { return model->index(movie_).isValid() && files->visualRect(model->index(movie_)).isValid(); },
            kWaitMs));
        // Made before the clicks, so the ParseFinished of the double click is not missed.
        QSignalSpy parsed(w.get(), &TMainForm::ParseFinished);
        const QPoint at = files->visualRect(model->index(movie_)).center();
        // A click previews, the double click that follows opens.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(parsed.wait(kWaitMs));
        QVERIFY(parsed.first().first().toBool());
        QVERIFY(WaitIdle(*w));
        // Once idle, the progress gauge is hidden again, the status is "Ready", the background
        // colour is shown, and the reopen list holds this movie alone because the home is new.
        QCOMPARE(w->Gauge()->isVisible(), false);
        QCOMPARE(w->StatusText(), QStringLiteral("Ready"));
        QCOMPARE(w->BackgroundText(), QStringLiteral("204080"));
        QCOMPARE(w->ReopenList(), QStringList{movie_});

        // The tree: levels, captions, counts.
        QTreeWidget* tree = w->ResourceTree();
        // The root node carries the full path of the movie; its children are the categories in
        // this fixed order with their item counts, matching what the fixture writes: two images,
        // one each of shape, font, text, sprite and frame script, and one frame.
        QCOMPARE(tree->topLevelItem(0)->text(0), movie_);
        QStringList categories;
        for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
            categories << tree->topLevelItem(0)->child(i)->text(0);
        QCOMPARE(categories,
                 (QStringList{"Image(2)", "Shape(1)", "Font(1)", "Text(1)", "Sprite(1)", "Action(1)", "Frame(1)"}));
        QVERIFY(FindNode(tree, {"Image(2)", "Image 1"}));
        QVERIFY(FindNode(tree, {"Image(2)", "Image 2"}));
        QVERIFY(FindNode(tree, {"Text(1)", "Dynamic Text 4"}));
        QVERIFY(FindNode(tree, {"Sprite(1)", "Sprite 5", "Frame1"}));
        QVERIFY(FindNode(tree, {"Sprite(1)", "Sprite 5", "Frame2"}));
        QVERIFY(FindNode(tree, {"Action(1)", "MainMovie"}));
        QVERIFY(FindNode(tree, {"Frame(1)", "Frame 1"}));
        // One thumbnail for each of the two images.
        QCOMPARE(w->Thumbnails()->count(), 2);

        // The filter box keeps matching items and their categories.
        QTest::keyClicks(w->TreeFilter(), QStringLiteral("image 2"));
        // The filter "image 2" matches "Image 2" in another letter case, keeps the matching item
        // and its category, and hides the unmatched sibling and categories without a match;
        // clearing the box shows them all again.
        QVERIFY(!FindNode(tree, {"Image(2)", "Image 2"})->isHidden());
        QVERIFY(FindNode(tree, {"Image(2)", "Image 1"})->isHidden());
        QVERIFY(FindNode(tree, {"Shape(1)"})->isHidden());
        w->TreeFilter()->clear();
        QVERIFY(!FindNode(tree, {"Shape(1)"})->isHidden());

        // Three-state checks by space bar on the selected node.
        QTreeWidgetItem* imageB = FindNode(tree, {"Image(2)", "Image 2"});
        // Checking one item makes its category and the root partly checked. The root then goes
        // partly checked, checked, unchecked in two presses, carrying its state down to the
        // deepest nodes, here the sprite's frames.
        QTreeWidgetItem* images = imageB->parent();
        ToggleCheck(tree, imageB);
        QCOMPARE(imageB->checkState(0), Qt::Checked);
        QCOMPARE(images->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(tree->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);
        // The root was partly checked, so this first press makes it fully checked rather than
        // unchecked.
        ToggleCheck(tree, tree->topLevelItem(0));
        QCOMPARE(FindNode(tree, {"Sprite(1)", "Sprite 5", "Frame2"})->checkState(0), Qt::Checked);
        // From fully checked the root goes to unchecked, and its descendants with it, Image 2
        // included.
        ToggleCheck(tree, tree->topLevelItem(0));
        QCOMPARE(imageB->checkState(0), Qt::Unchecked);

        // Information rows and the script view.
        ClickNode(tree, FindNode(tree, {"Image(2)", "Image 1"}));
        // The info rows show the character id and the tag name with its tag code; the centre
        // caption joins the movie's base name, the category without its count and the item name;
        // the preview is the image at its own size, kImageWidth by kImageHeight.
        QCOMPARE(InfoValue(w->InfoList(), "Character ID"), QStringLiteral("1"));
        QCOMPARE(InfoValue(w->InfoList(), "Tag Type"), QStringLiteral("DefineBitsLossless(20)"));
        QCOMPARE(w->CenterCaption(), QStringLiteral("fixture :: Image :: Image 1"));
        QCOMPARE(w->ImagePreview()->pixmap().size(), QSize(kImageWidth, kImageHeight));
        ClickNode(tree, FindNode(tree, {"Text(1)", "Dynamic Text 4"}));
        QCOMPARE(InfoValue(w->InfoList(), "Text String"), QStringLiteral("Hello"));
        // Texts are drawn by the renderer on their own bounds (100 x 20 pixels).
        QCOMPARE(w->ImagePreview()->pixmap().size(), QSize(100, 20));
        QCOMPARE(InfoValue(w->InfoList(), "Variable Name"), QStringLiteral("greeting"));
        // The frame script is listed as MainMovie under Action; choosing it makes the script
        // view's parent the centre page.
        ClickNode(tree, FindNode(tree, {"Action(1)", "MainMovie"}));
        QVERIFY2(w->ScriptView()->toPlainText().contains(QStringLiteral("stop()")),
                 qPrintable(w->ScriptView()->toPlainText()));
        QCOMPARE(w->CentrePage(), w->ScriptView()->parentWidget());
        // Ctrl+F goes to the find box; Enter selects the next match.
        w->ScriptView()->setFocus();
        QTest::keyClick(w->ScriptView(), Qt::Key_F, Qt::ControlModifier);
        // The find box is looked up by its object name; focus must have moved there from the
        // script view for the typed word to land in it.
        QLineEdit* find = w->findChild<QLineEdit*>(QStringLiteral("scriptFind"));
        QVERIFY(find && find->hasFocus());
        QTest::keyClicks(find, QStringLiteral("stop"));
        QTest::keyClick(find, Qt::Key_Return);
        // The match is selected in the script view itself, so its cursor now holds exactly the
        // word searched for.
        QCOMPARE(w->ScriptView()->textCursor().selectedText(), QStringLiteral("stop"));
        // A sprite frame lists the objects placed in it; this one has a single row whose second
        // column names the placed shape with its id.
        ClickNode(tree, FindNode(tree, {"Sprite(1)", "Sprite 5", "Frame1"}));
        QCOMPARE(w->FrameList()->topLevelItemCount(), 1);
        QCOMPARE(w->FrameList()->topLevelItem(0)->text(1), QStringLiteral("Shape(3)"));

        // Export two checked items with chosen formats.
        ToggleCheck(tree, imageB);
        ToggleCheck(tree, FindNode(tree, {"Text(1)", "Dynamic Text 4"}));
        const QString out = home_->path() + QStringLiteral("/out");
        // Set by the nested message box handler once it has seen the expected refusal text.
        bool refused = false;
        OnNextModal([out, &refused](QWidget* modal) {
            auto* form = qobject_cast<TExportResForm*>(modal);
            QVERIFY(form);
            // A folder that cannot be made (under a file) keeps the dialog open with the message.
            form->PathEdit()->setText(out + QStringLiteral("/../movies/fixture.swf/below"));
            // Registered before clicking Ok because the refusal box is modal and comes up inside
            // that click; the handler notes the text and accepts, so the click returns with the
            // form still open.
            OnNextModalOf<QMessageBox>([&refused](QMessageBox* box) {
                refused = box->text() == QStringLiteral("Failed to export, please select a valid directory.");
                box->accept();
            });
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("exportOk")), Qt::LeftButton);
            QVERIFY(form->isVisible());
            // One that is missing is made.
            form->PathEdit()->setText(out + QStringLiteral("/made"));
            // One Down key from each box's default entry; for images this must land on index 1,
            // which the next check confirms.
            QTest::keyClick(form->FormatBox(TExportResForm::Script), Qt::Key_Down); // Text (*.txt)
            QComboBox* image = form->FormatBox(TExportResForm::Image);
            QTest::keyClick(image, Qt::Key_Down); // Flash (*.swf)
            QCOMPARE(image->currentIndex(), 1);
            form->findChild<QCheckBox*>(QStringLiteral("openAfterExport"))->setChecked(false);
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("exportOk")), Qt::LeftButton);
        });
        // The export may run to its end while the trigger below is still inside the dialog's modal
        // loop, so the count is checked before waiting for a signal that may already have come.
        QSignalSpy exported(w.get(), &TMainForm::ExportFinished);
        w->FindAction(QStringLiteral("actExportRes"))->trigger();
        QVERIFY(exported.count() > 0 || exported.wait(kWaitMs));
        QVERIFY(refused);
        // Output goes into a folder named after the movie, with one subfolder for each kind and
        // files named by kind and id; only the two checked items are written.
        QCOMPARE(FilesUnder(out + QStringLiteral("/made/fixture")),
                 (QStringList{"image/image2.swf", "text/text4.txt"}));
        // The session's config keeps the script format last chosen; the check expects code 6 after
        // the Down key pressed in the dialog.
        int32_t scriptCode = 0;
        w->Session()->Config()->get_CurExportType(tarnel::com::IConfig::Script, &scriptCode);
        QCOMPARE(scriptCode, 6);
        // Nothing was opened, since opening after export was turned off.
        QVERIFY(opened_.isEmpty());

        // Replace image 1 with a 7 x 5 picture.
        const QString picture = home_->path() + QStringLiteral("/green.png");
        // A 7 x 5 picture differs in size from the 4 x 3 original, so the preview size alone shows
        // whether the replacement took effect.
        QImage green(7, 5, QImage::Format_RGB32);
        green.fill(Qt::green);
        QVERIFY(green.save(picture));
        ClickNode(tree, FindNode(tree, {"Image(2)", "Image 1"}));
        // The replace dialog is answered by typing the picture's path into the field named
        // newImagePath and clicking replaceOk.
        OnNextModal([picture](QWidget* modal) {
            QLineEdit* path = modal->findChild<QLineEdit*>(QStringLiteral("newImagePath"));
            QVERIFY(path);
            QTest::keyClicks(path, picture);
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("replaceOk")), Qt::LeftButton);
        });
        w->FindAction(QStringLiteral("actReplace"))->trigger();
        QVERIFY(WaitIdle(*w));
        // Selecting another image and then Image 1 again makes the preview show the replaced image
        // afresh.
        ClickNode(tree, FindNode(tree, {"Image(2)", "Image 2"}));
        ClickNode(tree, FindNode(tree, {"Image(2)", "Image 1"}));
        QCOMPARE(w->ImagePreview()->pixmap().size(), QSize(7, 5));

        // Closing asks; Cancel keeps the movie open.
        OnNextModal([](QWidget* modal) {
            // The close question names the movie's base name in angle brackets, like the save
            // message text checked in hostileTranslationFallsBackToEnglish.
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            QVERIFY(box->text().contains(QStringLiteral("<fixture>")));
            QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
        });
        // Cancel makes CloseMovie return false and leaves the same movie open.
        QVERIFY(!w->CloseMovie());
        QCOMPARE(w->OpenPath(), movie_);
        // Save through the question.
        OnNextModal([](QWidget* modal) {
            // Save writes the modified movie back into movie_ before closing, so the reopen below
            // reads the replaced image.
            QTest::mouseClick(qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Save), Qt::LeftButton);
        });
        // After the close the tree has no root left.
        QVERIFY(w->CloseMovie());
        QVERIFY(w->ResourceTree()->topLevelItemCount() == 0);

        // Reopen from the reopen list and find the new image.
        QSignalSpy reparsed(w.get(), &TMainForm::ParseFinished);
        // The reopen menu holds the closed movie, and its first action opens it again.
        QMenu* reopen = w->ReopenMenu();
        QVERIFY(reopen && !reopen->actions().isEmpty());
        reopen->actions().first()->trigger();
        QVERIFY(reparsed.wait(kWaitMs));
        QVERIFY(WaitIdle(*w));
        ClickNode(w->ResourceTree(), FindNode(w->ResourceTree(), {"Image(2)", "Image 1"}));
        // The replaced image's bounds are in twentieths of a pixel: 7 x 20 = 140 and 5 x 20 = 100.
        QCOMPARE(InfoValue(w->InfoList(), "Bounds"), QStringLiteral("(0, 0)-[140 * 100]"));
        QCOMPARE(w->ImagePreview()->pixmap().size(), QSize(7, 5));
        // No engine message arrived anywhere along the road.
        QCOMPARE(w->LastMessage(), QString()); // no engine error on the way
    }

    // The rebuild bar opened by actExportFla refuses a folder that does not exist, then exports
    // into one that does. Either outcome of the rebuild is accepted, a fixture_FLA folder or an
    // engine message containing "error 22", as long as Open stays enabled and the folder is saved
    // as FLA Path.
    void rebuildBarLeavesTheWindowUsable() {
        auto w = NewWindow();
        QVERIFY(OpenFixture(*w));
        w->FindAction(QStringLiteral("actExportFla"))->trigger();
        QVERIFY(w->Rebuilder()->isVisible());
        // A folder that does not exist is refused with the message.
        w->Rebuilder()->PathEdit()->setText(home_->path() + QStringLiteral("/missing"));
        QTest::mouseClick(w->Rebuilder()->findChild<QPushButton*>(QStringLiteral("rebuildExport")), Qt::LeftButton);
        // The refusal uses the select-folder text, which the wait below compares against to tell
        // whether a new message has come.
        QCOMPARE(w->LastMessage(), w->Texts().Text("IDS_MessageBox_SelectFolder"));
        const QString out = home_->path() + QStringLiteral("/fla");
        // Made first because a folder that does not exist is refused, as just checked.
        QDir().mkpath(out);
        w->Rebuilder()->OpenFolderBox()->setChecked(false);
        w->Rebuilder()->PathEdit()->setText(out);
        QTest::mouseClick(w->Rebuilder()->findChild<QPushButton*>(QStringLiteral("rebuildExport")), Qt::LeftButton);
        // The wait ends once the export has stopped and either the message has changed from the
        // refusal or the output folder exists, covering both accepted outcomes.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !w->IsExporting() && (w->LastMessage() != w->Texts().Text("IDS_MessageBox_SelectFolder") ||
                                             QFileInfo(out + QStringLiteral("/fixture_FLA")).isDir());
            },
            kWaitMs));
        // Either the rebuild ran, or the engine's refusal is shown; the window stays usable.
        QVERIFY2(QFileInfo(out + QStringLiteral("/fixture_FLA")).isDir() ||
                     w->LastMessage().contains(QStringLiteral("error 22")),
                 qPrintable(w->LastMessage()));
        QVERIFY(w->FindAction(QStringLiteral("actOpen"))->isEnabled());
        IniFile settings;
        QVERIFY(settings.Load(home_->path() + QStringLiteral("/config/pelgrave/Config.ini")));
        // The chosen folder is saved in either branch, also when the engine refused the rebuild.
        QCOMPARE(settings.Value(QStringLiteral("Config"), QStringLiteral("FLA Path")), out);
    }

    void droppedMovieOpens() {
        // Drag enter and drop are sent straight to the window: the enter must be accepted for a
        // real drop to follow, and the drop of a local file URL opens that file.
        auto w = NewWindow();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(movie_)});
        QSignalSpy parsed(w.get(), &TMainForm::ParseFinished);
        QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &drop);
        // The parse may end while sendEvent is still running, so a signal already recorded counts
        // before any wait.
        QVERIFY(parsed.count() > 0 || parsed.wait(kWaitMs));
        QVERIFY(parsed.first().first().toBool());
        QCOMPARE(w->OpenPath(), movie_);
        QVERIFY(WaitIdle(*w));
        // The reopen list is kept for the next run.
        w.reset();
        // Destroying the first window leaves the reopen list in the settings, where a new window
        // built in the same home reads it back.
        QCOMPARE(NewWindow()->ReopenList(), QStringList{movie_});
    }

    // The text panel shows the one edit text with its text, alpha and font. A typed edit reaches
    // the engine only after a pause, then marks the movie modified and changes the centre caption.
    void dynamicTextEditsAfterAPause() {
        auto w = NewWindow();
        QVERIFY(OpenFixture(*w));
        QAction* edit = w->FindAction(QStringLiteral("actEditTexts"));
        // Edit Texts is enabled with the fixture open, since it has an edit text.
        QVERIFY(edit->isEnabled());
        edit->trigger();
        DynamicTextPanel* panel = w->TextPanel();
        QCOMPARE(panel->List()->count(), 1);
        QCOMPARE(panel->List()->item(0)->text(), QStringLiteral("Dynamic Text 4"));
        QTest::mouseClick(panel->List()->viewport(), Qt::LeftButton, {},
                          panel->List()->visualItemRect(panel->List()->item(0)).center());
        // Clicking the entry fills the memo, the alpha slider at 255, fully opaque, and the font
        // box, where the font appears as "Font" and its id, kFont = 6.
        QCOMPARE(panel->Memo()->toPlainText(), QStringLiteral("Hello"));
        QCOMPARE(panel->AlphaSlider()->value(), 255);
        QCOMPARE(panel->Fonts()->currentText(), QStringLiteral("Font 6"));
        // The call's result must be zero and the flag false: the movie is unmodified right after
        // opening.
        QVERIFY(!w->Session()->Main()->get_IsModified(&modified_) && !modified_);
        // Typing changes nothing until the pause after the last key.
        panel->Memo()->moveCursor(QTextCursor::End);
        QTest::keyClicks(panel->Memo(), QStringLiteral(" world"));
        // keyClicks has returned, yet the engine still holds the old text because the change waits
        // for the pause.
        QCOMPARE(TextOf(*w), QStringLiteral("Hello"));
        // The pause is short enough that the new text arrives within 5 s.
        QVERIFY(QTest::qWaitFor([&] { return TextOf(*w) == QStringLiteral("Hello world"); }, 5000));
        w->Session()->Main()->get_IsModified(&modified_);
        // The edit that was sent marks the movie modified.
        QVERIFY(modified_);
        // Unlike the caption for a tree item, this one has no category part.
        QCOMPARE(w->CenterCaption(), QStringLiteral("fixture :: Dynamic Text 4"));
        // Alpha 0 is sent with the text unchanged.
        panel->AlphaSlider()->setValue(0);
        // Moving the slider to 0 sends the new alpha after a wait as well; the next check shows
        // the text sent with it is still the edited one.
        QVERIFY(QTest::qWaitFor([&] { return AlphaOf(*w) == 0; }, 5000));
        QCOMPARE(TextOf(*w), QStringLiteral("Hello world"));
    }

    void screenshotsOfACorpusMovie() {
        // The corpus comes from the test support; without it the test is skipped, not failed.
        const auto movies = tarnel::test::CorpusMovies();
        if (movies.empty()) QSKIP("the corpus is not present");
        // The larger movies hold the most to look at: the first of them with
        // both images and scripts.
        std::vector<std::filesystem::path> bySize(movies.begin(), movies.end());
        // Movies over 4 << 20 = 4 194 304 bytes are dropped, and the rest sorted largest first.
        std::erase_if(bySize, [](const auto& p) { return std::filesystem::file_size(p) > (4u << 20); });
        std::sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) {
            return std::filesystem::file_size(a) > std::filesystem::file_size(b);
        });
        // Screenshots go to a folder in the build tree, made if it is not there.
        const QString shots = QStringLiteral(TARNEL_BINARY_DIR) + QStringLiteral("/frontend_screenshots");
        QDir().mkpath(shots);
        auto w = NewWindow();
        // A fixed window size gives screenshots of the same shape on each run.
        w->resize(1280, 860);
        QString chosen;
        // At most the 30 largest are tried, and the loop stops at the first that parses and has
        // both an Image and an Action category; that movie stays open for the shots.
        for (size_t i = 0; i < bySize.size() && i < 30 && chosen.isEmpty(); ++i) {
            const QString path = QString::fromStdString(bySize[i].string());
            QSignalSpy parsed(w.get(), &TMainForm::ParseFinished);
            // A movie that does not open, parse or go idle is passed over for the next one.
            if (!w->OpenMovie(path) || !parsed.wait(kWaitMs) || !parsed.first().first().toBool() || !WaitIdle(*w))
                continue;
            QTreeWidgetItem* root = w->ResourceTree()->topLevelItem(0);
            bool images = false, scripts = false;
            for (int c = 0; c < root->childCount(); ++c) {
                images = images || root->child(c)->text(0).startsWith(QStringLiteral("Image("));
                scripts = scripts || root->child(c)->text(0).startsWith(QStringLiteral("Action("));
            }
            // Category captions start with the category name followed by "(", as in "Image(12)",
            // so a prefix test finds them whatever the count.
            if (images && scripts) chosen = path;
        }
        if (chosen.isEmpty()) QSKIP("no corpus movie with images and scripts among the largest 30");
        QTreeWidget* tree = w->ResourceTree();
        QTreeWidgetItem* root = tree->topLevelItem(0);
        // A first shot of the window right after opening.
        QVERIFY(w->grab().save(shots + QStringLiteral("/main_movie.png")));
        for (int c = 0; c < root->childCount(); ++c) {
            QTreeWidgetItem* category = root->child(c);
            // For scripts the first item of the category is shown in the script view, which must
            // hold text; for images the category itself is chosen, which shows its thumbnails.
            if (category->text(0).startsWith(QStringLiteral("Action("))) {
                ClickNode(tree, category->child(0));
                QVERIFY(!w->ScriptView()->toPlainText().isEmpty());
                QVERIFY(w->grab().save(shots + QStringLiteral("/main_script.png")));
            } else if (category->text(0).startsWith(QStringLiteral("Image("))) {
                ClickNode(tree, category);
                QVERIFY(w->grab().save(shots + QStringLiteral("/main_thumbnails.png")));
            }
        }
        // The script shot must exist with content; the chosen movie had an Action category, so it
        // was taken.
        QVERIFY(QFileInfo(shots + QStringLiteral("/main_script.png")).size() > 0);
    }

    // The play bar steps through still frames drawn by the renderer, and the
    // shape category shows the renderer's thumbnails.
    void stepsThroughStillFramesAndShowsShapeThumbnails() {
        // With no movie stepping is off; once the three-colour movie is open each step shows one
        // frame. A later frame's rectangle covers the earlier ones, so the centre pixel tells the
        // frame: red, green, blue.
        const QString path = home_->path() + QStringLiteral("/three_colours.swf");
        QVERIFY(WriteThreeColourMovie(path));
        auto w = NewWindow();
        QVERIFY(!w->NextFrameButton()->isEnabled());
        QSignalSpy parsed(w.get(), &TMainForm::ParseFinished);
        QVERIFY(w->OpenMovie(path));
        QVERIFY(parsed.wait(kWaitMs));
        QVERIFY(parsed.first().first().toBool());
        QVERIFY(WaitIdle(*w));
        QVERIFY(w->NextFrameButton()->isEnabled());
        QVERIFY(w->FrameSlider()->isEnabled());

        // The colour at the centre of the shown frame picture, or an invalid QColor when there is
        // no picture, which then fails the comparisons.
        auto centre = [&w] {
            const QImage picture = w->FramePicture()->pixmap().toImage();
            return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
        };
        const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
        // Without the web player the first frame stands for the movie.
        QCOMPARE(w->FrameLabel()->text(), QStringLiteral("1/3"));
        QCOMPARE(centre(), red);
        QTest::mouseClick(w->NextFrameButton(), Qt::LeftButton);
        QCOMPARE(w->FrameLabel()->text(), QStringLiteral("2/3"));
        QCOMPARE(centre(), green);
        QTest::mouseClick(w->NextFrameButton(), Qt::LeftButton);
        // A Next at the last frame leaves it at 3/3.
        QTest::mouseClick(w->NextFrameButton(), Qt::LeftButton); // stays on the last frame
        QCOMPARE(w->FrameLabel()->text(), QStringLiteral("3/3"));
        QCOMPARE(centre(), blue);
        QTest::mouseClick(w->PreviousFrameButton(), Qt::LeftButton);
        QCOMPARE(w->FrameLabel()->text(), QStringLiteral("2/3"));
        QCOMPARE(centre(), green);
        // The slider by keyboard.
        w->FrameSlider()->setFocus();
        // Home on the focused slider goes back to the first frame.
        QTest::keyClick(w->FrameSlider(), Qt::Key_Home);
        QCOMPARE(w->FrameLabel()->text(), QStringLiteral("1/3"));
        QCOMPARE(centre(), red);

        QTreeWidget* tree = w->ResourceTree();
        // Choosing the Shape(3) category shows a page of thumbnails, one per shape in the tree's
        // order, each drawn in its shape's colour.
        QTreeWidgetItem* shapes = FindNode(tree, {"Shape(3)"});
        QVERIFY(shapes);
        ClickNode(tree, shapes);
        QCOMPARE(w->CentrePage(), static_cast<QWidget*>(w->ItemThumbnails()));
        QListWidget* thumbs = w->ItemThumbnails();
        QCOMPARE(thumbs->count(), 3);
        const QColor expected[] = {red, green, blue};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(thumbs->item(i)->text(), shapes->child(i)->text(0));
            // The icon is drawn at the list's icon size and its centre pixel compared with the
            // shape's colour.
            const QImage icon = thumbs->item(i)->icon().pixmap(thumbs->iconSize()).toImage();
            QCOMPARE(icon.pixelColor(icon.width() / 2, icon.height() / 2), expected[i]);
        }

        // One shape alone in the image preview.
        ClickNode(tree, shapes->child(1));
        // A single shape chosen in the tree is drawn alone in the image preview; the second shape
        // is green.
        const QImage alone = w->ImagePreview()->pixmap().toImage();
        QVERIFY(!alone.isNull());
        QCOMPARE(alone.pixelColor(alone.width() / 2, alone.height() / 2), green);

        // A frame picked in the tree is shown still.
        QTreeWidgetItem* third = FindNode(tree, {"Frame(3)", "Frame 3"});
        // A frame chosen in the tree switches the centre page to the frame area and moves the
        // frame label and picture to that frame.
        QVERIFY(third);
        ClickNode(tree, third);
        QCOMPARE(w->CentrePage(), w->FrameScroll()->parentWidget());
        QCOMPARE(w->FrameLabel()->text(), QStringLiteral("3/3"));
        QCOMPARE(centre(), blue);

        // Closing the movie turns stepping off again.
        QVERIFY(w->CloseMovie());
        // With the movie closed the Next button is disabled again, as before the first open.
        QVERIFY(!w->NextFrameButton()->isEnabled());
    }

    // On the first start (no reopen list) Open works from the menu, the
    // shortcut and the tool bar; the File menu's Open is no submenu.
    void openWorksOnTheFirstStart() {
        // The window is exposed before the key press. In a fresh home there is no reopen list:
        // Open has no submenu, the reopen menu is empty and disabled, and Ctrl+O opens a file
        // dialog, which the handler notes and rejects.
        auto w = NewWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QAction* open = w->FindAction(QStringLiteral("actOpen"));
        QVERIFY(open->isEnabled());
        QVERIFY(!open->menu());
        QVERIFY(w->ReopenMenu()->actions().isEmpty());
        QVERIFY(!w->ReopenMenu()->isEnabled());
        bool dialog = false;
        OnNextModalOf<QFileDialog>([&dialog](QFileDialog* d) {
            dialog = true;
            d->reject();
        });
        QTest::keyClick(w.get(), Qt::Key_O, Qt::ControlModifier);
        // The dialog may come up from the event loop after keyClick returns, hence the wait of up
        // to 5 s.
        QVERIFY(QTest::qWaitFor([&] { return dialog; }, 5000));
    }

    // With no movie the play area shows a hint, whatever scale mode was saved.
    void emptyWindowShowsAHint() {
        {
            // The first window saves Auto Fit, so the second starts in that mode.
            auto w = NewWindow();
            w->FindAction(QStringLiteral("actAutoFit"))->trigger();
        }
        auto w = NewWindow();
        // Without a movie the centre page is the frame area, showing the hint text and no picture.
        QCOMPARE(w->CentrePage(), w->FrameScroll()->parentWidget());
        QVERIFY(w->FrameScroll()->isVisible());
        QCOMPARE(w->FramePicture()->text(), w->Texts().Text("IDS_Player_EmptyHint"));
        QVERIFY(w->FramePicture()->pixmap().isNull());
        // Closing a movie comes back to the hint.
        QVERIFY(OpenFixture(*w));
        // After an open and a close the hint is back and the title is the program's name alone.
        QVERIFY(w->CloseMovie());
        QCOMPARE(w->FramePicture()->text(), w->Texts().Text("IDS_Player_EmptyHint"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Pelgrave"));
    }

    void formatNamesFollowTheEngineCodes() {
        // Image format codes map to names, and a code with no name, here 9, is shown as its
        // number.
        const std::pair<int, const char*> images[] = {{0, "BMP"}, {1, "JPEG"}, {2, "PNG"}, {3, "PCX"}, {9, "9"}};
        for (const auto& [code, name] : images) QCOMPARE(ImageFormatName(code), QString::fromLatin1(name));
        // The same for sound formats: known codes get names, and 15 is shown as "15".
        const std::pair<int, const char*> sounds[] = {{0, "PCM (native byte order)"},
                                                      {1, "ADPCM"},
                                                      {2, "MP3"},
                                                      {3, "PCM (little-endian)"},
                                                      {4, "Nellymoser 16 kHz"},
                                                      {5, "Nellymoser 8 kHz"},
                                                      {6, "Nellymoser"},
                                                      {11, "Speex"},
                                                      {15, "15"}};
        for (const auto& [code, name] : sounds) QCOMPARE(SoundFormatName(code), QString::fromLatin1(name));
    }

    // A JPEG is a JPEG, an MP3 an MP3; the movie rows name the size on disk
    // and the length in the header apart; a category replaces the rows of
    // the item clicked before it.
    void propertiesShowWhatTheItemsAre() {
        // The media movie has a JPEG image, a lossless image and an MP3 sound. Once it is open the
        // title shows the file name, and two movie rows give the file's size on disk and the
        // length from the header, read here from the engine's get_SWFDataSize.
        const QString path = home_->path() + QStringLiteral("/media.swf");
        QVERIFY(WriteMediaMovie(path));
        auto w = NewWindow();
        QSignalSpy parsed(w.get(), &TMainForm::ParseFinished);
        QVERIFY(w->OpenMovie(path));
        QVERIFY(parsed.wait(kWaitMs));
        QVERIFY(parsed.first().first().toBool());
        QVERIFY(WaitIdle(*w));
        QCOMPARE(w->windowTitle(), QStringLiteral("media.swf - Pelgrave"));
        uint32_t headerLength = 0;
        w->Session()->Main()->get_SWFDataSize(&headerLength);
        QCOMPARE(InfoValue(w->InfoList(), "File size on disk"), QStringLiteral("%1 bytes").arg(QFileInfo(path).size()));
        QCOMPARE(InfoValue(w->InfoList(), "Length in header (uncompressed)"),
                 QStringLiteral("%1 bytes").arg(headerLength));

        QTreeWidget* tree = w->ResourceTree();
        QTreeWidgetItem* images = FindNode(tree, {"Image(2)"});
        QVERIFY(images);
        // For each image the tag name before "(" is joined to the image type, e.g.
        // "DefineBitsLossless(20)" with "BMP" gives "DefineBitsLossless=BMP"; sorting makes the
        // result independent of the tree's order.
        QStringList kinds;
        for (int i = 0; i < images->childCount(); ++i) {
            ClickNode(tree, images->child(i));
            kinds << InfoValue(w->InfoList(), "Tag Type").section(QLatin1Char('('), 0, 0) + QLatin1Char('=') +
                         InfoValue(w->InfoList(), "Image Type");
        }
        kinds.sort();
        QCOMPARE(kinds, (QStringList{"DefineBitsJPEG2=JPEG", "DefineBitsLossless=BMP"}));
        QTreeWidgetItem* sounds = FindNode(tree, {"Sound(1)"});
        QVERIFY(sounds);
        ClickNode(tree, sounds->child(0));
        QCOMPARE(InfoValue(w->InfoList(), "Compressed Format"), QStringLiteral("MP3"));
        QCOMPARE(InfoValue(w->InfoList(), "Sample Rate"), QStringLiteral("44 kHz"));
        QCOMPARE(InfoValue(w->InfoList(), "Sample Type"), QStringLiteral("Stereo"));
        // Choosing a category after an item leaves a single row, the item count, so the item's
        // rows are gone.
        ClickNode(tree, images);
        QCOMPARE(InfoValue(w->InfoList(), "Items"), QStringLiteral("2"));
        QCOMPARE(w->InfoList()->topLevelItemCount(), 1);
    }

    // A long text keeps the box within the screen; the whole text is in the
    // scrollable detail area.
    void longMessagesStayOnTheScreen() {
        // A message with 400 detail lines must keep its box no taller than the screen's available
        // height, with the full text in the detail area.
        auto w = NewWindow();
        QStringList lines;
        for (int i = 0; i < 400; ++i) lines << QStringLiteral("item %1: could not be written").arg(i);
        // The short text and the long detail are passed as separate arguments.
        w->ShowMessage(QStringLiteral("400 of 400 failed"), lines.join(QLatin1Char('\n')));
        QMessageBox* box = w->MessageBox();
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("400 of 400 failed"));
        QCOMPARE(box->detailedText(), lines.join(QLatin1Char('\n')));
        // The limit is the available height of the screen the box is on.
        const int room = box->screen()->availableGeometry().height();
        QVERIFY2(box->frameGeometry().height() <= room, qPrintable(QString::number(box->frameGeometry().height())));
        // A long text alone is cut the same way.
        w->ShowMessage(lines.join(QLatin1Char('\n')));
        // Passed alone, the long text is split: fewer than 20 lines stay in the main text and the
        // rest, down to the last line, is in the detail.
        QVERIFY(box->text().count(QLatin1Char('\n')) < 20);
        QVERIFY(box->detailedText().contains(QStringLiteral("item 399")));
        QVERIFY(box->sizeHint().height() <= room);
    }

    // Cancel stops the export at once: the movie stays open with its ticks,
    // and the status bar says how much was written.
    void cancelledExportKeepsTheMovie() {
        // 2500 frames make a frame export long enough to cancel while it runs.
        const QString path = home_->path() + QStringLiteral("/many.swf");
        QVERIFY(WriteManyFramesMovie(path, 2500));
        auto w = NewWindow();
        QVERIFY(OpenAndWait(*w, path));
        QTreeWidget* tree = w->ResourceTree();
        QTreeWidgetItem* frames = FindNode(tree, {"Frame(2500)"});
        QVERIFY(frames);
        // Checking the category checks all 2500 frames.
        ToggleCheck(tree, frames);
        QCOMPARE(frames->checkState(0), Qt::Checked);
        const QString out = home_->path() + QStringLiteral("/out");
        QDir().mkpath(out);
        OnNextModal([out](QWidget* modal) {
            auto* form = qobject_cast<TExportResForm*>(modal);
            QVERIFY(form);
            form->PathEdit()->setText(out);
            form->findChild<QCheckBox*>(QStringLiteral("openAfterExport"))->setChecked(false);
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("exportOk")), Qt::LeftButton);
        });
        w->FindAction(QStringLiteral("actExportRes"))->trigger();
        // The export is still running when the trigger returns, so it goes on after the dialog has
        // closed.
        QVERIFY(w->IsExporting());
        auto* cancel = w->findChild<QPushButton*>(QStringLiteral("cancelExport"));
        QVERIFY(cancel && cancel->isVisible() && cancel->isEnabled());
        // 300 ms let some frames be written before Cancel, so the count below can be above zero.
        QTest::qWait(300);
        QTest::mouseClick(cancel, Qt::LeftButton);
        // IsExporting is false right after the click returns, with no wait in between.
        QVERIFY(!w->IsExporting());
        QCOMPARE(w->OpenPath(), path);
        // The tree is the same widget as before, not a rebuilt one, so its ticks are kept.
        QCOMPARE(tree, w->ResourceTree());
        QCOMPARE(FindNode(tree, {"Frame(2500)"})->checkState(0), Qt::Checked);
        // Files written before the cancel are counted on disk under the movie's folder and must be
        // fewer than the 2500 asked for.
        const int written = static_cast<int>(FilesUnder(out + QStringLiteral("/many")).size());
        QVERIFY(written < 2500);
        // The status names the same count as the files found on disk.
        QCOMPARE(w->StatusText(), QStringLiteral("Export cancelled: %1 of 2500 written").arg(written));
        QVERIFY(w->FindAction(QStringLiteral("actOpen"))->isEnabled());
        QTest::qWait(200); // a late progress event changes nothing
        QCOMPARE(w->StatusText(), QStringLiteral("Export cancelled: %1 of 2500 written").arg(written));
    }

    // Original size: a large still frame scrolls; Auto Fit shows the whole
    // frame inside the area.
    void stillFramesScrollOrFit() {
        // A 700 x 560 window leaves a frame area smaller than 550 x 400 in at least one direction,
        // as checked below, so Original Size has to scroll.
        const QString path = home_->path() + QStringLiteral("/three_colours.swf");
        QVERIFY(WriteThreeColourMovie(path)); // 550 x 400
        auto w = NewWindow();
        w->resize(700, 560);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(OpenAndWait(*w, path));
        w->FindAction(QStringLiteral("actOriginalSize"))->trigger();
        // At Original Size the picture has the stage size, 550 x 400 pixels.
        QCOMPARE(w->FramePicture()->pixmap().size(), QSize(550, 400));
        const QSize room = w->FrameScroll()->viewport()->size();
        QVERIFY2(room.width() < 550 || room.height() < 400,
                 qPrintable(QStringLiteral("%1x%2").arg(room.width()).arg(room.height())));
        // The scroll ranges are polled because they follow the layout after the mode change.
        QTRY_VERIFY(w->FrameScroll()->horizontalScrollBar()->maximum() > 0 ||
                    w->FrameScroll()->verticalScrollBar()->maximum() > 0);
        w->FindAction(QStringLiteral("actAutoFit"))->trigger();
        // A short pause lets the fitted picture be drawn.
        QTest::qWait(50);
        const QSize fitted = w->FramePicture()->pixmap().size();
        const QSize area = w->FrameScroll()->viewport()->size();
        // The fitted picture lies within the area and, by the next check, fills it to within 2
        // pixels in at least one direction, so no scroll range is left.
        QVERIFY2(fitted.width() <= area.width() && fitted.height() <= area.height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(fitted.width())
                                .arg(fitted.height())
                                .arg(area.width())
                                .arg(area.height())));
        QVERIFY(fitted.width() >= area.width() - 2 || fitted.height() >= area.height() - 2);
        QTRY_COMPARE(w->FrameScroll()->horizontalScrollBar()->maximum(), 0);
        QTRY_COMPARE(w->FrameScroll()->verticalScrollBar()->maximum(), 0);
    }

    // ChoosePlayer turns five conditions into one choice. In the table: not built gives NotBuilt;
    // disabled gives Disabled even as root with consent; not installed gives Missing; as root it
    // gives Root without the unsandboxed choice and OnUnsandboxed with it; otherwise On.
    void playerChoiceNeedsConsentAsRoot() {
        struct Case {
            PlayerConditions c;
            PlayerChoice expected;
        };
        // Arguments in order: built, installed, disabled, running as root, unsandboxed chosen.
        const auto cond = [](bool built, bool installed, bool disabled, bool root, bool chosen) {
            PlayerConditions c;
            c.built = built;
            c.installed = installed;
            c.disabled = disabled;
            c.runningAsRoot = root;
            c.unsandboxedChosen = chosen;
            return c;
        };
        const Case cases[] = {
            {cond(true, true, false, false, false), PlayerChoice::On},
            {cond(true, true, false, true, false), PlayerChoice::Root},
            {cond(true, true, false, true, true), PlayerChoice::OnUnsandboxed},
            {cond(true, false, false, true, true), PlayerChoice::Missing},
            {cond(true, true, true, true, true), PlayerChoice::Disabled},
            {cond(false, true, false, false, false), PlayerChoice::NotBuilt},
        };
        for (const Case& k : cases) {
            QCOMPARE(static_cast<int>(ChoosePlayer(k.c)), static_cast<int>(k.expected));
            // A choice has an off text exactly when the player may not run, so PlayerOffTextKey is
            // null for the choices that run it.
            QCOMPARE(PlayerOffTextKey(k.expected) == nullptr, PlayerMayRun(k.expected));
        }
        // The window says in one line why it shows still frames.
        auto w = NewWindow();
        // main sets PELGRAVE_NO_PLAYER, and the window's notice then shows the Disabled text, on
        // one line.
        QVERIFY(w->PlayerNotice()->isVisible());
        QCOMPARE(w->PlayerNotice()->text(), w->Texts().Text("IDS_Player_Off_Disabled"));
        QVERIFY(!w->PlayerNotice()->text().contains(QLatin1Char('\n')));
    }

    // Exporting into the folder of a movie of the same name asks first; No
    // writes nothing.
    void exportAsksBeforeWritingOverAFolder() {
        // An existing out/fixture folder with a file in it makes the export ask first; answering
        // No starts no export and leaves only the old file.
        auto w = NewWindow();
        QVERIFY(OpenFixture(*w));
        const QString out = home_->path() + QStringLiteral("/out");
        QDir().mkpath(out + QStringLiteral("/fixture/text"));
        QFile old(out + QStringLiteral("/fixture/text/old.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        ToggleCheck(w->ResourceTree(), FindNode(w->ResourceTree(), {"Text(1)", "Dynamic Text 4"}));
        bool asked = false;
        OnNextModal([out, &asked](QWidget* modal) {
            auto* form = qobject_cast<TExportResForm*>(modal);
            QVERIFY(form);
            form->PathEdit()->setText(out);
            form->findChild<QCheckBox*>(QStringLiteral("openAfterExport"))->setChecked(false);
            // Registered before Ok, because the question is modal and comes up inside that click.
            OnNextModalOf<QMessageBox>([&asked](QMessageBox* box) {
                asked = box->objectName() == QStringLiteral("overwriteQuestion");
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            });
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("exportOk")), Qt::LeftButton);
        });
        w->FindAction(QStringLiteral("actExportRes"))->trigger();
        // Polls until the handler has run and seen a box named overwriteQuestion.
        QTRY_VERIFY(asked);
        QVERIFY(!w->IsExporting());
        QCOMPARE(FilesUnder(out + QStringLiteral("/fixture")), QStringList{"text/old.txt"});
    }

    // Shapes as SVG and lossless images as PNG, chosen in the dialog.
    void exportWritesSvgShapesAndPngImages() {
        // Image index 2 is taken without a text check, the shape format must start with "SVG";
        // each file lands under its kind's folder, and the PNG keeps the image's 4 x 3 size.
        auto w = NewWindow();
        QVERIFY(OpenFixture(*w));
        QTreeWidget* tree = w->ResourceTree();
        ToggleCheck(tree, FindNode(tree, {"Image(2)", "Image 1"}));
        ToggleCheck(tree, FindNode(tree, {"Shape(1)", "Shape 3"}));
        const QString out = home_->path() + QStringLiteral("/out");
        ExportWithFormats(out, {{TExportResForm::Image, 2, nullptr}, {TExportResForm::Shape, 1, "SVG"}});
        QSignalSpy exported(w.get(), &TMainForm::ExportFinished);
        w->FindAction(QStringLiteral("actExportRes"))->trigger();
        QVERIFY(exported.count() > 0 || exported.wait(kWaitMs));
        QCOMPARE(FilesUnder(out + QStringLiteral("/fixture")), (QStringList{"image/image1.png", "shape/shape3.svg"}));
        QCOMPARE(QImage(out + QStringLiteral("/fixture/image/image1.png")).size(), QSize(kImageWidth, kImageHeight));
    }

    // A frame export above the size limit offers PNG pictures of the frames.
    void largeFrameExportOffersPictures() {
        const QString path = home_->path() + QStringLiteral("/frames.swf");
        QVERIFY(WriteManyFramesMovie(path, 30));
        auto w = NewWindow();
        // The size limit is lowered to 1000 bytes so an export of these 30 frames exceeds it.
        w->SetLargeExportBytes(1000);
        QVERIFY(OpenAndWait(*w, path));
        QTreeWidget* tree = w->ResourceTree();
        ToggleCheck(tree, FindNode(tree, {"Frame(30)"}));
        const QString out = home_->path() + QStringLiteral("/out");
        QString question;
        OnNextModal([out, &question](QWidget* modal) {
            auto* form = qobject_cast<TExportResForm*>(modal);
            QVERIFY(form);
            form->PathEdit()->setText(out);
            form->findChild<QCheckBox*>(QStringLiteral("openAfterExport"))->setChecked(false);
            // The handler records the question and clicks the button whose text is "PNG pictures";
            // no other button is pressed.
            OnNextModalOf<QMessageBox>([&question](QMessageBox* box) {
                question = box->text();
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QStringLiteral("PNG pictures")) QTest::mouseClick(b, Qt::LeftButton);
            });
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("exportOk")), Qt::LeftButton);
        });
        w->FindAction(QStringLiteral("actExportRes"))->trigger();
        // Read right after the trigger: the dialog, the question and the picture export have all
        // finished by the time it returns, as the checks below expect.
        QVERIFY2(question.startsWith(QStringLiteral("Writing these 30 frames as SWF files takes about")),
                 qPrintable(question));
        QVERIFY(!w->IsExporting());
        const QStringList files = FilesUnder(out + QStringLiteral("/frames"));
        QCOMPARE(files.size(), 30);
        QVERIFY(files.contains(QStringLiteral("frame/frame30.png")));
        // Each picture has the stage size, 550 x 400, and the status counts the pictures.
        QCOMPARE(QImage(out + QStringLiteral("/frames/frame/frame1.png")).size(), QSize(550, 400));
        QCOMPARE(w->StatusText(), QStringLiteral("30 of 30 frame pictures written"));
    }

    void classNamesSplitIntoPackages() {
        // "::" divides package from class and dots divide the package, so
        // "com.example.game::Player" gives four parts. A leading "::" leaves the class alone, and
        // a name ending in a dot, "odd.", is kept whole.
        const std::pair<const char*, QStringList> cases[] = {
            {"com.example.game::Player", {"com", "example", "game", "Player"}},
            {"com.example.Player", {"com", "example", "Player"}},
            {"::Main", {"Main"}},
            {"Main", {"Main"}},
            {"odd.", {"odd."}},
        };
        for (const auto& [name, path] : cases) QCOMPARE(PackagePath(QLatin1String(name)), path);
    }

    void scriptTabsAreFourSpacesWide() {
        auto w = NewWindow();
        // The tab stop must be four widths of a space in the script view's own font, measured with
        // floating-point metrics.
        const qreal space = QFontMetricsF(w->ScriptView()->font()).horizontalAdvance(QLatin1Char(' '));
        QCOMPARE(w->ScriptView()->tabStopDistance(), 4 * space);
    }

    // Help shows the bundled manual inside the program.
    void helpShowsTheManualInside() {
        // Help opens a text browser named helpBrowser inside the window with the manual in it; no
        // URL goes out, and no action has "Home" in its object name.
        auto w = NewWindow();
        w->FindAction(QStringLiteral("actHelp"))->trigger();
        auto* browser = w->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
        QVERIFY(browser && browser->isVisible());
        QVERIFY2(browser->toPlainText().contains(QStringLiteral("Opening a movie")),
                 qPrintable(browser->toPlainText().left(200)));
        QVERIFY(opened_.isEmpty());
        for (QAction* a : w->findChildren<QAction*>()) QVERIFY(!a->objectName().contains(QStringLiteral("Home")));
    }

    // Previews where the player shows nothing: a font's glyphs in a grid
    // (a glyph-less font says why), an MP3 sound as a file to play.
    void fontsShowGlyphsAndSoundsPlay() {
        // The glyph font's preview is a 48 x 48 picture: a black pixel inside the block at (24,
        // 30) and a white one at (24, 44), below the baseline.
        const QString fontMovie = home_->path() + QStringLiteral("/glyphs.swf");
        QVERIFY(WriteGlyphFontMovie(fontMovie));
        auto w = NewWindow();
        QVERIFY(OpenAndWait(*w, fontMovie));
        ClickNode(w->ResourceTree(),
                  FindNode(w->ResourceTree(), {"Font(1)", QStringLiteral("Font %1").arg(kGlyphFont)}));
        QVERIFY(w->ImagePreview()->isVisible());
        const QImage grid = w->ImagePreview()->pixmap().toImage();
        QCOMPARE(grid.size(), QSize(48, 48));
        QCOMPARE(QColor(grid.pixel(24, 30)), QColor(Qt::black)); // the block
        QCOMPARE(QColor(grid.pixel(24, 44)), QColor(Qt::white)); // under the baseline
        const QString shots = QStringLiteral(TARNEL_BINARY_DIR) + QStringLiteral("/frontend_screenshots");
        QDir().mkpath(shots);
        QVERIFY(w->grab().save(shots + QStringLiteral("/font_glyphs.png")));

        // Opening the fixture in the same window replaces the glyph movie; its font 6 has no
        // glyphs, and the preview says so in text.
        QVERIFY(OpenFixture(*w));
        ClickNode(w->ResourceTree(), FindNode(w->ResourceTree(), {"Font(1)", QStringLiteral("Font %1").arg(kFont)}));
        QVERIFY2(w->ImagePreview()->text().contains(QStringLiteral("no glyphs")),
                 qPrintable(w->ImagePreview()->text()));

        const QString mediaMovie = home_->path() + QStringLiteral("/media.swf");
        QVERIFY(WriteMediaMovie(mediaMovie));
        // A new spy for this third movie, so signals from the earlier opens are not counted.
        QSignalSpy again(w.get(), &TMainForm::ParseFinished);
        QVERIFY(w->OpenMovie(mediaMovie));
        QVERIFY(again.wait(kWaitMs));
        QVERIFY(WaitIdle(*w));
        QTreeWidgetItem* sound = FindNode(w->ResourceTree(), {"Sound(1)"});
        QVERIFY(sound && sound->childCount() == 1);
        ClickNode(w->ResourceTree(), sound->child(0));
        // For the sound item the sound panel is shown with Play enabled, and File names a file
        // that must exist and open for reading.
        SoundPanel* panel = w->Sound();
        QVERIFY(panel->isVisible());
        QVERIFY(panel->PlayButton()->isEnabled());
        QFile file(panel->File());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(panel->File()));
        QVERIFY(file.readAll().startsWith("\xFF\xFB"));
        QVERIFY(w->grab().save(shots + QStringLiteral("/sound_play.png")));
        // Not pressed here: the media backend and the machine's sound server
        // keep process-long state the leak checker of the sanitizer build reports.
    }

    // Uncompressed samples are played from a WAV file made around them.
    void wavHeaderFitsTheSamples() {
        // 400 bytes of samples become a WAV file of 44 header bytes plus the samples, 444 in all.
        const QByteArray samples(400, '\x10');
        const QByteArray wav = WavAround(samples, 3, true, true);
        QCOMPARE(wav.size(), 44 + 400);
        QVERIFY(wav.startsWith("RIFF"));
        // Header fields are read little-endian at the WAV offsets: rate code 3 with both flags
        // true gives 44100 Hz, 2 channels and 16 bits, and the data length at offset 40 equals the
        // 400 sample bytes.
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 24), 44100u);      // sample rate
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 22), quint16(2));  // channels
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 34), quint16(16)); // bits
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 40), 400u);
        // Rate code 0 gives 5512 Hz.
        QCOMPARE(qFromLittleEndian<quint32>(WavAround(samples, 0, false, false).constData() + 24), 5512u);
    }

    // Sprites chosen as pictures are drawn by the renderer into PNG files.
    void exportDrawsSpritesAsPng() {
        // The sprite, exported with format index 1, which must start with "PNG", is drawn into a
        // 100 x 60 picture; the shape, with its format left alone, is written as SWF.
        auto w = NewWindow();
        QVERIFY(OpenFixture(*w));
        QTreeWidget* tree = w->ResourceTree();
        ToggleCheck(tree, FindNode(tree, {"Sprite(1)", QStringLiteral("Sprite %1").arg(kSprite)}));
        ToggleCheck(tree, FindNode(tree, {"Shape(1)", "Shape 3"}));
        const QString out = home_->path() + QStringLiteral("/out");
        ExportWithFormats(out, {{TExportResForm::Sprite, 1, "PNG"}});
        QSignalSpy exported(w.get(), &TMainForm::ExportFinished);
        w->FindAction(QStringLiteral("actExportRes"))->trigger();
        QVERIFY(exported.count() > 0 || exported.wait(kWaitMs));
        QCOMPARE(FilesUnder(out + QStringLiteral("/fixture")), (QStringList{"shape/shape3.swf", "sprite/sprite5.png"}));
        QCOMPARE(QImage(out + QStringLiteral("/fixture/sprite/sprite5.png")).size(), QSize(100, 60));
    }

    // Morphs chosen as SVG are written as the SVG of their start shape.
    void exportWritesMorphsAsSvg() {
        // The morph is exported with format index 2, which must start with "SVG"; QTRY_COMPARE
        // polls the output because no ExportFinished spy is used here.
        const QString path = home_->path() + QStringLiteral("/morph.swf");
        QVERIFY(WriteMorphMovie(path));
        auto w = NewWindow();
        QVERIFY(OpenAndWait(*w, path));
        QTreeWidget* tree = w->ResourceTree();
        ToggleCheck(tree, FindNode(tree, {"Morph(1)"}));
        const QString out = home_->path() + QStringLiteral("/out");
        ExportWithFormats(out, {{TExportResForm::Morph, 2, "SVG"}});
        w->FindAction(QStringLiteral("actExportRes"))->trigger();
        QTRY_COMPARE(FilesUnder(out + QStringLiteral("/morph")),
                     QStringList{QStringLiteral("morph/morph%1.svg").arg(kMorph)});
        // The file lies under out, then the movie's name, then the kind:
        // out/morph/morph/morph4.svg for kMorph = 4.
        QFile svg(out + QStringLiteral("/morph/morph/morph%1.svg").arg(kMorph));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray text = svg.readAll();
        // The start shape is a 40 pixel red square at (0, 0), so the viewBox is 0 0 40 40 and red
        // appears, not the blue of the end state.
        QVERIFY2(text.contains("viewBox=\"0.00 0.00 40.00 40.00\"") && text.contains("#FF0000"), text.constData());
    }

    // ActionScript 1/2 is edited in the script view and compiled into the
    // movie: an error names its line and changes nothing, an uncompiled text
    // waits while another script is shown, a good one marks the movie
    // modified and Save writes it. Classes sit under their packages.
    void scriptEditsCompileIntoTheMovie() {
        // Opens the script movie, whose Action category holds the frame script as MainMovie and
        // the class under nodes com, demo and Greeter.
        const QString path = home_->path() + QStringLiteral("/script.swf");
        QVERIFY(WriteScriptMovie(path));
        auto w = NewWindow();
        QVERIFY(OpenAndWait(*w, path));
        QTreeWidget* tree = w->ResourceTree();
        QTreeWidgetItem* cls = FindNode(tree, {"Action(2)", "com", "demo", "Greeter"});
        QTreeWidgetItem* frameScript = FindNode(tree, {"Action(2)", "MainMovie"});
        QVERIFY(cls && frameScript);
        ClickNode(tree, frameScript);
        QPlainTextEdit* view = w->ScriptView();
        // The script view is editable for this movie.
        QVERIFY(!view->isReadOnly());
        const QString original = view->toPlainText();
        QVERIFY2(original.endsWith(QStringLiteral("stop();\n")), qPrintable(original));
        const int errorLine = static_cast<int>(original.count(QLatin1Char('\n'))) + 1;

        view->moveCursor(QTextCursor::End);
        QTest::keyClicks(view, QStringLiteral("trace(\"edited\";"));
        // Ctrl+B compiles; the missing ")" fails, the state names the line, and the cursor moves
        // to that line's block, which counts from 0, hence errorLine - 1. The title gets no "*",
        // so the movie is unchanged.
        QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
        QVERIFY2(w->ScriptState()->text().startsWith(QStringLiteral("Line %1, column ").arg(errorLine)),
                 qPrintable(w->ScriptState()->text()));
        QCOMPARE(view->textCursor().blockNumber(), errorLine - 1);
        QCOMPARE(w->windowTitle(), QStringLiteral("script.swf - Pelgrave"));

        // Showing the class and then the frame script again brings back the uncompiled text with
        // its notice.
        ClickNode(tree, cls);
        QVERIFY(view->toPlainText().contains(QStringLiteral("stop();")));
        ClickNode(tree, frameScript);
        QVERIFY(view->toPlainText().endsWith(QStringLiteral("trace(\"edited\";")));
        QCOMPARE(w->ScriptState()->text(), QStringLiteral("Changed, not compiled yet (Compile: Ctrl+B)."));

        // Backspace removes the last ";" and ");" completes the call as trace("edited");, which
        // compiles.
        view->moveCursor(QTextCursor::End);
        QTest::keyClick(view, Qt::Key_Backspace);
        QTest::keyClicks(view, QStringLiteral(");"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("scriptCompile")), Qt::LeftButton);
        QVERIFY2(w->ScriptState()->text().startsWith(QStringLiteral("Compiled")), qPrintable(w->ScriptState()->text()));
        QVERIFY(view->toPlainText().contains(QStringLiteral("trace(\"edited\");")));
        // A compiled edit marks the title with "*", and SaveMovie clears it.
        QCOMPARE(w->windowTitle(), QStringLiteral("script.swf* - Pelgrave"));
        QVERIFY(w->SaveMovie());
        QCOMPARE(w->windowTitle(), QStringLiteral("script.swf - Pelgrave"));
        // The window is destroyed before a new one reads the saved file.
        w.reset();

        // A fresh window opening the saved file shows the edited script, so the compiled text
        // reached the written movie.
        auto again = NewWindow();
        QSignalSpy reparsed(again.get(), &TMainForm::ParseFinished);
        QVERIFY(again->OpenMovie(path));
        QVERIFY(reparsed.wait(kWaitMs));
        QVERIFY(WaitIdle(*again));
        ClickNode(again->ResourceTree(), FindNode(again->ResourceTree(), {"Action(2)", "MainMovie"}));
        QVERIFY2(again->ScriptView()->toPlainText().contains(QStringLiteral("trace(\"edited\");")),
                 qPrintable(again->ScriptView()->toPlainText()));
    }

    // Deleting the temporary folder removes what the test wrote; the test's windows are locals and
    // are gone by now.
    void cleanup() { home_.reset(); }
};

int main(int argc, char** argv) {
    // Runs without a display unless a platform is already chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web player has its own test under a display server.
    qputenv("PELGRAVE_NO_PLAYER", "1");
    // Called before the QApplication is built.
    ChooseSoundBackend();
    QApplication app(argc, argv);
    // Qt's test mode would send QStandardPaths to its own test folders; with it off, the XDG
    // variables that init sets decide the folders.
    QStandardPaths::setTestModeEnabled(false);
    PelgraveTest test;
    // qExec runs the slots of this one test object with the command-line arguments, which can pick
    // single tests.
    return QTest::qExec(&test, argc, argv);
}

#include "pelgrave_test.moc"
