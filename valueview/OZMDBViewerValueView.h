#pragma once

#include "TValueSpool.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVariant>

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
/// bytes. Over a data set that takes changes it edits the value too: text in place, "Load From
/// File..." (the file's exact bytes), "Set NULL", and "Save to Database", which writes that
/// value of that row alone (TDataSet::WriteValue), a file in pieces.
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

    /// What Save to Database would write: nothing changed, the text typed, a file, NULL.
    enum class TEdit { veNone, veText, veFile, veNull };
    TEdit Edit() const { return FEdit; }
    /// Takes the file at `path` as the new value ("Load From File...").
    void LoadFrom(const QString& path);
    /// NULL as the new value ("Set NULL").
    void SetNull();
    /// Writes the new value to the database, in the row it was read from.
    void SaveToDatabase();

private:
    void BtnSaveAsClick(QObject* sender);
    void BtnLoadClick(QObject* sender);
    /// Offers the editing commands for the value of `field` in `dataSet`'s active row.
    void OfferEditing(TDataSet& dataSet, int field, bool text);
    void Changed(TEdit edit, const QString& told);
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
    QPushButton* FBtnLoad;
    QPushButton* FBtnSetNull;
    QPushButton* FBtnSaveToDb;
    // What is edited: the data set and field, the row's key values when the value was read,
    // and the file loaded.
    QPointer<TDataSet> FDataSet;
    int FFieldIndex = -1;
    QList<int> FKeyFields;
    QList<QVariant> FKeyValues;
    QString FLoaded;
    TEdit FEdit = TEdit::veNone;
    QPushButton* BtnClose;
};
