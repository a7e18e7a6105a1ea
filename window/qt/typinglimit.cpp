#include "typinglimit.h"

#include <QEvent>
#include <QLineEdit>
#include <QTextBoundaryFinder>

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
// what the change inserted. A change that inserts more than fits is refused whole, and the part
// of it that fits is inserted afterwards as an edit of its own: had the text been cut here, the
// edit would set it anew and drop its undo history. Deleting is always allowed, also from a
// longer text that the program set, and so is undoing or redoing, which brings back a text that
// was shown before.
QValidator::State TypingLimit::validate(QString &input, int &position) const
{
    if (settingText_ || input.size() <= limit_ || onlyDeletes(input, position) ||
        edit_->isRedoAvailable())
        return Acceptable;
    refused_ = RefusedChange{input, position, shown_};
    return Invalid;
}

bool TypingLimit::onlyDeletes(const QString &input, int position) const
{
    return input.size() <= shown_.size() && shown_.startsWith(QStringView(input).left(position)) &&
           shown_.endsWith(QStringView(input).mid(position));
}

// Keeps as much of the insertion as the limit leaves room for, at the cursor, like a Windows
// edit control: the text around the insertion stays whole. The cut falls between characters as
// the user sees them, never inside a surrogate pair or before a combining mark.
void TypingLimit::insertWhatFits()
{
    if (!refused_)
        return;
    const RefusedChange change = *std::exchange(refused_, std::nullopt);
    // Taking the change back restored the text and the selection the change replaced.
    if (edit_->text() != change.before)
        return;
    const int start = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
    const qsizetype after = change.before.size() - (start + edit_->selectedText().size());
    if (change.position < start || change.input.size() - change.position != after)
        return;

    const qsizetype room = limit_ - (start + after);
    if (room <= 0)
        return;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, change.input);
    characters.setPosition(start + room);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    const qsizetype fits = characters.position() - start;
    if (fits > 0)
        edit_->insert(change.input.mid(start, fits));
}
