/*
 * Declares the convert and rebuild group boxes, which create their own child widgets and report to
 * their owner through signals and a few accessors. Both keep a reference to LanguageTexts and read
 * every label from it in ApplyTexts.
 */
#pragma once
// The two optional bars above the centre: converting between SWF files and
// projectors, and exporting rebuild data.
#include <QGroupBox>

#include "frontend/language_texts.h"

// Forward declarations are enough because this header uses these classes only as pointers.
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pelgrave {

class ConvertBar : public QGroupBox {
    Q_OBJECT
public:
    ConvertBar(const LanguageTexts& texts, QWidget* parent = nullptr);
    void ApplyTexts();
    // Exposes the child widgets so the owner can fill or read them directly; the bar keeps them as
    // its children.
    QLineEdit* PathEdit() const { return path_; }
    QCheckBox* CurrentFile() const { return current_; }

signals:
    void BrowseRequested();
    void ConvertRequested(const QString& path);
    void CurrentFileToggled(bool on);

private:
    // Bound at construction and never reseated.
    const LanguageTexts& texts_;
    QLabel* label_ = nullptr;
    QLineEdit* path_ = nullptr;
    QPushButton* browse_ = nullptr;
    QCheckBox* current_ = nullptr;
    QPushButton* convert_ = nullptr;
};

class RebuildBar : public QGroupBox {
    Q_OBJECT
public:
    RebuildBar(const LanguageTexts& texts, QWidget* parent = nullptr);
    void ApplyTexts();
    QLineEdit* PathEdit() const { return path_; }
    bool OpenFolder() const;
    QCheckBox* OpenFolderBox() const { return open_; }

signals:
    void ExportRequested(const QString& folder);

private:
    const LanguageTexts& texts_;
    QLabel* label_ = nullptr;
    QLineEdit* path_ = nullptr;
    QPushButton* browse_ = nullptr;
    QCheckBox* open_ = nullptr;
    QPushButton* export_ = nullptr;
};

} // namespace pelgrave
