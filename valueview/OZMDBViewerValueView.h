#pragma once

#include "TValueSpool.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class TDataSet;
class THexView;
class TTextPage;

/// The viewer of one long value of the active row: its column, its size in bytes, and the value
/// read afresh from the database in pieces into a spool, shown as text (long text), as a hex
/// dump, and as a picture where Qt's image reader knows the bytes. "Save As..." writes the exact
/// bytes. Read-only.
class TValueViewDlg : public QDialog {
    Q_OBJECT
public:
    /// Text shown at most; Save As writes the value whole.
    static constexpr qint64 TextLimit = 4 * 1024 * 1024;

    explicit TValueViewDlg(QWidget* parent = nullptr);
    ~TValueViewDlg() override;

    /// Reads the value of `field` in `dataSet`'s active row, with progress and Cancel, and
    /// shows it; once a viewer.
    void ShowValue(TDataSet& dataSet, int field);

    /// Whether the whole value was read (not NULL, not stopped).
    bool Complete() const { return FComplete; }
    const TValueSpool* Spool() const { return FSpool.get(); }
    /// Writes the value's bytes to `path`, with progress and Cancel; false when cancelled (or
    /// nothing to save).
    bool SaveTo(const QString& path);

private:
    void BtnSaveAsClick(QObject* sender);
    void ShowText();
    void ShowPicture();

    std::unique_ptr<TValueSpool> FSpool;
    bool FComplete = false;
    QString FField;

    QLabel* LblColumn;
    QLabel* LblSize;
    QLabel* LblSource;
    QTabWidget* Pages;
    TTextPage* MemText;
    THexView* HexBytes;
    QLabel* ImgPicture;
    QPushButton* BtnSaveAs;
    QPushButton* BtnClose;
};
