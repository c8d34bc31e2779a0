/*
 * Mirrors a parsed movie as a checkable tree and reads back what is checked. BuildResourceTree
 * puts the movie at level 0 and the categories at level 1 in a fixed order. It puts items at level
 * 2, captioned by ItemCaption and placed under level-4 package nodes when they are classes, and a
 * sprite's frames at level 3. Each node keeps its level, kind, id, index and export kind in data
 * roles. CheckedResources walks the check states through Collect into an ExportChoice, and
 * FilterResourceTree hides nodes through FilterNodes. Auto-tristate makes checks spread down to
 * children and partial states show on parents.
 */
#include "frontend/resource_tree.h"

#include "frontend/engine_items.h"

namespace pelgrave {

using namespace tarnel;
using namespace tarnel::com;

namespace {

// Tag type codes compared with get_TagTypeID to pick a caption.
constexpr int kImportAssets = 57, kImportAssets2 = 71, kExportAssets = 56, kDefineEditText = 37;

QTreeWidgetItem* NewNode(QTreeWidgetItem* parent, const QString& caption, int level, int kindCode, long long id,
                         int index) {
    auto* node = new QTreeWidgetItem(parent, {caption});
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    node->setCheckState(0, Qt::Unchecked);
    node->setData(0, tree_role::Level, level);
    node->setData(0, tree_role::Kind, kindCode);
    node->setData(0, tree_role::Id, id);
    node->setData(0, tree_role::Index, index);
    // Defaults to the node's kind; BuildResourceTree overwrites it for items.
    node->setData(0, tree_role::ExportKind, kindCode);
    return node;
}

// Returns the caption and sets *id. *exportKind is changed only for scripts and otherwise keeps
// the caller's value. For example a frame gives "Frame 3", and a shape gives "Shape 12".
QString ItemCaption(int kindCode, IDispatch* item, const LanguageTexts& t, long long* id, int* exportKind) {
    const QString pattern = QStringLiteral("%1 %2");
    switch (kindCode) {
        case kind::Frame: {
            auto* f = static_cast<IFlashFrame*>(item);
            *id = Int(f, &IFlashFrame::get_FrameIndex);
            return pattern.arg(t.Text("IDS_TreeView_Resource_Frame")).arg(*id);
        }
        case kind::Script:
        case kind::AbcScript: {
            auto* s = static_cast<IFlashScript*>(item);
            *id = Int(s, &IFlashScript::get_OwnerID);
            *exportKind = Int(s, &IFlashScript::get_OwnerType) == kind::AbcScript ? kind::AbcScript : kind::Script;
            return Str(s, &IFlashScript::get_ScriptName);
        }
        default: break;
    }
    // Every kind other than frames and scripts is read as a character.
    IFlashCharacter* c = AsCharacter(kindCode, item);
    *id = Int(c, &IFlashCharacter::get_CharacterID);
    QString text = t.Text(KindTextKey(kindCode));
    if (kindCode == kind::Sound && Bool(static_cast<IFlashSound*>(item), &IFlashSound::get_IsStreamSound))
        text = t.Text("IDS_TreeView_Resource_StreamSound");
    if (kindCode == kind::Text)
        text = t.Text(Int(c, &IFlashCharacter::get_TagTypeID) == kDefineEditText ? "IDS_TreeView_Resource_DynamicText"
                                                                                 : "IDS_TreeView_Resource_StaticText");
    if (kindCode == kind::Other) {
        const long long code = Int(c, &IFlashCharacter::get_TagTypeID);
        if (code == kImportAssets || code == kImportAssets2) text = t.Text("IDS_TreeView_Resource_Importassets");
        else if (code == kExportAssets) text = t.Text("IDS_TreeView_Resource_Exportassets");
    }
    return pattern.arg(text).arg(*id);
}

void AddSpriteFrames(QTreeWidgetItem* node, IFlashSprite* sprite, const LanguageTexts& t) {
    const long long count = Int(sprite, &IFlashSprite::get_SubFrameCount);
    for (int i = 0; i < count; ++i) {
        ComPtr<IFlashFrame> frame;
        if (sprite->get_SubFrameItem(i, frame.Put()) != S_OK || !frame) continue;
        const long long number = Int(frame.Get(), &IFlashFrame::get_FrameIndex);
        // Frame nodes keep the sprite's kind, the frame number as id and the sub-frame position as
        // index. Their caption is joined without a space, unlike ItemCaption's.
        NewNode(node, t.Text("IDS_TreeView_Resource_Frame") + QString::number(number), 3, kind::Sprite, number, i);
    }
}

// The node of a package path under a category, made when missing.
QTreeWidgetItem* PackageNode(QTreeWidgetItem* category, const QStringList& packages, int kindCode) {
    // Steps down one package at a time, reusing a child of package level with the same text, so
    // classes of one package share its node. An empty package list returns the category itself.
    QTreeWidgetItem* node = category;
    for (const QString& name : packages) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < node->childCount() && !next; ++i)
            if (node->child(i)->data(0, tree_role::Level).toInt() == kPackageLevel && node->child(i)->text(0) == name)
                next = node->child(i);
        node = next ? next : NewNode(node, name, kPackageLevel, kindCode, 0, 0);
    }
    return node;
}

// Shows the nodes below whose caption (or a descendant's) contains the text.
bool FilterNodes(QTreeWidgetItem* node, const QString& text) {
    bool any = false;
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        bool show = text.isEmpty() || child->text(0).contains(text, Qt::CaseInsensitive);
        // A package is shown only through its descendants, or when there is no filter, never by
        // its own name. A matched package is opened.
        if (child->data(0, tree_role::Level).toInt() == kPackageLevel)
            show = FilterNodes(child, text) || text.isEmpty();
        child->setHidden(!show);
        if (show && !text.isEmpty() && child->data(0, tree_role::Level).toInt() == kPackageLevel)
            child->setExpanded(true);
        any = any || show;
    }
    // Tells the caller whether anything stays visible, so empty categories and packages are
    // hidden.
    return any;
}

void Collect(const QTreeWidgetItem* node, ExportChoice& choice) {
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        // An unchecked node cannot hold checked descendants, so the whole branch is skipped.
        if (child->checkState(0) == Qt::Unchecked) continue;
        if (child->data(0, tree_role::Level).toInt() == 2) {
            // A partly checked item with children (a sprite with some frames checked) is exported
            // whole. The continue keeps its frames from ever being listed on their own.
            if (child->checkState(0) == Qt::Checked || child->childCount() > 0)
                choice.items.push_back({static_cast<uint32_t>(child->data(0, tree_role::Id).toLongLong()),
                                        static_cast<uint8_t>(child->data(0, tree_role::ExportKind).toInt())});
            continue;
        }
        // Categories and packages are walked through to reach their items.
        Collect(child, choice);
    }
}

} // namespace

QStringList PackagePath(const QString& qualifiedName) {
    // "a.b::C" or "a.b.C": the packages a, b and the name C.
    QString packages, name = qualifiedName;
    const qsizetype colons = qualifiedName.lastIndexOf(QStringLiteral("::"));
    if (colons >= 0) {
        packages = qualifiedName.left(colons);
        name = qualifiedName.mid(colons + 2);
    } else if (const qsizetype dot = qualifiedName.lastIndexOf(QLatin1Char('.'));
               dot > 0 && dot + 1 < qualifiedName.size()) {
        packages = qualifiedName.left(dot);
        name = qualifiedName.mid(dot + 1);
    }
    // Empty parts, as in "a..b", are dropped.
    QStringList path = packages.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    path << name;
    return path;
}

const char* KindTextKey(int kindCode) {
    switch (kindCode) {
        case kind::Image: return "IDS_TreeView_Resource_Image";
        case kind::Shape: return "IDS_TreeView_Resource_Shape";
        case kind::Morph: return "IDS_TreeView_Resource_Morph";
        case kind::Sound: return "IDS_TreeView_Resource_Sound";
        case kind::Video: return "IDS_TreeView_Resource_Video";
        case kind::Font: return "IDS_TreeView_Resource_Font";
        case kind::Text: return "IDS_TreeView_Resource_Text";
        case kind::Button: return "IDS_TreeView_Resource_Button";
        case kind::Sprite: return "IDS_TreeView_Resource_Sprite";
        case kind::Script:
        case kind::AbcScript: return "IDS_TreeView_Resource_Script";
        case kind::Frame: return "IDS_TreeView_Resource_Frame";
        default: return "IDS_TreeView_Resource_Others";
    }
}

void BuildResourceTree(QTreeWidget* tree, IFlashMain* main, const LanguageTexts& t) {
    tree->clear();
    if (!main) return;
    Bstr fileName;
    main->get_FileName(fileName.Put());
    auto* root = new QTreeWidgetItem(tree, {FromBstr(fileName)});
    root->setFlags(root->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    root->setCheckState(0, Qt::Unchecked);
    root->setData(0, tree_role::Level, 0);
    root->setData(0, tree_role::Kind, 0);
    // Categories appear in this order; empty ones get no node. A caption reads like "Image(3)".
    const int order[] = {kind::Image, kind::Shape,  kind::Morph,  kind::Sound,  kind::Video, kind::Font,
                         kind::Text,  kind::Button, kind::Sprite, kind::Script, kind::Frame, kind::Other};
    for (int k : order) {
        const int count = ItemCount(main, k);
        if (count == 0) continue;
        int categoryKind = k;
        // The kind of the whole script category is taken from its first script's owner type.
        if (k == kind::Script) {
            ComPtr<IDispatch> first = ItemAt(main, k, 0);
            if (first && Int(static_cast<IFlashScript*>(first.Get()), &IFlashScript::get_OwnerType) == kind::AbcScript)
                categoryKind = kind::AbcScript;
        }
        QTreeWidgetItem* category =
            NewNode(root, QStringLiteral("%1(%2)").arg(t.Text(KindTextKey(k))).arg(count), 1, categoryKind, 0, 0);
        for (int i = 0; i < count; ++i) {
            ComPtr<IDispatch> item = ItemAt(main, k, i);
            if (!item) continue;
            long long id = 0;
            int exportKind = k;
            const QString caption = ItemCaption(k, item.Get(), t, &id, &exportKind);
            // Classes sit in the tree of their packages, as the export writes them: ActionScript 3
            // ones by their qualified names, ActionScript 2 ones by theirs ("a.b.C"; frame scripts
            // and handlers go by names without dots).
            const bool isClass = exportKind == kind::AbcScript || caption.contains(QLatin1Char('.'));
            QStringList path = isClass ? PackagePath(caption) : QStringList{caption};
            const QString name = path.takeLast();
            // Index is the item's position in the engine's list for this kind, skipped items
            // included.
            QTreeWidgetItem* node = NewNode(PackageNode(category, path, categoryKind), name, 2, categoryKind, id, i);
            node->setData(0, tree_role::ExportKind, exportKind);
            if (k == kind::Sprite) AddSpriteFrames(node, static_cast<IFlashSprite*>(item.Get()), t);
        }
    }
    root->setExpanded(true);
}

ExportChoice CheckedResources(const QTreeWidget* tree) {
    ExportChoice choice;
    if (tree->topLevelItemCount() == 0) return choice;
    const QTreeWidgetItem* root = tree->topLevelItem(0);
    // everything is true only when the movie node is fully checked; the checked items are
    // collected in every case.
    choice.everything = root->checkState(0) == Qt::Checked;
    Collect(root, choice);
    return choice;
}

bool AnyChecked(const QTreeWidget* tree) {
    // A partly checked movie node counts.
    return tree->topLevelItemCount() > 0 && tree->topLevelItem(0)->checkState(0) != Qt::Unchecked;
}

void FilterResourceTree(QTreeWidget* tree, const QString& text) {
    if (tree->topLevelItemCount() == 0) return;
    QTreeWidgetItem* root = tree->topLevelItem(0);
    // The movie node itself is never hidden; a category is hidden when none of its children is
    // shown.
    for (int c = 0; c < root->childCount(); ++c) {
        QTreeWidgetItem* category = root->child(c);
        const bool any = FilterNodes(category, text);
        category->setHidden(!any);
        if (!text.isEmpty() && any) category->setExpanded(true);
    }
}

} // namespace pelgrave
