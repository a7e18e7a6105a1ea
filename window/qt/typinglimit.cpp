#include "typinglimit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

namespace {

constexpr auto PrefixUnits = static_cast<qsizetype>(field_edit::InsertionPrefix);

std::u16string ToUtf16(QStringView text)
{
    return text.toString().toStdU16String();
}

// Makes the next edit an undo step of its own, as the edit's own paste does: a move of the cursor
// ends the step before it, and the cursor and the selection come back as they were.
void EndUndoStep(QLineEdit *edit)
{
    const int cursor = edit->cursorPosition();
    const int start = edit->hasSelectedText() ? edit->selectionStart() : cursor;
    const auto length = static_cast<int>(edit->selectedText().size());
    if (edit->text().isEmpty())
        return;
    edit->setCursorPosition(cursor > 0 ? cursor - 1 : cursor + 1);
    if (length == 0)
        edit->setCursorPosition(cursor);
    else if (cursor == start)
        edit->setSelection(start + length, -length);
    else
        edit->setSelection(start, length);
}

// The menu's «Paste», by the line edit's own text for it, its shortcut after a tab.
bool IsPaste(const QAction &action)
{
    return action.text().section(QLatin1Char('\t'), 0, 0) ==
           QCoreApplication::translate("QLineEdit", "&Paste");
}

} // namespace

TypingLimit::TypingLimit(int limit, QLineEdit *edit) : QValidator(edit), limit_(limit), edit_(edit)
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        shown_ = text;
        notice_.Changed();
    });
    // Queued: the edit takes the refused change back only after it has announced the refusal.
    connect(edit, &QLineEdit::inputRejected, this, &TypingLimit::insertWhatFits,
            Qt::QueuedConnection);
    edit->installEventFilter(this);
}

QString TypingLimit::TextPrefix(const QMimeData *data, bool fromThisProgram)
{
    if (!data)
        return {};
    // This program's own text is a string already, shared rather than copied.
    if (fromThisProgram)
        return data->text().left(PrefixUnits);
    // UTF-8 takes at most three bytes for a UTF-16 unit; three more finish a character cut.
    for (const QString &format :
         {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")}) {
        if (data->hasFormat(format)) {
            const QByteArray bytes = data->data(format);
            return QString::fromUtf8(
                       QByteArrayView(bytes).first(std::min(bytes.size(), 3 * PrefixUnits + 3)))
                .left(PrefixUnits);
        }
    }
    return data->text().left(PrefixUnits);
}

// A busy window may get the next key before the event loop turns: what fits of the refused
// change goes in first, so that the key acts on it. Pastes, drops from elsewhere, middle clicks
// and input methods' texts are cut to what the field rule reads before the edit sees them.
bool TypingLimit::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        insertWhatFits();
        break;
    case QEvent::FocusIn:
        notice_.Changed();
        return false;
    default:
        return false;
    }
    if (edit_->isReadOnly())
        return false;

    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
            paste(QClipboard::Clipboard);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::MiddleButton ||
            !QGuiApplication::clipboard()->supportsSelection())
            return false;
        edit_->deselect();
        edit_->setCursorPosition(edit_->cursorPositionAt(mouse->position().toPoint()));
        paste(QClipboard::Selection);
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // A drag within the field moves its own text, which the edit does itself.
        if (drop->source() == edit_)
            return false;
        edit_->deselect();
        edit_->setCursorPosition(edit_->cursorPositionAt(drop->position().toPoint()));
        insertAtCursor(TextPrefix(drop->mimeData(), drop->source() != nullptr));
        drop->acceptProposedAction();
        edit_->setFocus(Qt::MouseFocusReason);
        return true;
    }
    case QEvent::InputMethod: {
        auto *input = static_cast<QInputMethodEvent *>(event);
        if (input->commitString().size() <= PrefixUnits)
            return false;
        QInputMethodEvent cut(input->preeditString(), input->attributes());
        cut.setCommitString(input->commitString().left(PrefixUnits), input->replacementStart(),
                            input->replacementLength());
        QCoreApplication::sendEvent(edit_, &cut);
        return true;
    }
    case QEvent::ContextMenu:
        return openContextMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
    default:
        return false;
    }
}

void TypingLimit::paste(QClipboard::Mode mode)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    insertAtCursor(TextPrefix(clipboard->mimeData(mode), clipboard->ownsClipboard()));
}

// The edit's own menu, opened as the edit opens it, whose «Paste» pastes as the keys do.
bool TypingLimit::openContextMenu(const QPoint &at)
{
    QMenu *menu = edit_->createStandardContextMenu();
    if (!menu)
        return false;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction *action : menu->actions()) {
        if (IsPaste(*action)) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { paste(QClipboard::Clipboard); });
        }
    }
    menu->popup(at);
    return true;
}

void TypingLimit::insertAtCursor(const QString &text)
{
    const int start = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
    const qsizetype end = start + edit_->selectedText().size();
    const field_edit::Insertion insertion = field_edit::Insert(
        ToUtf16(edit_->text()), static_cast<std::size_t>(start), static_cast<std::size_t>(end),
        ToUtf16(text), static_cast<std::size_t>(limit_));
    if (!insertion.kept.empty()) {
        EndUndoStep(edit_);
        edit_->insert(QString::fromStdU16String(insertion.kept));
        EndUndoStep(edit_);
    }
    tellIfRefused(insertion.refused);
}

void TypingLimit::tellIfRefused(bool limitCutIn)
{
    if (!limitCutIn || !notice_.Refused())
        return;
    // The short beep of Windows' own edit control at its limit.
    QApplication::beep();
    emit refused();
}

void TypingLimit::setTextWhole(const QString &text)
{
    settingText_ = true;
    edit_->setText(text);
    settingText_ = false;
}

// The edit calls this with the text as the user's change would leave it and the cursor after
// what the change inserted. A change that inserts what the field would not keep whole (more
// than fits, a line break, a control character, an invisible mark) is refused whole, and what
// the field keeps of it is inserted afterwards as an edit of its own: had the text been cut
// here, the edit would set it anew and drop its undo history. Deleting is always allowed, also
// from a longer text that the program set, and so is undoing or redoing, which brings back a
// text that was shown before.
QValidator::State TypingLimit::validate(QString &input, int &position) const
{
    if (settingText_ || onlyDeletes(input, position) || edit_->isRedoAvailable() ||
        (input.size() <= limit_ && keepsWhole(input, position)))
        return Acceptable;
    refused_ = RefusedChange{input, position, shown_};
    return Invalid;
}

// The inserted text ends at the cursor and begins at the latest after the part that the change
// left as it was; what it replaced ends where the part after the cursor begins.
bool TypingLimit::keepsWhole(const QString &input, int position) const
{
    const qsizetype replacedEnd = shown_.size() - (input.size() - position);
    if (replacedEnd < 0)
        return false;
    qsizetype start = 0;
    while (start < position && start < replacedEnd && input[start] == shown_[start])
        ++start;
    const std::u16string inserted = ToUtf16(QStringView(input).mid(start, position - start));
    const field_edit::Insertion insertion = field_edit::Insert(
        ToUtf16(shown_), static_cast<std::size_t>(start), static_cast<std::size_t>(replacedEnd),
        inserted, static_cast<std::size_t>(limit_));
    return insertion.kept == inserted && !insertion.refused;
}

bool TypingLimit::onlyDeletes(const QString &input, int position) const
{
    return input.size() <= shown_.size() && shown_.startsWith(QStringView(input).left(position)) &&
           shown_.endsWith(QStringView(input).mid(position));
}

// Inserts what the field keeps of the refused change, at the cursor, like a Windows edit
// control: the text around the insertion stays whole.
void TypingLimit::insertWhatFits()
{
    if (!refused_)
        return;
    const RefusedChange change = *std::exchange(refused_, std::nullopt);
    // Taking the change back restored the text and the selection the change replaced.
    if (edit_->text() != change.before)
        return;
    const int start = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
    const qsizetype end = start + edit_->selectedText().size();
    const qsizetype after = change.before.size() - end;
    if (change.position < start || change.input.size() - change.position != after)
        return;
    insertAtCursor(change.input.mid(start, change.position - start));
}
