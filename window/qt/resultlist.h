#pragma once

#include "copying.h"

#include <QListWidget>

#include <string>
#include <vector>

// The list of results, single selection, with the copy commands: Ctrl+C and Ctrl+Insert copy
// the selected line, and its context menu offers the copy commands.
class ResultList : public QListWidget {
    Q_OBJECT

public:
    explicit ResultList(QWidget *parent = nullptr);

    // After a press: the first line becomes the current and selected one, which a screen reader
    // reads as the focus enters the list.
    void makeFirstLineCurrent();
    // Every line goes, as clear() does; outside the focus without the list view finding where the
    // selected line stood.
    void removeLines();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void tellScreenReadersOfTheCurrentLine();
    void copy(copying::Command command) const;
    void showMenu(const QPoint &globalPosition, bool fromKeyboard);
    QPoint selectedLinePosition() const;
    int selectedRow() const;
    std::vector<std::string> shownLines() const;
};
