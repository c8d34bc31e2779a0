/*
 * Builds the export dialog: one format box per resource kind filled from kFormats, plus a folder
 * tree, a path field and an open-after-export check box. Each box entry carries an int code. It is
 * the engine's export code, that code plus kPngLossless for the PNG variant of images, or a marker
 * (kRenderedPng, kMorphSvg) for pictures the engine's batch does not make. TypeCode, RenderedPng,
 * MorphsAsSvg and LosslessAsPng each decode the selected code of a box. accept makes the chosen
 * folder when it is missing and refuses a path that does not end up as a folder.
 */
#include "frontend/export_res_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "frontend/resource_tree.h"

namespace pelgrave {

namespace {
struct FormatEntry {
    const char* key; // null: no entry
    int code;        // the engine's export code, + kPngLossless for lossless images as PNG, kRenderedPng
};
// Up to three entries per kind; an empty {} entry has a null key and gets no item in the box.
struct KindFormats {
    const char* label;
    FormatEntry entries[3];
};
// Offset added to the image code so one box can hold two entries with the same engine code: 2 +
// 100 = 102, which TypeCode turns back into 2.
constexpr int kPngLossless = 100;
// Pictures drawn by the renderer and morphs as SVG; the engine's batch gets
// none of these items.
constexpr int kRenderedPng = 200, kMorphSvg = 300;
// Rows are indexed by TExportResForm::Kind, so their order must follow the enum.
constexpr KindFormats kFormats[TExportResForm::KindCount] = {
    {"IDS_TreeView_Resource_Image",
     {{"IDS_EXPORTFORM_Image_Format", 2},
      {"IDS_EXPORTFORM_Flash_Format", 1},
      {"IDS_EXPORTFORM_ImagePng_Format", 2 + kPngLossless}}},
    {"IDS_TreeView_Resource_Shape", {{"IDS_EXPORTFORM_Flash_Format", 1}, {"IDS_EXPORTFORM_Svg_Format", 3}, {}}},
    {"IDS_TreeView_Resource_Morph",
     {{"IDS_EXPORTFORM_Flash_Format", 1},
      {"IDS_EXPORTFORM_RenderedPng_Format", kRenderedPng},
      {"IDS_EXPORTFORM_MorphSvg_Format", kMorphSvg}}},
    {"IDS_TreeView_Resource_Sound", {{"IDS_EXPORTFORM_Sound_Format", 4}, {"IDS_EXPORTFORM_Flash_Format", 1}, {}}},
    {"IDS_TreeView_Resource_Video", {{"IDS_EXPORTFORM_Video_Format", 5}, {"IDS_EXPORTFORM_Flash_Format", 1}, {}}},
    {"IDS_TreeView_Resource_Font", {{"IDS_EXPORTFORM_Flash_Format", 1}, {}, {}}},
    {"IDS_TreeView_Resource_Text", {{"IDS_EXPORTFORM_Text_Format", 6}, {"IDS_EXPORTFORM_Flash_Format", 1}, {}}},
    {"IDS_TreeView_Resource_Button",
     {{"IDS_EXPORTFORM_Flash_Format", 1}, {"IDS_EXPORTFORM_RenderedPng_Format", kRenderedPng}, {}}},
    {"IDS_TreeView_Resource_Sprite",
     {{"IDS_EXPORTFORM_Flash_Format", 1}, {"IDS_EXPORTFORM_RenderedPng_Format", kRenderedPng}, {}}},
    {"IDS_TreeView_Resource_Script", {{"IDS_EXPORTFORM_Script_Format", 7}, {"IDS_EXPORTFORM_Text_Format", 6}, {}}},
    {"IDS_TreeView_Resource_Frame",
     {{"IDS_EXPORTFORM_Flash_Format", 1}, {"IDS_EXPORTFORM_RenderedPng_Format", kRenderedPng}, {}}},
    {"IDS_TreeView_Resource_Others", {{"IDS_EXPORTFORM_Flash_Format", 1}, {}, {}}},
};
} // namespace

TExportResForm::TExportResForm(const LanguageTexts& texts, const QString& startPath, QWidget* parent)
    : QDialog(parent), texts_(texts) {
    setObjectName(QStringLiteral("exportResForm"));
    setWindowTitle(texts.Text("IDS_EXPORTFORM_Title"));
    auto* layout = new QVBoxLayout(this);
    auto* description = new QLabel(texts.Text("IDS_EXPORTFORM_Label_Description"));
    description->setWordWrap(true);
    layout->addWidget(description);

    auto* body = new QHBoxLayout;
    auto* group = new QGroupBox(texts.Text("IDS_EXPORTFORM_Groupbox_Title"));
    auto* form = new QFormLayout(group);
    for (int k = 0; k < KindCount; ++k) {
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("format%1").arg(k));
        for (const FormatEntry& e : kFormats[k].entries)
            if (e.key) box->addItem(texts.Text(e.key), e.code);
        // A box with a single choice, such as Font or Others with only the Flash entry, is
        // disabled.
        box->setEnabled(box->count() > 1);
        formats_[k] = box;
        form->addRow(texts.Text(kFormats[k].label), box);
    }
    body->addWidget(group);

    auto* right = new QVBoxLayout;
    model_ = new QFileSystemModel(this);
    // The tree lists only folders and drives, without "." and "..".
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());
    folders_ = new QTreeView;
    folders_->setModel(model_);
    // Only the name column stays; the size, type and date columns are hidden.
    for (int c = 1; c < model_->columnCount(); ++c) folders_->hideColumn(c);
    folders_->setHeaderHidden(true);
    right->addWidget(folders_, 1);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(texts.Text("IDS_EXPORTFORM_Label_Path")));
    path_ = new QLineEdit;
    path_->setObjectName(QStringLiteral("exportPath"));
    pathRow->addWidget(path_, 1);
    right->addLayout(pathRow);
    openFolder_ = new QCheckBox(texts.Text("IDS_EXPORTFORM_CheckBox_OpenDir"));
    openFolder_->setObjectName(QStringLiteral("openAfterExport"));
    openFolder_->setChecked(true);
    right->addWidget(openFolder_);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(texts.Text("IDS_EXPORTFORM_Button_Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("exportOk"));
    buttons->addButton(texts.Text("IDS_EXPORTFORM_Button_Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TExportResForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TExportResForm::reject);
    layout->addWidget(buttons);

    connect(folders_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { path_->setText(model_->filePath(index)); });
    // The start path is used only when it names an existing folder.
    if (QFileInfo(startPath).isDir()) {
        path_->setText(startPath);
        folders_->setCurrentIndex(model_->index(startPath));
    }
    // The folder is what is chosen most: it has the keyboard first.
    path_->setFocus();
    resize(720, 480);
}

QString TExportResForm::Path() const { return path_->text().trimmed(); }
bool TExportResForm::OpenFolderAfterExport() const { return openFolder_->isChecked(); }

int TExportResForm::TypeCode(Kind kind) const {
    // A kind outside the enum gives 1.
    if (kind < 0 || kind >= KindCount) return 1;
    const int code = formats_[kind]->currentData().toInt();
    // Markers give 1, the code of the Flash entries; otherwise the offset is removed: 102 % 100 =
    // 2, and 6 stays 6.
    return code == kRenderedPng || code == kMorphSvg ? 1 : code % kPngLossless;
}

bool TExportResForm::MorphsAsSvg() const { return formats_[Morph]->currentData().toInt() == kMorphSvg; }

bool TExportResForm::RenderedPng(Kind kind) const {
    return kind >= 0 && kind < KindCount && formats_[kind]->currentData().toInt() == kRenderedPng;
}

// Only the image box's PNG entry (102) reaches kPngLossless, since the marker codes are not in
// that box.
bool TExportResForm::LosslessAsPng() const { return formats_[Image]->currentData().toInt() >= kPngLossless; }

void TExportResForm::accept() {
    // A folder that is missing is made; one that cannot be made is refused.
    if (Path().isEmpty() || (!QFileInfo(Path()).isDir() && !QDir().mkpath(Path())) || !QFileInfo(Path()).isDir()) {
        QMessageBox::warning(this, windowTitle(), texts_.Text("IDS_MessageBox_SelectFolder"));
        return;
    }
    QDialog::accept();
}

} // namespace pelgrave
