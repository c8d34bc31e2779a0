#pragma once
// The about box: the program, the engine it drives, and the player it hosts.
#include <QDialog>

#include "frontend/language_texts.h"

namespace pelgrave {

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    TAboutForm(const LanguageTexts& texts, const QString& engineName, const QString& engineVersion,
               QWidget* parent = nullptr);
};

} // namespace pelgrave
