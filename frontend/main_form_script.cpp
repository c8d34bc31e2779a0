// The script view as an editor: ActionScript 1/2 texts are compiled back
// into the movie through the engine's script-edit extension; the compiler's
// errors are shown at their line.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <algorithm>

#include "engine/com/script_edit_interfaces.h"
#include "frontend/engine_items.h"
#include "frontend/main_form.h"

namespace pelgrave {

using namespace tarnel;
using namespace tarnel::com;

namespace {

ComPtr<IFlashScriptEdit> ScriptEditOf(IFlashMain* main) {
    ComPtr<IFlashScriptEdit> edit;
    if (main) main->QueryInterface(kIidFlashScriptEdit, reinterpret_cast<void**>(edit.Put()));
    return edit;
}

} // namespace

// Keeps the edited text of the shown script under its index, so moving to another script and back
// brings the edits back. It does this only while a compilable script is shown (scriptIndex_ >= 0)
// and its document is marked modified.
void TMainForm::StashScriptDraft() {
    if (scriptIndex_ >= 0 && script_->document()->isModified())
        scriptDrafts_.insert(scriptIndex_, script_->toPlainText());
}

// The draft must be stashed first, while scriptIndex_ still names the script being left, or the
// edits would be stored under the new index.
void TMainForm::ShowScript(int index, bool editable, IFlashScript* item) {
    StashScriptDraft();
    // Compiling needs all three: the caller allows editing, an item is given, and the engine
    // answers the script-edit query.
    const bool canCompile = editable && item && ScriptEditOf(session_ ? session_->Main() : nullptr);
    // -1 marks the view as not compilable; StashScriptDraft and CompileScript both test this.
    scriptIndex_ = canCompile ? index : -1;
    const bool draft = canCompile && scriptDrafts_.contains(index);
    script_->setExtraSelections({});
    // A stashed draft wins over the movie's text; with no item the view is emptied.
    script_->setPlainText(draft  ? scriptDrafts_.value(index)
                          : item ? Str(item, &IFlashScript::get_ScriptText)
                                 : QString());
    // setPlainText clears the modified flag, so it is set again for a restored draft; otherwise
    // the next switch would not stash it.
    script_->document()->setModified(draft);
    script_->setReadOnly(!canCompile);
    script_->setTextInteractionFlags(canCompile ? Qt::TextEditorInteraction
                                                : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    compileButton_->setEnabled(canCompile);
    actCompile_->setEnabled(canCompile);
    QString state;
    if (item)
        state = texts_.Text(canCompile ? (draft ? "IDS_Script_Edited" : "IDS_Script_Editable")
                            : editable ? "IDS_Script_NoCompiler"
                                       : "IDS_Script_ReadOnly");
    scriptState_->setText(state);
}

// Refuses without touching the engine while no compilable script is shown, no session is open, or
// parsing or exporting is running.
bool TMainForm::CompileScript() {
    if (scriptIndex_ < 0 || !session_ || parsing_ || IsExporting()) return false;
    ComPtr<IFlashScriptEdit> edit = ScriptEditOf(session_->Main());
    if (!edit) return false;
    // Any result but S_OK counts as failure, and the engine's own error text is shown instead.
    if (edit->ReplaceScript(scriptIndex_, ToBstr(script_->toPlainText()).Get()) != S_OK) {
        Bstr error;
        edit->get_CompileError(error.Put());
        ShowCompileError(FromBstr(error));
        return false;
    }
    // What the movie holds now, decompiled again (the view and the source agree
    // in meaning, not always in spelling).
    scriptDrafts_.remove(scriptIndex_);
    ComPtr<IDispatch> item = ItemAt(session_->Main(), kind::Script, scriptIndex_);
    ShowScript(scriptIndex_, true, static_cast<IFlashScript*>(item.Get()));
    // Replaces the state text that ShowScript just set.
    scriptState_->setText(texts_.Text("IDS_Script_Compiled"));
    status_->setText(texts_.Text("IDS_Script_Compiled"));
    UpdateModifiedMark();
    return true;
}

void TMainForm::ShowCompileError(const QString& error) {
    // "LINE:COL: message" when the source is at fault; the line is marked
    // and the cursor put there.
    static const QRegularExpression kAt(QStringLiteral("^(\\d+):(\\d+): (.*)$"),
                                        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = kAt.match(error);
    if (!m.hasMatch()) {
        scriptState_->setText(texts_.Format("IDS_Script_Failed", {error}));
        return;
    }
    const int line = m.captured(1).toInt(), column = m.captured(2).toInt();
    scriptState_->setText(texts_.Format("IDS_Script_ErrorAt", {m.captured(1), m.captured(2), m.captured(3)}));
    const QTextBlock block = script_->document()->findBlockByNumber(std::max(line - 1, 0));
    // A line past the end of the text leaves only the message.
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    // block.length() counts the block separator, so length - 1 keeps the cursor on that line even
    // for a column beyond its end.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::clamp(column - 1, 0, block.length() - 1));
    script_->setTextCursor(cursor);
    QTextEdit::ExtraSelection mark;
    mark.format.setBackground(QColor(255, 205, 205));
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    mark.cursor = cursor;
    // With no selection, FullWidthSelection tints the whole line rather than a range of
    // characters.
    mark.cursor.clearSelection();
    script_->setExtraSelections({mark});
    script_->setFocus();
}

void TMainForm::UpdateModifiedMark() {
    // "name* - Pelgrave" while the movie has changes that are not saved.
    if (titleName_.isEmpty()) return;
    setWindowTitle(QStringLiteral("%1%2 - Pelgrave").arg(titleName_, IsModified() ? QStringLiteral("*") : QString()));
}

} // namespace pelgrave
