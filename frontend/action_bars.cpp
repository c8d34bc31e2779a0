/*
 * Builds the convert and rebuild group boxes, each a row of label, path field, browse button,
 * check box and action button. Their texts come from the shared LanguageTexts through ApplyTexts,
 * which can be called again to relabel every widget. ConvertBar only forwards its browse button
 * and check box as signals, while RebuildBar opens its own folder picker. Both emit the trimmed
 * path from their action button.
 */
#include "frontend/action_bars.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pelgrave {

// texts_ is a reference, so the LanguageTexts object must outlive the bar.
ConvertBar::ConvertBar(const LanguageTexts& texts, QWidget* parent) : QGroupBox(parent), texts_(texts) {
    setObjectName(QStringLiteral("convertBar"));
    auto* row = new QHBoxLayout(this);
    label_ = new QLabel;
    path_ = new QLineEdit;
    path_->setObjectName(QStringLiteral("convertPath"));
    browse_ = new QPushButton;
    current_ = new QCheckBox;
    convert_ = new QPushButton;
    convert_->setObjectName(QStringLiteral("convertButton"));
    row->addWidget(label_);
    // A stretch factor of 1 gives the path field all the spare width.
    row->addWidget(path_, 1);
    row->addWidget(browse_);
    row->addWidget(current_);
    row->addWidget(convert_);
    connect(browse_, &QPushButton::clicked, this, &ConvertBar::BrowseRequested);
    connect(current_, &QCheckBox::toggled, this, &ConvertBar::CurrentFileToggled);
    // The path is trimmed but may be empty; the signal is emitted anyway.
    connect(convert_, &QPushButton::clicked, this, [this] { emit ConvertRequested(path_->text().trimmed()); });
    // Runs last because it dereferences every widget created above.
    ApplyTexts();
}

void ConvertBar::ApplyTexts() {
    setTitle(texts_.Text("IDS_MAINFORM_Convertbar_Group_Convert"));
    label_->setText(texts_.Text("IDS_MAINFORM_Convertbar_Label_FlashFile"));
    browse_->setText(texts_.Text("IDS_MAINFORM_Convertbar_Button_Browse"));
    current_->setText(texts_.Text("IDS_MAINFORM_Convertbar_Checkbox_CunrrentFile"));
    convert_->setText(texts_.Text("IDS_MAINFORM_Convertbar_Button_ConverFile"));
}

RebuildBar::RebuildBar(const LanguageTexts& texts, QWidget* parent) : QGroupBox(parent), texts_(texts) {
    setObjectName(QStringLiteral("rebuildBar"));
    auto* row = new QHBoxLayout(this);
    label_ = new QLabel;
    path_ = new QLineEdit;
    path_->setObjectName(QStringLiteral("rebuildPath"));
    browse_ = new QPushButton;
    open_ = new QCheckBox;
    // Opening the folder after export is on by default.
    open_->setChecked(true);
    export_ = new QPushButton;
    export_->setObjectName(QStringLiteral("rebuildExport"));
    row->addWidget(label_);
    row->addWidget(path_, 1);
    row->addWidget(browse_);
    row->addWidget(open_);
    row->addWidget(export_);
    connect(browse_, &QPushButton::clicked, this, [this] {
        // The picker starts at the current path and uses the group title. Cancelling returns an
        // empty string, which keeps the old path.
        const QString dir = QFileDialog::getExistingDirectory(this, title(), path_->text());
        if (!dir.isEmpty()) path_->setText(dir);
    });
    connect(export_, &QPushButton::clicked, this, [this] { emit ExportRequested(path_->text().trimmed()); });
    ApplyTexts();
}

void RebuildBar::ApplyTexts() {
    setTitle(texts_.Text("IDS_MAINFORM_Convertbar_Group_ExportFLA"));
    label_->setText(texts_.Text("IDS_MAINFORM_ExportFLABar_Edit_FLAFile"));
    browse_->setText(texts_.Text("IDS_MAINFORM_Convertbar_Button_Browse"));
    open_->setText(texts_.Text("IDS_MAINFORM_ExportFLABar_CheckBox_OpenFLADir"));
    export_->setText(texts_.Text("IDS_MAINFORM_ExportFLABar_Button_Export"));
}

// Reads the check box at the time of the call, not a cached value.
bool RebuildBar::OpenFolder() const { return open_->isChecked(); }

} // namespace pelgrave
