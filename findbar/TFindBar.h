#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

/// The frame of a find bar below a view: the text box, Enter in it the next match (Shift+Enter
/// the previous one), F3 and Shift+F3 anywhere in the bar the same, Escape hiding the bar with
/// the keyboard given back to the view. What a match is and how it shows is the bar's own.
class TFindBar : public QWidget {
    Q_OBJECT
public:
    /// Hidden until shown; `view` is what the bar finds in.
    TFindBar(QWidget* view, QWidget* parent);

    /// Shows the bar with the text box's text selected, ready for typing.
    void ShowBar();
    /// Hides the bar and gives the view the keyboard.
    void HideBar();
    /// The text to find.
    QLineEdit* FindBox() const { return FFindBox; }

protected:
    /// The next match (`forward`) or the previous one, from Enter, F3 or Shift+F3.
    virtual void FindOn(bool forward) = 0;

    /// A button or check box of the bar, named as the forms name their controls; Enter on a
    /// focused button presses it.
    QPushButton* AddButton(const QString& caption, const char* name);
    QCheckBox* AddCheckBox(const QString& caption, const char* name);

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FView;
    QLineEdit* FFindBox;
};
