#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <vector>

class QMimeData;
class TValueSpool;

/// The text of a spooled value as the viewer shows it: UTF-8, or the locale's 8-bit text where
/// the bytes are no UTF-8; the first `limit` bytes, and a note after them where there are more.
QString spooledText(const TValueSpool& spool, qint64 limit);

/// The viewer's text page: a value's text, read-only, selectable and copied as the value holds
/// it. A line longer than CutLength characters is cut for display into lines of at most that
/// many, each but the last ending in CutMark: the editor lays out a line whole, and a long one
/// without blanks took it minutes. Copying leaves the marks and the cuts out.
class TTextPage : public QPlainTextEdit {
    Q_OBJECT
public:
    /// Characters of the longest line laid out, its mark aside.
    static constexpr qsizetype CutLength = 4096;
    /// Ends a line that goes on in the next (a left arrow with a hook).
    static constexpr char16_t CutMark = u'\u21a9';

    explicit TTextPage(QWidget* parent = nullptr);

    /// Shows `text`, its long lines cut.
    void SetText(QString text);
    /// Whether a long line was cut to show it: such text is never edited.
    bool HasCuts() const { return !FMarks.empty(); }
    /// The value's text between two positions of the page, without the marks and cuts between
    /// them; block ends as line breaks.
    QString ValueText(int from, int to) const;

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    /// Where each mark stands in the page, ascending; its cut line ends right after it.
    std::vector<int> FMarks;
};
