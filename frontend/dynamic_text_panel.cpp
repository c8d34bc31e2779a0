/*
 * Builds a panel with a list of dynamic text items above a form holding a font box, a colour
 * button, an alpha slider with its number, and a plain text editor. Fill reads the engine's text
 * and font lists. ShowItem loads one text's font, colour, alpha and string into the form. Both
 * raise loading_ while they change widgets, so their own changes emit no EditRequested. Picking a
 * row emits TextSelected with the engine index kept in the row, and a user change to font, alpha,
 * text or colour emits EditRequested.
 */
#include "frontend/dynamic_text_panel.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "frontend/engine_items.h"

namespace pelgrave {

using namespace tarnel;
using namespace tarnel::com;

namespace {
// Data role that holds each row's index in the engine's text list, apart from the displayed label.
constexpr int kIndexRole = Qt::UserRole + 1;
// Text characters whose tag type differs from this are left out of the list by Fill.
constexpr int kEditText = 37;
} // namespace

DynamicTextPanel::DynamicTextPanel(const LanguageTexts& texts, QWidget* parent) : QWidget(parent), texts_(texts) {
    setObjectName(QStringLiteral("dynamicTextPanel"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("dynamicTextList"));
    layout->addWidget(list_, 1);
    group_ = new QGroupBox;
    auto* form = new QFormLayout(group_);
    fonts_ = new QComboBox;
    fontLabel_ = new QLabel;
    form->addRow(fontLabel_, fonts_);
    colorButton_ = new QPushButton;
    colorLabel_ = new QLabel;
    form->addRow(colorLabel_, colorButton_);
    auto* alphaRow = new QHBoxLayout;
    alpha_ = new QSlider(Qt::Horizontal);
    // The full 0..255 range with 255 as the start value, the same value itemAlpha_ starts with.
    alpha_->setRange(0, 255);
    alpha_->setValue(255);
    alphaValue_ = new QLabel(QStringLiteral("255"));
    alphaRow->addWidget(alpha_, 1);
    alphaRow->addWidget(alphaValue_);
    alphaLabel_ = new QLabel;
    form->addRow(alphaLabel_, alphaRow);
    memo_ = new QPlainTextEdit;
    memo_->setObjectName(QStringLiteral("dynamicTextMemo"));
    form->addRow(memo_);
    layout->addWidget(group_, 1);
    ApplyTexts();
    // Gives the button a starting label and style; black has lightness 0, so the label is drawn in
    // white.
    SetColor(Qt::black);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Fill's clear() moves the current row to -1; the guard keeps that from emitting a
        // selection.
        if (row >= 0) emit TextSelected(list_->item(row)->data(kIndexRole).toInt());
    });
    connect(fonts_, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) emit EditRequested();
    });
    connect(alpha_, &QSlider::valueChanged, this, [this](int v) {
        alphaValue_->setText(QString::number(v));
        // A slider value equal to the shown item's alpha is not an edit: with an item alpha of
        // 128, dragging away and back to 128 emits only for the values that differ.
        if (!loading_ && v != itemAlpha_) emit EditRequested();
    });
    connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) emit EditRequested();
    });
    connect(colorButton_, &QPushButton::clicked, this, &DynamicTextPanel::PickColor);
}

void DynamicTextPanel::ApplyTexts() {
    group_->setTitle(texts_.Text("IDS_DockPanel_GroupBar_Title"));
    fontLabel_->setText(texts_.Text("IDS_DockPanel_GroupBar_Label_TextFont"));
    colorLabel_->setText(texts_.Text("IDS_DockPanel_GroupBar_Label_TextColor"));
    alphaLabel_->setText(texts_.Text("IDS_DockPanel_GroupBar_Label_TransColor"));
}

void DynamicTextPanel::Fill(IFlashMain* main) {
    loading_ = true;
    list_->clear();
    fonts_->clear();
    const int texts = ItemCount(main, kind::Text);
    for (int i = 0; i < texts; ++i) {
        ComPtr<IDispatch> item = ItemAt(main, kind::Text, i);
        auto* c = AsCharacter(kind::Text, item.Get());
        // Items that give no character interface, or whose tag type is not kEditText, get no row.
        if (!c || Int(c, &IFlashCharacter::get_TagTypeID) != kEditText) continue;
        auto* entry = new QListWidgetItem(QStringLiteral("%1 %2")
                                              .arg(texts_.Text("IDS_TreeView_Resource_DynamicText"))
                                              .arg(Int(c, &IFlashCharacter::get_CharacterID)));
        // Stores i, not the row number, because skipped items leave gaps: if only texts 0 and 2
        // qualify, rows 0 and 1 carry 0 and 2.
        entry->setData(kIndexRole, i);
        list_->addItem(entry);
    }
    const int fonts = ItemCount(main, kind::Font);
    for (int i = 0; i < fonts; ++i) {
        ComPtr<IDispatch> item = ItemAt(main, kind::Font, i);
        auto* c = AsCharacter(kind::Font, item.Get());
        if (!c) continue;
        const long long id = Int(c, &IFlashCharacter::get_CharacterID);
        // The font id rides along as uint data, so ShowItem can find the entry with findData and
        // FontId can read it back.
        fonts_->addItem(QStringLiteral("%1 %2").arg(texts_.Text("IDS_TreeView_Resource_Font")).arg(id),
                        QVariant::fromValue(static_cast<uint>(id)));
    }
    // No font is selected after a fill, so HasFont stays false until ShowItem finds the item's
    // font.
    fonts_->setCurrentIndex(-1);
    loading_ = false;
}

int DynamicTextPanel::SelectedText() const {
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->data(kIndexRole).toInt() : -1;
}

bool DynamicTextPanel::HasFont() const { return fonts_->currentIndex() >= 0; }
uint32_t DynamicTextPanel::FontId() const { return fonts_->currentData().toUInt(); }
int DynamicTextPanel::Alpha() const { return alpha_->value(); }
QString DynamicTextPanel::Text() const { return memo_->toPlainText(); }

void DynamicTextPanel::ShowItem(IFlashText* text) {
    loading_ = true;
    const long long fontId = Int(text, &IFlashText::get_UsingFontID);
    // findData gives -1 when the item's font id is not in the box, which leaves no font selected.
    fonts_->setCurrentIndex(fonts_->findData(QVariant::fromValue(static_cast<uint>(fontId))));
    SetColor(QColor(static_cast<int>(Int(text, &IFlashText::get_ColorR)),
                    static_cast<int>(Int(text, &IFlashText::get_ColorG)),
                    static_cast<int>(Int(text, &IFlashText::get_ColorB))));
    // Kept for the slider handler's comparison and for ItemAlpha.
    itemAlpha_ = static_cast<int>(Int(text, &IFlashText::get_ColorA));
    alpha_->setValue(itemAlpha_);
    alphaValue_->setText(QString::number(itemAlpha_));
    memo_->setPlainText(Str(text, &IFlashText::get_TextString));
    loading_ = false;
}

void DynamicTextPanel::SetColor(const QColor& color) {
    color_ = color;
    // The button shows the colour as uppercase hex, such as "#FF8000".
    colorButton_->setText(color.name().toUpper());
    colorButton_->setStyleSheet(
        QStringLiteral("background-color: %1; color: %2")
            .arg(color.name(), color.lightness() > 128 ? QStringLiteral("black") : QStringLiteral("white")));
}

void DynamicTextPanel::PickColor() {
    const QColor chosen = QColorDialog::getColor(color_, this);
    // A cancelled dialog gives an invalid colour; both that and an unchanged colour end here
    // without an edit.
    if (!chosen.isValid() || chosen == color_) return;
    SetColor(chosen);
    emit EditRequested();
}

} // namespace pelgrave
