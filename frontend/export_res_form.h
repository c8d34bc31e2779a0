#pragma once
// The export dialog: one format per kind of resource and the output folder.
#include <QDialog>

#include "frontend/language_texts.h"

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QTreeView;

namespace pelgrave {

class TExportResForm : public QDialog {
    Q_OBJECT
public:
    // Kinds in the order of the engine's format settings, then Others.
    enum Kind { Image, Shape, Morph, Sound, Video, Font, Text, Button, Sprite, Script, Frame, Others, KindCount };

    TExportResForm(const LanguageTexts& texts, const QString& startPath, QWidget* parent = nullptr);

    QString Path() const;
    bool OpenFolderAfterExport() const;
    // The engine's export code chosen for a kind (Image ... Frame).
    int TypeCode(Kind kind) const;
    // Pictures of a kind's items drawn by the renderer (morphs, buttons,
    // sprites, frames) instead of the engine's format.
    bool RenderedPng(Kind kind) const;
    // Morphs written as SVG of their start shape.
    bool MorphsAsSvg() const;
    // Lossless images written as PNG rather than BMP.
    bool LosslessAsPng() const;
    QComboBox* FormatBox(Kind kind) const { return formats_[kind]; }
    QLineEdit* PathEdit() const { return path_; }

public slots:
    void accept() override;

private:
    const LanguageTexts& texts_;
    QComboBox* formats_[KindCount] = {};
    QLineEdit* path_ = nullptr;
    QCheckBox* openFolder_ = nullptr;
    QTreeView* folders_ = nullptr;
    QFileSystemModel* model_ = nullptr;
};

} // namespace pelgrave
