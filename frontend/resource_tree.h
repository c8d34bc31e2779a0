#pragma once
// The checkable resource tree: the movie, one node per non-empty category
// ("%s(%d)"), every item of each, and a sprite's frames below it.
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QVector>

#include "engine/com/flash_interfaces.h"
#include "frontend/language_texts.h"

namespace pelgrave {

namespace tree_role {
constexpr int Level = Qt::UserRole + 1;      // 0 movie, 1 category, 2 item, 3 sprite frame, 4 package
constexpr int Kind = Qt::UserRole + 2;       // category's kind code (level 1 and below)
constexpr int Id = Qt::UserRole + 3;         // character id, script owner id or frame number
constexpr int Index = Qt::UserRole + 4;      // index in the engine's list (sub-frame index at level 3)
constexpr int ExportKind = Qt::UserRole + 5; // the code AddExport takes for this item
} // namespace tree_role

// The level of the package nodes ActionScript 3 classes sit under.
constexpr int kPackageLevel = 4;

// A qualified class name ("a.b::C" or "a.b.C") as its packages and its name.
QStringList PackagePath(const QString& qualifiedName);

// The language key of a category's text.
const char* KindTextKey(int kindCode);

// Fills the tree (cleared first) from a parsed movie.
void BuildResourceTree(QTreeWidget* tree, tarnel::com::IFlashMain* main, const LanguageTexts& texts);

struct ExportChoice {
    bool everything = false;                 // the movie node is fully checked
    QVector<QPair<uint32_t, uint8_t>> items; // id and kind code of each checked item
};
ExportChoice CheckedResources(const QTreeWidget* tree);
bool AnyChecked(const QTreeWidget* tree);

// Shows only items whose caption contains the text (their category and the
// movie stay); an empty text shows everything.
void FilterResourceTree(QTreeWidget* tree, const QString& text);

} // namespace pelgrave
