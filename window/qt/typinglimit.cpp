#include "typinglimit.h"

#include "field_edit.h"

#include <QEvent>
#include <QLineEdit>

#include <utility>

TypingLimit::TypingLimit(int limit, QLineEdit *edit) : QValidator(edit), limit_(limit), edit_(edit)
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { shown_ = text; });
    // Queued: the edit takes the refused change back only after it has announced the refusal.
    connect(edit, &QLineEdit::inputRejected, this, &TypingLimit::insertWhatFits,
            Qt::QueuedConnection);
    edit->installEventFilter(this);
}

// A busy window may get the next key before the event loop turns: what fits of the refused
// change goes in first, so that the key acts on it.
bool TypingLimit::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Drop:
        insertWhatFits();
        break;
    default:
        break;
    }
    return false;
}

void TypingLimit::setTextWhole(const QString &text)
{
    settingText_ = true;
    edit_->setText(text);
    settingText_ = false;
}

// The edit calls this with the text as the user's change would leave it and the cursor after
// what the change inserted. A change that inserts more than fits, or a text that a field keeps
// only in part (a line break, a control character), is refused whole, and what the field keeps
// of it is inserted afterwards as an edit of its own: had the text been cut here, the edit would
// set it anew and drop its undo history. Deleting is always allowed, also from a longer text
// that the program set, and so is undoing or redoing, which brings back a text that was shown
// before.
QValidator::State TypingLimit::validate(QString &input, int &position) const
{
    if (settingText_ || onlyDeletes(input, position) || edit_->isRedoAvailable() ||
        (input.size() <= limit_ && !insertsWhatAFieldChanges(input, position)))
        return Acceptable;
    refused_ = RefusedChange{input, position, shown_};
    return Invalid;
}

// The inserted text ends at the cursor and begins at the latest after the part that the change
// left as it was.
bool TypingLimit::insertsWhatAFieldChanges(const QString &input, int position) const
{
    qsizetype start = 0;
    while (start < position && start < shown_.size() && input[start] == shown_[start])
        ++start;
    const std::u16string inserted =
        QStringView(input).mid(start, position - start).toString().toStdU16String();
    return field_edit::OneLine(inserted) != inserted;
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

    const std::u16string kept =
        field_edit::Kept(change.before.toStdU16String(), static_cast<std::size_t>(start),
                         static_cast<std::size_t>(end),
                         change.input.mid(start, change.position - start).toStdU16String(),
                         static_cast<std::size_t>(limit_));
    if (!kept.empty())
        edit_->insert(QString::fromStdU16String(kept));
}
