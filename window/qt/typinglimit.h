#pragma once

#include <QValidator>

#include <optional>

class QLineEdit;

// Limits what the user types or pastes into a line edit, but not what the program sets:
// QLineEdit::setMaxLength would also cut the program's own longer texts.
class TypingLimit : public QValidator {
    Q_OBJECT

public:
    TypingLimit(int limit, QLineEdit *edit);

    State validate(QString &input, int &position) const override;
    // Shows a text whole, past the limit.
    void setTextWhole(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RefusedChange {
        QString input;
        int position;
        QString before;
    };

    bool onlyDeletes(const QString &input, int position) const;
    bool insertsWhatAFieldChanges(const QString &input, int position) const;
    void insertWhatFits();

    int limit_;
    bool settingText_ = false;
    QLineEdit *edit_;
    QString shown_;
    mutable std::optional<RefusedChange> refused_;
};
