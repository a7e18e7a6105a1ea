#include "typinglimit.h"

#include <QLineEdit>

#include <algorithm>

TypingLimit::TypingLimit(int limit, QLineEdit *edit) : QValidator(edit), limit_(limit), edit_(edit)
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { shown_ = text; });
}

void TypingLimit::setTextWhole(const QString &text)
{
    settingText_ = true;
    edit_->setText(text);
    settingText_ = false;
}

// The edit calls this with the text as the user's change would leave it. What the change
// inserted is what lies between the parts it shares with the text shown before; as much of
// it is kept as the limit allows, the way a Windows edit control limits typing. Deleting is
// always allowed, also from a longer text that the program set.
QValidator::State TypingLimit::validate(QString &input, int &position) const
{
    if (settingText_ || input.size() <= limit_)
        return Acceptable;

    const qsizetype shared = std::min(input.size(), shown_.size());
    qsizetype prefix = 0;
    while (prefix < shared && input[prefix] == shown_[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shared - prefix &&
           input[input.size() - 1 - suffix] == shown_[shown_.size() - 1 - suffix])
        ++suffix;

    if (input.size() == prefix + suffix)
        return Acceptable;
    const qsizetype room = limit_ - (prefix + suffix);
    if (room <= 0)
        return Invalid;
    input = input.left(prefix) + input.mid(prefix, room) + input.right(suffix);
    position = static_cast<int>(prefix + room);
    return Acceptable;
}
