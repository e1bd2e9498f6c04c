#pragma once

#include <QWidget>

#include <array>

class QAbstractButton;
class TDataLink;
class TDataSource;

class TNavButton;

enum class TNavigateBtn {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
};

namespace dataaware {

/// Asks "Delete record?" with OK and Cancel before a row is deleted; true for OK.
bool askDelete(QWidget* parent);

} // namespace dataaware

/// The record navigator: ten picture buttons side by side that move through a data source's
/// data set and change it, each enabled only while its operation makes sense. One tab stop:
/// Left and Right pick a button, Space presses it. A click takes no focus.
class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    static constexpr int ButtonCount = 10;

    explicit TDBNavigator(QWidget* parent = nullptr);

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* dataSource);
    /// Whether Delete asks "Delete record?" first; true by default.
    bool ConfirmDelete() const { return FConfirmDelete; }
    void SetConfirmDelete(bool confirm) { FConfirmDelete = confirm; }

    QAbstractButton* Button(TNavigateBtn index) const;
    /// Carries out a button's operation on the data set; errors of the data set propagate.
    void BtnClick(TNavigateBtn index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void UpdateButtons();
    void SetFocusedButton(int index);
    void ShowFocus();

    TDataLink* FDataLink;
    bool FConfirmDelete = true;
    std::array<TNavButton*, ButtonCount> FButtons{};
    int FFocusedButton = 0;
};
