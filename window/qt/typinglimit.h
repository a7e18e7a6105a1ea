#pragma once

#include "field_edit.h"

#include <QClipboard>
#include <QValidator>

#include <optional>

class QLineEdit;
class QMimeData;

// Limits what the user types or pastes into a line edit, but not what the program sets:
// QLineEdit::setMaxLength would also cut the program's own longer texts. Of the clipboard, a
// drop or an input method it reads no more than the field rule reads.
class TypingLimit : public QValidator {
    Q_OBJECT

public:
    TypingLimit(int limit, QLineEdit *edit);

    State validate(QString &input, int &position) const override;
    // Shows a text whole, past the limit.
    void setTextWhole(const QString &text);

    // The first field_edit::InsertionPrefix UTF-16 units of a clipboard's or a drag's text,
    // converted alone: another program's text arrives as bytes, of which only the first few
    // are turned into a string.
    static QString TextPrefix(const QMimeData *data, bool fromThisProgram);

signals:
    // The limit refused some of what the user typed or pasted, the first time since the field's
    // text changed or it got the focus: the window tells it.
    void refused();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RefusedChange {
        QString input;
        int position;
        QString before;
    };

    bool onlyDeletes(const QString &input, int position) const;
    bool keepsWhole(const QString &input, int position) const;
    void insertWhatFits();
    // Inserts what the field keeps of `text` in place of the selection, as one edit.
    void insertAtCursor(const QString &text);
    void paste(QClipboard::Mode mode);
    bool openContextMenu(const QPoint &at);
    void tellIfRefused(bool limitCutIn);

    int limit_;
    bool settingText_ = false;
    QLineEdit *edit_;
    QString shown_;
    mutable std::optional<RefusedChange> refused_;
    field_edit::RefusalNotice notice_;
};
