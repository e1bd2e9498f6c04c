#include "TRadioGroup.h"

#include "TExceptionRoute.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), FButtonGroup(new QButtonGroup(this)), FLayout(new QGridLayout(this)) {
    // Tight margins: the items share one row under the caption of a 41 pixel high group. The
    // columns split the width after the left margin without gaps, so that a long caption
    // takes what a short neighbour leaves.
    FLayout->setContentsMargins(8, 0, 0, 0);
    FLayout->setHorizontalSpacing(0);
    FLayout->setVerticalSpacing(0);
    connect(FButtonGroup, &QButtonGroup::idToggled, this, &TRadioGroup::ButtonToggled);
}

void TRadioGroup::SetItems(const QStringList& items) {
    qDeleteAll(FButtons);
    FButtons.clear();
    FItems = items;
    for (int index = 0; index < FItems.size(); ++index) {
        auto* button = new QRadioButton(FItems[index], this);
        button->setObjectName(objectName() + QStringLiteral("Item") + QString::number(index));
        FButtonGroup->addButton(button, index);
        FButtons.append(button);
    }
    // The checked item survives when it is still in range.
    if (FItemIndex >= FButtons.size())
        FItemIndex = -1;
    if (FItemIndex >= 0)
        FButtons[FItemIndex]->setChecked(true);
    ArrangeButtons();
}

void TRadioGroup::SetColumns(int columns) {
    FColumns = std::max(1, columns);
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons() {
    // Items run down the first column, then down the next, as many rows as the columns need.
    const int rows = (static_cast<int>(FButtons.size()) + FColumns - 1) / FColumns;
    for (int index = 0; index < FButtons.size(); ++index)
        FLayout->addWidget(FButtons[index], index % std::max(1, rows), index / std::max(1, rows));
}

void TRadioGroup::SetItemIndex(int index) {
    index = std::clamp(index, -1, static_cast<int>(FButtons.size()) - 1);
    if (index == FItemIndex)
        return;
    FItemIndex = index;
    if (index >= 0) {
        FButtons[index]->setChecked(true);
    } else if (QAbstractButton* checked = FButtonGroup->checkedButton()) {
        // An exclusive group refuses to uncheck its last checked button.
        FButtonGroup->setExclusive(false);
        checked->setChecked(false);
        FButtonGroup->setExclusive(true);
    }
    Q_EMIT Click();
}

void TRadioGroup::ButtonToggled(int index, bool checked) {
    // Code that set the index has recorded it already; only a user's pick is new here.
    if (!checked || index == FItemIndex)
        return;
    FItemIndex = index;
    // A user's click comes through Qt's widget code, which an exception must not cross.
    TExceptionRoute::Guard([this] { Q_EMIT Click(); });
}
