/*
 * Lets assistive technology read and edit single-line fields, and presents the announcer as a
 * notification. AccessibleControl chooses the interface for an object by the class name it is
 * given and the object's real type. AccessibleField keeps no copy of the text, selection or
 * cursor: each query asks the QLineEdit, and offsets are positions in its text. Changes of the
 * text meet in replaceText, which leaves read-only fields alone.
 */
#include "accessibility.h"

#include "announcer.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>

namespace {

class AccessibleField : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    // Read-only fields get the same role; state() tells them apart.
    explicit AccessibleField(QLineEdit *edit) : QAccessibleWidget(edit, QAccessible::EditableText)
    {
    }

    // The result is an untyped pointer and the base classes lie at different addresses within the
    // object, so each branch must cast to the exact interface asked for.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = edit()->isReadOnly();
        state.editable = !edit()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    // Value is the field's content; the other kinds, such as name and description, are left to
    // QAccessibleWidget.
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return edit()->text();
        return QAccessibleWidget::text(type);
    }
    void setText(QAccessible::Text type, const QString &text) override
    {
        if (type == QAccessible::Value)
            replaceText(0, characterCount(), text);
        else
            QAccessibleWidget::setText(type, text);
    }

    // A QLineEdit has at most one selection, so 0 is the only valid index. For another index, or
    // with nothing selected, both offsets are 0.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = edit()->selectionEnd();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // QLineEdit takes a start and a length: offsets 2 and 5 select three characters from
        // position 2.
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }

    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override
    {
        // To mid a length of -1 means the rest of the text, so offsets 3 and 2 would otherwise
        // return everything from 3 on.
        if (startOffset > endOffset)
            return {};
        return edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(edit()->text().size()); }

    // Where the character stands, measured as the field lays out its one line of text.
    QRect characterRect(int offset) const override
    {
        const QString shown = edit()->text();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics(edit()->font());
        const QRect room = edit()->contentsRect() - edit()->textMargins();
        const int width = metrics.horizontalAdvance(shown);
        // Left and right swap in a right-to-left layout, so the alignment is resolved to the side
        // where the text really stands.
        const Qt::Alignment alignment = QStyle::visualAlignment(
            edit()->layoutDirection(), edit()->alignment() & Qt::AlignHorizontal_Mask);
        int left = room.left();
        // Text 40 wide in a room of 100 starts 30 from the left when centred and 60 when aligned
        // right.
        if (alignment & Qt::AlignHCenter)
            left += (room.width() - width) / 2;
        else if (alignment & Qt::AlignRight)
            left += room.width() - width;
        const QRect character(left + metrics.horizontalAdvance(shown.left(offset)), room.top(),
                              metrics.horizontalAdvance(shown.at(offset)), metrics.height());
        // Accessibility rectangles are in screen coordinates, while the measuring above is
        // relative to the field.
        return {edit()->mapToGlobal(character.topLeft()), character.size()};
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    // A line edit scrolls to keep its cursor in view, so the end of the range is shown by moving
    // the cursor there.
    void scrollToSubstring(int, int endIndex) override { edit()->setCursorPosition(endIndex); }

    // A field has no text attributes: its whole text is one run of none.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Changes go through the field's own editing, and so through its typing limit.
    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, {});
    }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        // Tested here because QLineEdit's read-only mode stops the user's edits, not calls made by
        // the program.
        if (edit()->isReadOnly())
            return;
        // insert replaces what is selected, so the range is selected first. When both offsets are
        // equal, as from insertText, this only places the cursor.
        edit()->setSelection(startOffset, endOffset - startOffset);
        edit()->insert(text);
    }

private:
    // The cast holds because the constructor accepts nothing but a QLineEdit.
    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }
};

} // namespace

QAccessibleInterface *AccessibleControl(const QString &className, QObject *object)
{
    // Qt asks again with the name of each base class, so an object derived from QLineEdit arrives
    // here under the base's name too.
    if (className == QLatin1String(QLineEdit::staticMetaObject.className()))
        if (auto *edit = qobject_cast<QLineEdit *>(object))
            return new AccessibleField(edit);
    if (className == QLatin1String(Announcer::staticMetaObject.className()))
        if (auto *announcer = qobject_cast<Announcer *>(object))
            return new QAccessibleWidget(announcer, QAccessible::Notification);
    // Null leaves the object to Qt's other factories.
    return nullptr;
}
