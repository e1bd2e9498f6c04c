#pragma once

#include <QStatusBar>
#include <QString>

#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;
class TDataLink;
class TDataSource;
class TODBCDataSet;

/// The main window's status bar: the mode rows are open in ("Read-only", or "Editable: every
/// change is saved at once"), the sort and filter in effect, and "Count rows", which counts the
/// open table's rows as filtered, on demand only, and shows "N rows" until the table or its
/// filter changes or a row is written. Other commands' buttons go beside it (AddButton).
class TMainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    TMainStatusBar(TODBCDataSet* dataSet, TDataSource* source, QWidget* parent);

    static const QString ReadOnlyText;
    static const QString EditableText;

    /// A command's button, after the ones there.
    void AddButton(QAbstractButton* button);
    /// The mode chosen at the last connect, shown while no rows are open.
    void SetOpenEditable(bool editable);

    QString ModeText() const;
    QString CriteriaText() const;
    QString CountText() const;

private:
    void BtnCountRowsClick(QObject* sender);
    /// The rows were opened, closed or reopened: the mode, the sort and filter and the count
    /// follow them.
    void Follow();
    /// The rows changed (a row written or taken back): a count of them may be gone.
    void FollowCount();

    TODBCDataSet* FDataSet;
    TDataLink* FLink;
    bool FOpenEditable = false;
    std::optional<qint64> FShownCount;
    QLabel* FLblMode;
    QLabel* FLblCriteria;
    QLabel* FLblCount;
    QPushButton* FBtnCountRows;
};
