#pragma once

#include "controls.h"
#include "layout.h"
#include "torvane.h"

#include <QStringList>
#include <QWidget>

#include <array>

class Announcer;
class QLineEdit;
class ResultList;
class TypingLimit;

// The Torvane window on Qt widgets, built from the shared layout table. It only shows and
// forwards: every decision is the form's.
class MainWindow : public QWidget, private Controls {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // The control operations, for the form; a press holds the lines it adds until it ends.
    std::string Text(int text2Index) const override;
    void SetText(int text2Index, const std::string &text) override;
    void SetLocked(int text2Index, bool locked) override;
    void Clear() override;
    void AddItem(const std::string &line) override;
    std::string DecimalSeparator() const override;

private:
    class LinesHeld;

    void createControl(const layout::Control &control);
    void giveLabelsTheirFields();
    void orderFocus();
    const layout::Control *focusedControl() const;
    void markTheButtonEnterPresses();
    void pressButton(std::int16_t index);
    void showLines(const QStringList &lines);
    void fitLinesToTheList(const QStringList &lines);

    std::array<QLineEdit *, layout::FieldCount> text2_{};
    std::array<TypingLimit *, layout::FieldCount> typingLimits_{};
    ResultList *list1_ = nullptr;
    Announcer *announcer_ = nullptr;
    bool holdingLines_ = false;
    QStringList heldLines_;          // added during the press that runs, not yet shown
    qsizetype fittedLineLength_ = 0; // the longest line list1_'s font was fitted to
    Torvane form_{*this};
};
