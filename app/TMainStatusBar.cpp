#include "TMainStatusBar.h"

#include "TDataLink.h"
#include "TDataSource.h"
#include "TExceptionRoute.h"
#include "THdbc.h"
#include "TODBCDataSet.h"

#include <QLabel>
#include <QPushButton>

const QString TMainStatusBar::ReadOnlyText = QStringLiteral("Read-only");
const QString TMainStatusBar::EditableText =
    QStringLiteral("Editable: every change is saved at once");

namespace {

QLabel* label(const char* name, QWidget* parent) {
    auto* made = new QLabel(parent);
    made->setObjectName(QLatin1String(name));
    return made;
}

} // namespace

TMainStatusBar::TMainStatusBar(TODBCDataSet* dataSet, TDataSource* source, QWidget* parent)
    : QStatusBar(parent), FDataSet(dataSet), FLink(new TDataLink(this)),
      FLblMode(label("LblMode", this)), FLblCriteria(label("LblCriteria", this)),
      FLblCount(label("LblCount", this)),
      FBtnCountRows(new QPushButton(QStringLiteral("Count rows"), this)) {
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    FBtnCountRows->setObjectName(QStringLiteral("BtnCountRows"));
    FBtnCountRows->setAutoDefault(true);
    // A click leaves the keyboard where it was (in a filter box being typed in): the count is of
    // the filter in effect, which the status bar shows.
    FBtnCountRows->setFocusPolicy(Qt::TabFocus);
    FBtnCountRows->setToolTip(QStringLiteral("Count the rows of the table, as filtered"));
    // A long filter gives way to the count and the buttons: it shows cut, and whole as its
    // tooltip.
    FLblCriteria->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(FLblMode);
    addWidget(FLblCriteria, 1);
    addPermanentWidget(FLblCount);
    addPermanentWidget(FBtnCountRows);
    connectHandler(FBtnCountRows, &QPushButton::clicked, this, &TMainStatusBar::BtnCountRowsClick);
    connect(FLink, &TDataLink::StateChanged, this, &TMainStatusBar::Follow);
    connect(FLink, &TDataLink::LayoutChanged, this, &TMainStatusBar::Follow);
    connect(FLink, &TDataLink::DataChanged, this, &TMainStatusBar::FollowCount);
    connect(FLink, &TDataLink::RecordChanged, this, &TMainStatusBar::FollowCount);
    FLink->SetDataSource(source);
    Follow();
}

void TMainStatusBar::AddButton(QAbstractButton* button) {
    button->setParent(this);
    addPermanentWidget(button);
}

void TMainStatusBar::SetOpenEditable(bool editable) {
    FOpenEditable = editable;
    Follow();
}

QString TMainStatusBar::ModeText() const {
    return FLblMode->text();
}

QString TMainStatusBar::CriteriaText() const {
    return FLblCriteria->text();
}

QString TMainStatusBar::CountText() const {
    return FLblCount->text();
}

void TMainStatusBar::Follow() {
    const bool active = FDataSet->Active();
    FLblMode->setText((active ? FDataSet->CanModify() : FOpenEditable) ? EditableText
                                                                       : ReadOnlyText);
    QStringList parts;
    const TRowCriteria criteria =
        FDataSet->CanOrderRows() ? FDataSet->RowCriteria() : TRowCriteria();
    for (const TSortKey& key : criteria.Order)
        parts << QStringLiteral("Sorted by %1%2")
                     .arg(key.Field, key.Descending ? QStringLiteral(", descending") : QString());
    QStringList conditions;
    for (const TFieldCondition& condition : criteria.Conditions)
        conditions << dataset::describeCondition(condition, FDataSet->FindField(condition.Field));
    if (!conditions.isEmpty())
        parts << QStringLiteral("Filter: ") + conditions.join(QStringLiteral(" and "));
    FLblCriteria->setText(parts.join(QStringLiteral("; ")));
    FLblCriteria->setToolTip(FLblCriteria->text());
    FBtnCountRows->setEnabled(FDataSet->CanOrderRows());
    FollowCount();
}

void TMainStatusBar::FollowCount() {
    // A count holds for the table and filter it was of, whatever the order, until a row is
    // written.
    const std::optional<qint64> rows = FDataSet->Active() ? FDataSet->CountedRows() : std::nullopt;
    // Called at every move: the text is made only when the count changed.
    if (rows == FShownCount)
        return;
    FShownCount = rows;
    FLblCount->setText(!rows        ? QString()
                       : *rows == 1 ? QStringLiteral("1 row")
                                    : QStringLiteral("%1 rows").arg(*rows));
}

void TMainStatusBar::BtnCountRowsClick(QObject* sender) {
    Q_UNUSED(sender);
    FDataSet->CountRows();
    Follow();
}
