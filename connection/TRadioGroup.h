#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

/// A captioned group of radio buttons laid out in columns, addressed by the index of the checked
/// item (-1: none). Click is emitted whenever that index changes, whether the user picked an item
/// or code set the index.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ Items WRITE SetItems)
    Q_PROPERTY(int columns READ Columns WRITE SetColumns)
    Q_PROPERTY(int itemIndex READ ItemIndex WRITE SetItemIndex)
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList Items() const { return FItems; }
    /// Replaces the items, keeping the index when it is still in range; does not emit Click.
    void SetItems(const QStringList& items);

    int Columns() const { return FColumns; }
    void SetColumns(int columns);

    int ItemIndex() const { return FItemIndex; }
    /// Checks the item at `Index`, limited to -1 .. the last item; -1 checks none.
    void SetItemIndex(int index);

    /// The radio button of an item, for keyboard focus and tests.
    QRadioButton* Button(int index) const { return FButtons.value(index); }

Q_SIGNALS:
    void Click();

private:
    void ButtonToggled(int index, bool checked);
    void ArrangeButtons();

    QStringList FItems;
    int FColumns = 1;
    int FItemIndex = -1;
    QList<QRadioButton*> FButtons;
    QButtonGroup* FButtonGroup;
    QGridLayout* FLayout;
};
