#include "WebBrowser.h"

#include "Cp936.h"
#include "Launcher.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTextDocument>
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

// Whether an HTML text holds a paragraph of more than kLongestParagraph
// characters: the text between two tags that start a paragraph (a line break
// does not), scripts, style sheets and comments aside.
bool hasLongParagraph(const QString& html)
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
    const qsizetype n = html.size();
    if (n <= kLongestParagraph)
        return false;
    qsizetype run = 0;
    qsizetype i = 0;
    while (i < n) {
        if (html.at(i) != QLatin1Char('<')) {
            if (++run > kLongestParagraph)
                return true;
            ++i;
            continue;
        }
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        qsizetype j = i + 1;
        if (j < n && html.at(j) == QLatin1Char('/'))
            ++j;
        const qsizetype nameStart = j;
        while (j < n && html.at(j).isLetterOrNumber())
            ++j;
        const QString name = html.mid(nameStart, j - nameStart).toLower();
        const qsizetype close = html.indexOf(QLatin1Char('>'), j);
        i = close < 0 ? n : close + 1;
        if (kBlockTags.contains(name)) {
            run = 0;
        } else if ((name == QLatin1String("script") || name == QLatin1String("style")) &&
                   html.at(nameStart - 1) != QLatin1Char('/')) {
            const qsizetype end = html.indexOf(QLatin1String("</") + name, i, Qt::CaseInsensitive);
            i = end < 0 ? n : end;
        }
    }
    return false;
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
        const QFileInfo file(url.toLocalFile());
        if (file.isFile() && file.size() > kLargestPage) {
            showErrorPage(url, tooLargeText(file.size()));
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
    // A download is stopped as soon as it is known to be too large: by its
    // announced length, or by what has come so far.
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply, historyTarget](qint64 got, qint64 total) {
                if (reply == m_page && (total > kLargestPage || got > kLargestPage))
                    refuseTooLarge(reply, std::max(total, got), historyTarget);
            });
    setBusyFrom(wasBusy);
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
        if (!hasLongParagraph(html)) {
            setHtml(html);
            return;
        }
        // Read without being laid out (the document is this control's, so the
        // pictures and style sheets it names are held to the limit), then
        // shown as its text in parts, under its own title.
        QTextDocument page(this);
        page.setBaseUrl(url);
        page.setHtml(html);
        const QString title = page.metaInformation(QTextDocument::DocumentTitle);
        setPlainText(breakLongLines(page.toPlainText()));
        document()->setMetaInformation(QTextDocument::DocumentTitle, title);
    } else if (type.name().startsWith(QLatin1String("image/"))) {
        m_pictureCache.insert(url, data);
        setHtml(QStringLiteral("<html><head><title>%1</title></head><body><img src=\"%2\"></body></html>")
                    .arg(url.fileName().toHtmlEscaped(), url.toString().toHtmlEscaped()));
    } else if (type.inherits(QStringLiteral("text/plain"))) {
        setPlainText(breakLongLines(decodeText(data, charset, false)));
    } else {
        setHtml(QStringLiteral("<html><body><p>%1</p><p>%2</p></body></html>")
                    .arg(tr("此类文件无法在浏览器中显示:").toHtmlEscaped(),
                         url.toDisplayString().toHtmlEscaped()));
    }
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
        // a hundred megabytes.
        // (An empty value, not none: with none the document reads the file
        // itself.)
        if (url.isLocalFile()) {
            const QFileInfo file(url.toLocalFile());
            if (file.isFile() && file.size() > kLargestPage)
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
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 got, qint64 total) {
        if (total > kLargestPage || got > kLargestPage)
            reply->abort();
    });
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
