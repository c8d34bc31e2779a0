/*
 * Builds the about dialog: a fixed program title, a localized text filled with the program version
 * and the engine's name and version, and an OK button.
 */
#include "frontend/about_form.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace pelgrave {

TAboutForm::TAboutForm(const LanguageTexts& texts, const QString& engineName, const QString& engineVersion,
                       QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("aboutForm"));
    setWindowTitle(texts.Text("IDS_ABOUT_Title"));
    // The layout is parented to the dialog, so every widget added to it becomes a child of the
    // dialog and is deleted with it.
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<h2>Pelgrave</h2>"));
    layout->addWidget(title);
    auto* text =
        new QLabel(texts.Format("IDS_ABOUT_Text", {QStringLiteral(PELGRAVE_VERSION), engineName, engineVersion}));
    text->setObjectName(QStringLiteral("aboutText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    // OK only accepts the dialog; there is no other button.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace pelgrave
