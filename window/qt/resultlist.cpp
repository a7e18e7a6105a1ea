#include "resultlist.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

ResultList::ResultList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
}

void ResultList::makeFirstLineCurrent()
{
    if (count() == 0)
        return;
    if (hasFocus()) {
        setCurrentRow(0);
        return;
    }
    // Qt 6.4's list view tells screen readers that its current line took the focus even while
    // the focus is elsewhere, and Orca would leave the field that the user pressed Enter in.
    {
        const QSignalBlocker quiet(selectionModel());
        setCurrentRow(0);
    }
    viewport()->update();
}

void ResultList::removeLines()
{
    // Told of the deselection, the list view works out where the selected line stands, to
    // repaint it and for screen readers, and so lays out every line first, also those of a press
    // not yet drawn. The whole list is repainted as its lines go, and outside the focus screen
    // readers were not told of the selection either (makeFirstLineCurrent).
    if (!hasFocus()) {
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->clear();
    }
    clear();
}

void ResultList::focusInEvent(QFocusEvent *event)
{
    QListWidget::focusInEvent(event);
    // Qt tells of the list's own focus only after this, and a screen reader would read the list
    // but not its line: the line's focus follows once that is done.
    QMetaObject::invokeMethod(
        this, [this] { tellScreenReadersOfTheCurrentLine(); }, Qt::QueuedConnection);
}

void ResultList::tellScreenReadersOfTheCurrentLine()
{
    if (!QAccessible::isActive() || !hasFocus() || currentRow() < 0)
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(currentRow());
    QAccessible::updateAccessibility(&focus);
}

// QAbstractItemView copies its current line, which may not be the selected one; and Ctrl+Insert
// is Copy only on some desktops.
void ResultList::keyPressEvent(QKeyEvent *event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->matches(QKeySequence::Copy) ||
        (event->key() == Qt::Key_Insert && modifiers == Qt::ControlModifier)) {
        copy(copying::Command::Line);
    } else if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
        showMenu(selectedLinePosition(), true);
    } else {
        QListWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ResultList::contextMenuEvent(QContextMenuEvent *event)
{
    const bool fromKeyboard = event->reason() != QContextMenuEvent::Mouse;
    showMenu(fromKeyboard ? selectedLinePosition() : event->globalPos(), fromKeyboard);
    event->accept();
}

// Opened from the keyboard, the menu starts at its first item that can be chosen, as a
// desktop's menus do: a screen reader says the menu and that item, and Enter chooses it.
void ResultList::showMenu(const QPoint &globalPosition, bool fromKeyboard)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int selected = selectedRow();
    for (const copying::MenuItem &item : copying::Menu) {
        QAction *action = menu->addAction(
            QString::fromUtf8(item.text.data(), static_cast<qsizetype>(item.text.size())));
        action->setEnabled(copying::IsAvailable(item.command, count(), selected));
        const copying::Command command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { copy(command); });
    }
    menu->popup(globalPosition);
    if (!fromKeyboard)
        return;
    for (QAction *action : menu->actions()) {
        if (action->isEnabled()) {
            menu->setActiveAction(action);
            break;
        }
    }
}

// Opened from the keyboard, the menu stands below the selected line, else at the list's corner.
QPoint ResultList::selectedLinePosition() const
{
    const int row = selectedRow();
    const QRect line = row >= 0 ? visualItemRect(item(row)) : QRect();
    const QPoint corner = line.isValid() ? line.bottomLeft() : QPoint(0, 0);
    return viewport()->mapToGlobal(corner);
}

int ResultList::selectedRow() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

std::vector<std::string> ResultList::shownLines() const
{
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count()));
    for (int row = 0; row < count(); ++row)
        lines.push_back(item(row)->text().toStdString());
    return lines;
}

void ResultList::copy(copying::Command command) const
{
    const std::vector<std::string> lines = shownLines();
    const int selected = selectedRow();
    if (!copying::IsAvailable(command, lines.size(), selected))
        return;
    QApplication::clipboard()->setText(
        QString::fromStdString(copying::Text(command, lines, selected, copying::LineEnd)));
}
