#pragma once
// The panel that lists the movie's edit texts and edits one: font, colour,
// alpha and the text itself.
#include <QColor>
#include <QWidget>

#include "engine/com/flash_interfaces.h"
#include "frontend/language_texts.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QGroupBox;

namespace pelgrave {

class DynamicTextPanel : public QWidget {
    Q_OBJECT
public:
    DynamicTextPanel(const LanguageTexts& texts, QWidget* parent = nullptr);

    // Lists every edit text ("%s %d") and every font of the movie.
    void Fill(tarnel::com::IFlashMain* main);
    void ApplyTexts();

    // The engine index of the selected text, or -1.
    int SelectedText() const;
    bool HasFont() const;
    uint32_t FontId() const;
    QColor Color() const { return color_; }
    int Alpha() const;
    QString Text() const;
    // The alpha the selected item had when it was shown.
    int ItemAlpha() const { return itemAlpha_; }

    QListWidget* List() const { return list_; }
    QPlainTextEdit* Memo() const { return memo_; }
    QSlider* AlphaSlider() const { return alpha_; }
    QComboBox* Fonts() const { return fonts_; }

    // Shows the text item's font, colour, alpha and text (emits nothing).
    void ShowItem(tarnel::com::IFlashText* text);
    void SetColor(const QColor& color);

signals:
    void TextSelected(int index);
    void EditRequested();

private:
    void PickColor();

    const LanguageTexts& texts_;
    QListWidget* list_ = nullptr;
    QGroupBox* group_ = nullptr;
    QLabel* fontLabel_ = nullptr;
    QLabel* colorLabel_ = nullptr;
    QLabel* alphaLabel_ = nullptr;
    QComboBox* fonts_ = nullptr;
    QPushButton* colorButton_ = nullptr;
    QSlider* alpha_ = nullptr;
    QLabel* alphaValue_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QColor color_ = Qt::black;
    int itemAlpha_ = 255;
    bool loading_ = false;
};

} // namespace pelgrave
