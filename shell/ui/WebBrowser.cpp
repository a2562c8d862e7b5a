#include "WebBrowser.h"

#include "Cp936.h"
#include "Launcher.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>

namespace
{

const QStringList kPageSchemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                                  QStringLiteral("qrc"), QStringLiteral("about")};

// A page is read whole and laid out at once, which takes about a second for
// 25 MB: a larger file or download is refused before it is read, so the
// window never hangs over it. The pictures and style sheets a page names are
// held to the same limit.
constexpr qint64 kLargestPage = 8 * 1024 * 1024;

QString tooLargeText(qint64 size)
{
    const QString megabytes = size > 0 ? QString::number(double(size) / (1024 * 1024), 'f', 1) : QString();
    return (megabytes.isEmpty() ? WebBrowser::tr("文件过大")
                                : WebBrowser::tr("文件过大(%1 MB)").arg(megabytes)) +
           WebBrowser::tr(",浏览器只显示 %1 MB 以内的网页和文件。").arg(kLargestPage / (1024 * 1024));
}

// The window lays out a paragraph whole, at about a microsecond a character,
// and a page paragraph by paragraph as it is shown: a page of one paragraph of
// megabytes (one unbroken word, say) would hold the program for seconds to
// minutes. A paragraph longer than this is laid out in parts: a text page's
// long lines are broken into lines of at most this length (at a space where
// there is one), and an HTML page holding such a paragraph is shown as its
// text, broken the same way.
constexpr qsizetype kLongestParagraph = 10000;

// The text with every line longer than kLongestParagraph broken into lines
// no longer, at the last space of a line where that keeps half of it or
// more, else where the line is full.
QString breakLongLines(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype line = 0;
    bool tooLong = false;
    for (qsizetype i = 0; i < n && !tooLong; ++i) {
        line = text.at(i) == QLatin1Char('\n') ? 0 : line + 1;
        tooLong = line > kLongestParagraph;
    }
    if (!tooLong)
        return text;
    QString out;
    out.reserve(n + n / (kLongestParagraph / 2) + 1);
    qsizetype lineStart = 0;  // in out
    qsizetype lastSpace = -1; // in out, in the current line
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')) {
            out += c;
            lineStart = out.size();
            lastSpace = -1;
            continue;
        }
        if (out.size() - lineStart >= kLongestParagraph && !c.isLowSurrogate()) {
            if (lastSpace >= lineStart + kLongestParagraph / 2) {
                out[lastSpace] = QLatin1Char('\n');
                lineStart = lastSpace + 1;
            } else {
                out += QLatin1Char('\n');
                lineStart = out.size();
            }
            lastSpace = -1;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            lastSpace = out.size();
        out += c;
    }
    return out;
}

// The tags that start a paragraph (a line break does not).
bool isBlockTag(const QString& name)
{
    static const QStringList kBlockTags = {
        QStringLiteral("p"),       QStringLiteral("div"),    QStringLiteral("li"),
        QStringLiteral("tr"),      QStringLiteral("td"),     QStringLiteral("th"),
        QStringLiteral("h1"),      QStringLiteral("h2"),     QStringLiteral("h3"),
        QStringLiteral("h4"),      QStringLiteral("h5"),     QStringLiteral("h6"),
        QStringLiteral("pre"),     QStringLiteral("table"),  QStringLiteral("blockquote"),
        QStringLiteral("hr"),      QStringLiteral("ul"),     QStringLiteral("ol"),
        QStringLiteral("dl"),      QStringLiteral("dt"),     QStringLiteral("dd"),
        QStringLiteral("body"),    QStringLiteral("center"), QStringLiteral("address"),
        QStringLiteral("caption"),
    };
    return kBlockTags.contains(name);
}

// One tag of an HTML text, read from its '<': its name in lower case (empty
// for a comment, a declaration or a '<' that starts no tag), whether it
// closes an element, and where the text after it starts. A script or style
// sheet is passed over whole, up to its closing tag.
struct HtmlTag {
    QString name;
    bool closing = false;
    bool isTag = false; // false: the '<' is text
    qsizetype end = 0;
};

HtmlTag readTag(const QString& html, qsizetype at)
{
    const qsizetype n = html.size();
    HtmlTag tag;
    tag.isTag = true;
    if (QStringView(html).mid(at, 4) == QLatin1String("<!--")) {
        const qsizetype end = html.indexOf(QLatin1String("-->"), at + 4);
        tag.end = end < 0 ? n : end + 3;
        return tag;
    }
    qsizetype j = at + 1;
    if (j < n && (html.at(j) == QLatin1Char('!') || html.at(j) == QLatin1Char('?'))) {
        const qsizetype close = html.indexOf(QLatin1Char('>'), j);
        tag.end = close < 0 ? n : close + 1;
        return tag;
    }
    if (j < n && html.at(j) == QLatin1Char('/')) {
        tag.closing = true;
        ++j;
    }
    const qsizetype nameStart = j;
    while (j < n && j - nameStart < 16 && html.at(j).unicode() < 0x80 && html.at(j).isLetterOrNumber())
        ++j;
    if (j == nameStart || !html.at(nameStart).isLetter()) {
        tag.isTag = false;
        tag.end = at + 1;
        return tag;
    }
    tag.name = html.mid(nameStart, j - nameStart).toLower();
    const qsizetype close = html.indexOf(QLatin1Char('>'), j);
    tag.end = close < 0 ? n : close + 1;
    if (!tag.closing && (tag.name == QLatin1String("script") || tag.name == QLatin1String("style"))) {
        const qsizetype end = html.indexOf(QLatin1String("</") + tag.name, tag.end, Qt::CaseInsensitive);
        tag.end = end < 0 ? n : end;
    }
    return tag;
}

// What laying out an HTML page would take the window, found in one pass over
// its text (scripts, style sheets and comments aside). The window lays out a
// paragraph whole, at about a microsecond a character; a list of n items, n
// elements nested in each other, or n pictures in a paragraph, in about n²
// steps; and each table inside a table doubles the work of all it holds: a
// page of a few hundred bytes with twenty tables nested would hold the
// program for minutes.
struct HtmlCost {
    qsizetype elements = 0;         // the tags that open an element
    qsizetype pictures = 0;         // the <img> tags among them
    qsizetype tableWork = 0;        // each element counted 2^(tables around it)
    qsizetype longestParagraph = 0; // the longest text between two paragraph tags
};

HtmlCost htmlCost(const QString& html)
{
    constexpr qsizetype kCapped = qsizetype(1) << 40;
    HtmlCost cost;
    const qsizetype n = html.size();
    qsizetype run = 0;
    int tables = 0;
    qsizetype i = 0;
    while (i < n) {
        if (html.at(i) != QLatin1Char('<')) {
            cost.longestParagraph = std::max(cost.longestParagraph, ++run);
            ++i;
            continue;
        }
        const HtmlTag tag = readTag(html, i);
        i = tag.end;
        if (!tag.isTag) {
            cost.longestParagraph = std::max(cost.longestParagraph, ++run);
            continue;
        }
        if (tag.name.isEmpty())
            continue;
        if (isBlockTag(tag.name))
            run = 0;
        if (tag.closing) {
            if (tag.name == QLatin1String("table") && tables > 0)
                --tables;
            continue;
        }
        ++cost.elements;
        if (tag.name == QLatin1String("img"))
            ++cost.pictures;
        cost.tableWork = std::min(kCapped, cost.tableWork + (qsizetype(1) << std::min(tables, 40)));
        if (tag.name == QLatin1String("table"))
            ++tables;
    }
    return cost;
}

// An HTML page that costs more than these is shown as its text: a list of
// 5,000 items takes the window about half a second, and so do 1,000 pictures
// in a paragraph and the work of 50,000 elements counted by their tables
// (300 tables six deep).
constexpr qsizetype kMostElements = 5000;
constexpr qsizetype kMostPictures = 1000;
constexpr qsizetype kMostTableWork = 50000;

bool laidOutAsHtml(const HtmlCost& cost)
{
    return cost.elements <= kMostElements && cost.pictures <= kMostPictures &&
           cost.tableWork <= kMostTableWork && cost.longestParagraph <= kLongestParagraph;
}

// The character a reference names ("&amp;", "&#20013;", "&#x4E2D;"), read
// from its '&'; the '&' itself where it starts none. Named references are
// looked up as the window's own HTML reader knows them, each name once.
QString readReference(const QString& html, qsizetype at, qsizetype& end)
{
    static QHash<QString, QString> named;
    const qsizetype n = html.size();
    end = at + 1;
    qsizetype j = at + 1;
    if (j < n && html.at(j) == QLatin1Char('#')) {
        ++j;
        const bool hex = j < n && (html.at(j) == QLatin1Char('x') || html.at(j) == QLatin1Char('X'));
        if (hex)
            ++j;
        const qsizetype from = j;
        const auto isDigit = [hex](char16_t u) {
            return (u >= u'0' && u <= u'9') ||
                   (hex && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
        };
        while (j < n && j - from < 8 && isDigit(html.at(j).unicode()))
            ++j;
        if (j == from)
            return QStringLiteral("&");
        const uint code = html.mid(from, j - from).toUInt(nullptr, hex ? 16 : 10);
        end = j < n && html.at(j) == QLatin1Char(';') ? j + 1 : j;
        const bool valid = code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        const char32_t c = valid ? char32_t(code) : char32_t(0xFFFD);
        return QString::fromUcs4(&c, 1);
    }
    const qsizetype from = j;
    while (j < n && j - from < 32 && html.at(j).unicode() < 0x80 && html.at(j).isLetterOrNumber())
        ++j;
    if (j == from || j >= n || html.at(j) != QLatin1Char(';'))
        return QStringLiteral("&");
    const QString name = html.mid(from, j - from);
    auto it = named.constFind(name);
    if (it == named.constEnd()) {
        // Only so many names are looked up: a page of made-up names reads
        // them as written.
        if (named.size() >= 1000)
            return QStringLiteral("&");
        const QString reference = QLatin1Char('&') + name + QLatin1Char(';');
        QString read = QTextDocumentFragment::fromHtml(reference).toPlainText();
        it = named.insert(name, read == reference ? QString() : read);
    }
    if (it->isEmpty())
        return QStringLiteral("&");
    end = j + 1;
    return *it;
}

// An HTML page as its title and its text, read in one pass over it as the
// window would show it without its formatting: a tag that starts a paragraph
// starts a line, a line break breaks one, spaces run together outside <pre>,
// references read as what they name; scripts, style sheets and comments are
// left out.
struct PageText {
    QString title;
    QString text;
};

PageText htmlText(const QString& html)
{
    PageText out;
    QString& text = out.text;
    text.reserve(html.size() / 2);
    const qsizetype n = html.size();
    int pre = 0;
    bool spaceDue = false;
    const auto atLineStart = [&text] { return text.isEmpty() || text.endsWith(QLatin1Char('\n')); };
    const auto add = [&](QStringView piece) {
        if (spaceDue && !atLineStart())
            text += QLatin1Char(' ');
        spaceDue = false;
        text += piece;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            const HtmlTag tag = readTag(html, i);
            if (!tag.isTag) {
                add(u"<");
                i = tag.end;
                continue;
            }
            i = tag.end;
            if (tag.name == QLatin1String("title") && !tag.closing) {
                const qsizetype end = html.indexOf(QLatin1String("</title"), i, Qt::CaseInsensitive);
                out.title = htmlText(html.mid(i, (end < 0 ? n : end) - i)).text.simplified();
                i = end < 0 ? n : readTag(html, end).end;
            } else if (tag.name == QLatin1String("br")) {
                text += QLatin1Char('\n');
                spaceDue = false;
            } else if (isBlockTag(tag.name)) {
                if (!atLineStart())
                    text += QLatin1Char('\n');
                spaceDue = false;
                if (tag.name == QLatin1String("pre"))
                    pre = tag.closing ? std::max(0, pre - 1) : pre + 1;
            }
        } else if (c == QLatin1Char('&')) {
            qsizetype end = i + 1;
            add(readReference(html, i, end));
            i = end;
        } else if (c.isSpace() && pre == 0) {
            spaceDue = true;
            ++i;
        } else if (c == QLatin1Char('\r') && pre > 0) {
            ++i;
        } else {
            // A run of plain characters goes in at once.
            qsizetype j = i + 1;
            while (j < n && html.at(j) != QLatin1Char('<') && html.at(j) != QLatin1Char('&') &&
                   !(pre == 0 && html.at(j).isSpace()) && html.at(j) != QLatin1Char('\r'))
                ++j;
            add(QStringView(html).mid(i, j - i));
            i = j;
        }
    }
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return out;
}

// A text of more lines than this is refused: the window takes about four
// microseconds a line, so 200,000 lines (of an 8 MB file of short lines,
// say) hold it for close to a second.
constexpr qsizetype kMostLines = 200000;

QString tooManyLinesText(qsizetype lines)
{
    return WebBrowser::tr("内容过多(%1 行),浏览器只显示 %2 行以内的网页和文件。").arg(lines).arg(kMostLines);
}

QString charsetOf(const QString& contentType)
{
    for (const QString& part : contentType.split(QLatin1Char(';'))) {
        const QString p = part.trimmed();
        if (p.startsWith(QLatin1String("charset="), Qt::CaseInsensitive))
            return p.mid(8).remove(QLatin1Char('"')).trimmed();
    }
    return {};
}

QString decodeText(const QByteArray& data, QString charset, bool isHtml)
{
    if (charset.isEmpty() && isHtml) {
        QStringDecoder fromPage = QStringDecoder::decoderForHtml(data);
        if (fromPage.isValid())
            return fromPage.decode(data);
    }
    if (charset.isEmpty())
        charset = QStringLiteral("UTF-8");
    QStringDecoder decoder(charset.toLatin1().constData());
    if (decoder.isValid())
        return decoder.decode(data);
    // Chinese pages name their code page in several ways; all read as code page 936.
    if (charset.startsWith(QLatin1String("gb"), Qt::CaseInsensitive) ||
        charset.compare(QLatin1String("cp936"), Qt::CaseInsensitive) == 0)
        return Cp936::decode(data);
    return QString::fromUtf8(data);
}

} // namespace

WebBrowser::WebBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &WebBrowser::onAnchor);
}

QUrl WebBrowser::HomePage()
{
    return QUrl(QStringLiteral("http://www.example.com/"));
}

QUrl WebBrowser::SearchPage()
{
    return QUrl(QStringLiteral("http://www.example.com/search"));
}

void WebBrowser::Navigate(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return;
    const QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid()) {
        const bool wasBusy = Busy();
        Stop();
        showErrorPage(QUrl(text), tr("地址无效"));
        commit(QUrl(text), -1);
        emit NavigateComplete(m_current);
        setBusyFrom(wasBusy);
        return;
    }
    Navigate(url);
}

void WebBrowser::Navigate(const QUrl& url)
{
    startLoad(url, -1);
}

void WebBrowser::GoBack()
{
    if (canGoBack())
        startLoad(m_history.at(m_index - 1), m_index - 1);
}

void WebBrowser::GoForward()
{
    if (canGoForward())
        startLoad(m_history.at(m_index + 1), m_index + 1);
}

void WebBrowser::GoHome()
{
    Navigate(HomePage());
}

void WebBrowser::GoSearch()
{
    Navigate(SearchPage());
}

void WebBrowser::Refresh()
{
    if (m_index >= 0)
        startLoad(m_history.at(m_index), m_index);
}

void WebBrowser::Stop()
{
    const bool wasBusy = Busy();
    // The pointers are cleared first, so the aborted replies' own finish
    // handlers recognise them as abandoned.
    if (QNetworkReply* page = m_page.data()) {
        m_page = nullptr;
        page->abort();
    }
    const auto pictures = m_pictures;
    m_pictures.clear();
    for (const QPointer<QNetworkReply>& p : pictures) {
        if (p)
            p->abort();
    }
    setBusyFrom(wasBusy);
}

bool WebBrowser::Busy() const
{
    if (m_page)
        return true;
    for (const QPointer<QNetworkReply>& p : m_pictures) {
        if (p)
            return true;
    }
    return false;
}

QString WebBrowser::LocationName() const
{
    const QString title = documentTitle().trimmed();
    if (!title.isEmpty())
        return title;
    return m_current.isEmpty() ? QString() : m_current.toDisplayString();
}

QString WebBrowser::LocationURL() const
{
    return m_current.isEmpty() ? QString() : m_current.toString();
}

void WebBrowser::startLoad(const QUrl& url, int historyTarget)
{
    const QString scheme = url.scheme().toLower();
    if (!kPageSchemes.contains(scheme)) {
        // mailto:, news: ... belong to the desktop's own programs.
        Launcher::OpenUrl(url);
        return;
    }
    const bool wasBusy = Busy();
    Stop();
    // Pictures that failed or were stopped are tried again with the next page.
    for (auto it = m_pictureCache.begin(); it != m_pictureCache.end();) {
        if (it->isEmpty())
            it = m_pictureCache.erase(it);
        else
            ++it;
    }
    if (scheme == QLatin1String("about")) {
        m_current = url;
        clear();
        commit(url, historyTarget);
        emit NavigateComplete(url);
        emit DownloadComplete();
        setBusyFrom(wasBusy);
        return;
    }
    if (url.isLocalFile()) {
        // Only a file or a folder is read: a device would be read without
        // end, a named pipe waited on for ever.
        const QFileInfo file(url.toLocalFile());
        const bool special = file.exists() && !file.isFile() && !file.isDir();
        if (special || (file.isFile() && file.size() > kLargestPage)) {
            showErrorPage(url, special ? tr("这不是普通文件,浏览器不能打开。") : tooLargeText(file.size()));
            commit(url, historyTarget);
            emit NavigateComplete(url);
            emit DownloadComplete();
            setBusyFrom(wasBusy);
            return;
        }
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_nam.get(request);
    m_page = reply;
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, historyTarget] { pageFinished(reply, historyTarget); });
    holdToLimit(reply, [this, reply, historyTarget](qint64 size) {
        if (reply == m_page)
            refuseTooLarge(reply, size, historyTarget);
    });
    setBusyFrom(wasBusy);
}

void WebBrowser::holdToLimit(QNetworkReply* reply, const std::function<void(qint64 size)>& tooLarge)
{
    // A download is stopped as soon as it is known to be too large: by its
    // announced length, or by what has come so far. What has come is looked
    // at each time some arrives (the progress is told at most every tenth of
    // a second, and not at all while a server that sent a burst waits), and
    // no more than one byte past the limit is taken in meanwhile.
    reply->setReadBufferSize(kLargestPage + 1);
    const auto check = [reply, tooLarge] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        const qint64 got = reply->bytesAvailable();
        if (reply->isRunning() && (announced > kLargestPage || got > kLargestPage))
            tooLarge(std::max(announced, got));
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, check);
    connect(reply, &QNetworkReply::readyRead, this, check);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, tooLarge](qint64 got, qint64 total) {
        if (reply->isRunning() && (total > kLargestPage || got > kLargestPage))
            tooLarge(std::max(total, got));
    });
}

void WebBrowser::refuseTooLarge(QNetworkReply* reply, qint64 size, int historyTarget)
{
    m_page = nullptr;
    reply->abort();
    const QUrl url = reply->url();
    showErrorPage(url, tooLargeText(size));
    commit(url, historyTarget);
    emit NavigateComplete(url);
    emit DownloadComplete();
    setBusyFrom(true);
}

void WebBrowser::pageFinished(QNetworkReply* reply, int historyTarget)
{
    reply->deleteLater();
    if (reply != m_page)
        return; // stopped or replaced by a later request
    m_page = nullptr;
    const QUrl url = reply->url();
    const QByteArray data = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError || (status >= 400 && !data.isEmpty()))
        showPage(url, data, reply->header(QNetworkRequest::ContentTypeHeader).toString());
    else
        showErrorPage(url, reply->errorString());
    commit(url, historyTarget);
    emit NavigateComplete(url);
    emit DownloadComplete();
    setBusyFrom(true);
}

void WebBrowser::showPage(const QUrl& url, const QByteArray& data, const QString& contentType)
{
    m_current = url;
    QMimeDatabase mimes;
    const QString typeName = contentType.section(QLatin1Char(';'), 0, 0).trimmed();
    QMimeType type = typeName.isEmpty() ? QMimeType() : mimes.mimeTypeForName(typeName);
    if (!type.isValid() || type.isDefault())
        type = mimes.mimeTypeForFileNameAndData(url.path(), data);
    const QString charset = charsetOf(contentType);

    document()->setBaseUrl(url);
    if (type.inherits(QStringLiteral("text/html")) ||
        type.inherits(QStringLiteral("application/xhtml+xml"))) {
        const QString html = decodeText(data, charset, true);
        if (laidOutAsHtml(htmlCost(html))) {
            setHtml(html);
            return;
        }
        // Too much for the window to lay out as HTML: shown as its text, long
        // lines broken in parts, under its own title.
        const PageText page = htmlText(html);
        if (showText(url, page.text))
            document()->setMetaInformation(QTextDocument::DocumentTitle, page.title);
    } else if (type.name().startsWith(QLatin1String("image/"))) {
        m_pictureCache.insert(url, data);
        setHtml(QStringLiteral("<html><head><title>%1</title></head><body><img src=\"%2\"></body></html>")
                    .arg(url.fileName().toHtmlEscaped(), url.toString().toHtmlEscaped()));
    } else if (type.inherits(QStringLiteral("text/plain"))) {
        showText(url, decodeText(data, charset, false));
    } else {
        setHtml(QStringLiteral("<html><body><p>%1</p><p>%2</p></body></html>")
                    .arg(tr("此类文件无法在浏览器中显示:").toHtmlEscaped(),
                         url.toDisplayString().toHtmlEscaped()));
    }
}

bool WebBrowser::showText(const QUrl& url, const QString& text)
{
    const QString lines = breakLongLines(text);
    // A line break at the end starts no line of its own.
    const qsizetype count = lines.count(QLatin1Char('\n')) + (lines.endsWith(QLatin1Char('\n')) ? 0 : 1);
    if (count > kMostLines) {
        showErrorPage(url, tooManyLinesText(count));
        return false;
    }
    setPlainText(lines);
    return true;
}

void WebBrowser::showErrorPage(const QUrl& url, const QString& error)
{
    m_current = url;
    document()->setBaseUrl(url);
    setHtml(QStringLiteral(
                "<html><head><title>%1</title></head><body><h3>%1</h3><p>%2</p><p>%3</p></body></html>")
                .arg(tr("无法显示网页").toHtmlEscaped(), url.toDisplayString().toHtmlEscaped(),
                     error.toHtmlEscaped()));
}

void WebBrowser::commit(const QUrl& url, int historyTarget)
{
    if (historyTarget >= 0 && historyTarget < m_history.size()) {
        m_index = historyTarget;
        m_history[m_index] = url;
        return;
    }
    // A new page drops the pages one could have gone forward to.
    while (m_history.size() > m_index + 1)
        m_history.removeLast();
    m_history.append(url);
    m_index = int(m_history.size()) - 1;
}

void WebBrowser::setBusyFrom(bool wasBusy)
{
    const bool busy = Busy();
    if (busy != wasBusy)
        emit BusyChanged(busy);
}

QVariant WebBrowser::loadResource(int type, const QUrl& name)
{
    const QUrl url = name.isRelative() ? m_current.resolved(name) : name;
    const auto cached = m_pictureCache.constFind(url);
    if (cached != m_pictureCache.constEnd())
        return cached->isEmpty() ? QVariant() : QVariant(*cached);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // A picture or style sheet a page names is held to the limit of a
        // page: a page of a few bytes never makes the window read a file of
        // a hundred megabytes, a device or a named pipe. A file that is not
        // there gives nothing too, once: the window asks again for what it
        // was given none, each time it lays the page out.
        // (An empty value, not none: with none the document reads the file
        // itself, and asks again.)
        if (url.isLocalFile()) {
            const QFileInfo file(url.toLocalFile());
            if (!file.isFile() || file.size() > kLargestPage)
                return QVariant(QByteArray());
        }
        return QTextBrowser::loadResource(type, url);
    }
    // Pictures of web pages come later: the page shows at once and is laid out
    // again when each picture has arrived.
    m_pictureCache.insert(url, QByteArray());
    const bool wasBusy = Busy();
    QNetworkReply* reply = m_nam.get(QNetworkRequest(url));
    m_pictures.append(reply);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, type, name] { pictureFinished(reply, type, name); });
    // The same limit for a download: stopped once it is known to be larger.
    holdToLimit(reply, [reply](qint64) { reply->abort(); });
    setBusyFrom(wasBusy);
    return {};
}

void WebBrowser::pictureFinished(QNetworkReply* reply, int type, const QUrl& name)
{
    reply->deleteLater();
    const bool wasBusy = Busy();
    bool mine = false;
    for (qsizetype i = m_pictures.size() - 1; i >= 0; --i) {
        if (!m_pictures.at(i) || m_pictures.at(i) == reply) {
            mine = mine || m_pictures.at(i) == reply;
            m_pictures.removeAt(i);
        }
    }
    if (!mine)
        return; // stopped, or the page it belonged to is gone
    const QUrl url = name.isRelative() ? m_current.resolved(name) : name;
    if (reply->error() == QNetworkReply::NoError) {
        const QByteArray data = reply->readAll();
        m_pictureCache.insert(url, data);
        document()->addResource(type, name, data);
        document()->markContentsDirty(0, document()->characterCount());
    }
    emit DownloadComplete();
    setBusyFrom(wasBusy);
}

void WebBrowser::onAnchor(const QUrl& link)
{
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        scrollToAnchor(link.fragment());
        return;
    }
    Navigate(m_current.resolved(link));
}
