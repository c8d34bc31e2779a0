#pragma once
// The replace-image dialog: the old image beside the picture chosen for it.
#include <QDialog>

#include "frontend/language_texts.h"

class QLabel;
class QLineEdit;

namespace pelgrave {

class TImageEditForm : public QDialog {
    Q_OBJECT
public:
    TImageEditForm(const LanguageTexts& texts, const QString& oldImagePath, QWidget* parent = nullptr);

    QString NewImagePath() const;
    QLineEdit* PathEdit() const { return path_; }

public slots:
    void accept() override;

private:
    void Browse();
    void ShowNew(const QString& path);

    const LanguageTexts& texts_;
    QLineEdit* path_ = nullptr;
    QLabel* newPicture_ = nullptr;
    QLabel* newSize_ = nullptr;
};

} // namespace pelgrave
