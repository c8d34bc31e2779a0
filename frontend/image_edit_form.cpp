/*
 * Builds a dialog that shows the image being replaced next to a candidate file, each fitted into a
 * 200-pixel preview with its pixel size below. The candidate's path comes from the line edit or
 * from Browse. Either way, ShowNew reloads the right-hand preview: on editingFinished for a typed
 * path, or right after the file dialog closes. The dialog closes with acceptance only when the
 * trimmed path names an existing file, and callers then read that path through NewImagePath.
 */
#include "frontend/image_edit_form.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelgrave {

namespace {
// Edge in pixels of the square each preview is fitted into. It is also each picture label's
// minimum size, so the layout keeps its size when a preview is cleared.
constexpr int kPreview = 200;

// A file that cannot be decoded, including an empty or missing path, clears both labels rather
// than leaving the previous preview in place. The size text gives the full image's dimensions, not
// the preview's: an 800x400 image is shown at 200x100 with the text "800 * 400". Smaller images
// are scaled up to fit.
void ShowPicture(const QString& path, QLabel* picture, QLabel* size) {
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        picture->clear();
        size->clear();
        return;
    }
    picture->setPixmap(
        QPixmap::fromImage(image.scaled(kPreview, kPreview, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    size->setText(QStringLiteral("%1 * %2").arg(image.width()).arg(image.height()));
}
} // namespace

TImageEditForm::TImageEditForm(const LanguageTexts& texts, const QString& oldImagePath, QWidget* parent)
    : QDialog(parent), texts_(texts) {
    setObjectName(QStringLiteral("imageEditForm"));
    setWindowTitle(texts.Text("IDS_IMGREPLACEFORM_Title"));
    auto* layout = new QVBoxLayout(this);
    auto* pictures = new QHBoxLayout;

    auto* oldGroup = new QGroupBox(QFileInfo(oldImagePath).fileName());
    auto* oldLayout = new QVBoxLayout(oldGroup);
    auto* oldPicture = new QLabel;
    oldPicture->setMinimumSize(kPreview, kPreview);
    oldPicture->setAlignment(Qt::AlignCenter);
    auto* oldSize = new QLabel;
    oldSize->setObjectName(QStringLiteral("oldImageSize"));
    oldLayout->addWidget(oldPicture, 1);
    oldLayout->addWidget(oldSize);
    ShowPicture(oldImagePath, oldPicture, oldSize);
    pictures->addWidget(oldGroup);

    auto* newGroup = new QGroupBox(texts.Text("IDS_IMGREPLACEFORM_GroupBox_SelectedImg_Title"));
    auto* newLayout = new QVBoxLayout(newGroup);
    newPicture_ = new QLabel;
    newPicture_->setMinimumSize(kPreview, kPreview);
    newPicture_->setAlignment(Qt::AlignCenter);
    newSize_ = new QLabel;
    newLayout->addWidget(newPicture_, 1);
    newLayout->addWidget(newSize_);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(texts.Text("IDS_IMGREPLACEFORM_Label_FileName")));
    path_ = new QLineEdit;
    path_->setObjectName(QStringLiteral("newImagePath"));
    pathRow->addWidget(path_, 1);
    auto* browse = new QPushButton(texts.Text("IDS_IMGREPLACEFORM_Button_Browse"));
    pathRow->addWidget(browse);
    newLayout->addLayout(pathRow);
    pictures->addWidget(newGroup);
    layout->addLayout(pictures, 1);

    auto* tip = new QLabel(texts.Text("IDS_IMGREPLACEFORM_LABEL_Info"));
    tip->setWordWrap(true);
    layout->addWidget(tip);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(texts.Text("IDS_IMGREPLACEFORM_Button_Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("replaceOk"));
    buttons->addButton(texts.Text("IDS_IMGREPLACEFORM_Button_Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TImageEditForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TImageEditForm::reject);
    layout->addWidget(buttons);
    connect(browse, &QPushButton::clicked, this, &TImageEditForm::Browse);
    // editingFinished fires on Return or on loss of focus, so a typed path gets its preview
    // without a button press. The raw text is passed here, not the trimmed form that NewImagePath
    // returns.
    connect(path_, &QLineEdit::editingFinished, this, [this] { ShowNew(path_->text()); });
}

QString TImageEditForm::NewImagePath() const { return path_->text().trimmed(); }

void TImageEditForm::Browse() {
    const QString filter =
        QStringLiteral("%1 (*.jpg *.jpeg *.bmp *.png *.gif *.pcx)").arg(texts_.Text("IDS_Dialog_ImageFilter"));
    // An empty result means the user cancelled, so the current path and preview are left as they
    // were.
    const QString path = QFileDialog::getOpenFileName(this, windowTitle(), QString(), filter);
    if (path.isEmpty()) return;
    path_->setText(path);
    ShowNew(path);
}

void TImageEditForm::ShowNew(const QString& path) { ShowPicture(path, newPicture_, newSize_); }

// Overriding accept routes the OK button, the Return key and any direct call through the file
// check. When the file is missing, the warning is shown and the dialog stays open.
void TImageEditForm::accept() {
    if (!QFileInfo(NewImagePath()).isFile()) {
        QMessageBox::warning(this, windowTitle(), texts_.Text("IDS_MessageBox_FileNotExists"));
        return;
    }
    QDialog::accept();
}

} // namespace pelgrave
