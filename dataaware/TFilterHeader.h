#pragma once

#include <QHeaderView>
#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;

/// The grid's column titles with, where the rows can be filtered, a filter box below each title.
/// It tells what the user does with a box (Enter, leaving it changed, Escape); what that does to
/// the rows is the grid's matter.
class TFilterHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TFilterHeader(QWidget* parent = nullptr);

    /// What a box takes, for its tooltip.
    static const QString BoxSyntax;

    /// A box below each of the columns titled `titles`, each empty; none for no titles. Boxes
    /// for the same titles are kept as they are.
    void SetBoxes(const QStringList& titles);
    int BoxCount() const { return static_cast<int>(FBoxes.size()); }
    /// The box below column `section`; null where there is none.
    QLineEdit* Box(int section) const;
    /// The text of each box, by column.
    QStringList BoxTexts() const;
    /// The text the box below `section` holds now, and held when it was last told.
    void SetBoxText(int section, const QString& text);
    /// The box holds other text than it had when it was last set or told.
    bool BoxChanged(int section) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    /// Enter in the box below `section`, or the box left with its text changed.
    void FilterCommitted(int section);
    /// Escape emptied the box below `section`; `held`: it held text when it was last told.
    void FilterCleared(int section, bool held);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateGeometries() override;

private:
    /// Puts each box below its column, as wide as the column, where the column shows now.
    void PlaceBoxes();
    int BoxHeight() const;
    int SectionOf(const QObject* box) const;
    void Commit(int section);

    QList<QLineEdit*> FBoxes;
    QStringList FTitles;
    /// Each box's text when it was last set or told.
    QStringList FCommitted;
};
