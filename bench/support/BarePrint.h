#pragma once

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QStringList>
#include <QXmlStreamReader>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;

// A report (a template without a bill head, totals or signatures) printed
// bare, with Qt's own text measuring and QPainter only: the detail rows read
// forward from the data file and kept in a scratch file, the column widths
// from the numbers and the unbreakable ASCII words the rows hold, each cell
// wrapped to two lines at most (the second cut with "…"), the rows broken into
// pages under the title and the repeated column captions, the page number at
// the foot. Also the text of the pages: the title, the captions and one line
// per row (a cell's lines run on, cells by tabs).
class BarePrint
{
  public:
    BarePrint() = default;
    ~BarePrint();
    BarePrint(const BarePrint&) = delete;
    BarePrint& operator=(const BarePrint&) = delete;

    // The template (its name without ".xml" the title when it has none) and
    // the data file; false with the reason in error (a bill's template, one
    // with totals or signatures: not what this prints).
    bool open(const QString& templateFile, const QString& dataFile, QString& error);
    // The fonts and sizes for device's pixels and the painting area's size.
    void setDevice(QPaintDevice* device, const QSizeF& page);
    // Reads on up to rows more rows (all: -1); false when the file is broken.
    bool read(int rows = -1);
    bool atEnd() const { return m_atEnd; }
    // Paints the pages from the rows read, up to maxPages (all: -1), calling
    // newPage between two pages; each line of the text handed to text when
    // given. Answers the pages painted.
    int paint(QPainter& painter, const std::function<void()>& newPage, int maxPages = -1,
              const std::function<void(const QString&)>& text = {});
    bool landscape() const { return m_landscape; }
    QString title() const { return m_title; }
    QString error() const { return m_error; }

  private:
    struct Column {
        QString name, caption;
        double share = 1;
        Qt::Alignment align = Qt::AlignLeft;
        double widestNumber = 0, widestWord = 0;
    };
    struct Cell {
        QStringList lines; // empty: the text on one line as it is
        double scale = 1;  // a number printed smaller
    };
    struct Row {
        QStringList texts;
        std::vector<Cell> cells;
        double height = 0;
    };
    struct Shaped {
        QList<QGlyphRun> runs;
        double advance = 0, height = 0;
    };
    struct Batch {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> at;
    };

    bool nextRow(QStringList& row);
    bool keep(const QStringList& row);
    bool recall(QStringList& row);
    double asciiBound(const QString& t) const;
    double wordWidth(const QString& t) const;
    void setWidths();
    Cell lay(QString text, double width, const QFont& font, int maxLines, bool knownWide) const;
    std::optional<Cell> layStart(const QString& text, double width, const QFont& font,
                                 const QFontMetricsF& fm, int maxLines) const;
    // A text broken into at most maxLines lines of width, each trimmed; where
    // the last one starts and ends in the text.
    struct Wrapped {
        QStringList lines;
        int lastStart = 0, end = 0;
    };
    Wrapped wrap(const QString& text, double width, const QFont& font, int maxLines) const;
    Row measure(QStringList texts) const;
    const Shaped& shape(const QString& text, bool bold);
    void place(const QRectF& box, const QString& text, Qt::Alignment align, bool bold);
    void placeNumber(const QRectF& box, const QString& text, Qt::Alignment align);
    Batch& batchOf(const QRawFont& font);
    void flush(QPainter& painter);
    void paintRow(QPainter& painter, const Row& row, double y);
    double paintCaptions(QPainter& painter, double y);

    QString m_title;
    bool m_landscape = false;
    double m_points = 9;
    std::vector<Column> m_columns;
    QHash<QString, int> m_index;
    QFile m_data;
    QXmlStreamReader m_xml;
    int m_depth = 0;
    bool m_root = false, m_atEnd = false;
    QString m_error;
    std::FILE* m_scratch = nullptr;
    std::vector<char16_t> m_buffer;
    int m_rows = 0;

    QPaintDevice* m_device = nullptr;
    QSizeF m_page;
    QFont m_font, m_bold, m_titleFont;
    double m_lineH = 0, m_padX = 0, m_padY = 0, m_titleH = 0, m_captionH = 0, m_footH = 0;
    double m_advance[128] = {};
    double m_fullWidth = 1, m_narrowest = 0;
    QList<double> m_widths;
    std::vector<Cell> m_captions;
    QHash<QString, Shaped> m_shaped[2];
    std::vector<Batch> m_batches;
    // The glyphs of digits, signs, point, comma and percent, when the font
    // places them by their advances alone.
    bool m_plainDigits = false;
    QRawFont m_digitFont;
    quint32 m_digitGlyph[128] = {};
    double m_digitAscent = 0, m_digitHeight = 0;
};
