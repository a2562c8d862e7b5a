#include "Cp936.h"
#include "Launcher.h"
#include "UiDriver.h"
#include "WebBrowser.h"
#include "frmBrowser.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace
{

class BrowserTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Launcher::BeginTest();
        page(QStringLiteral("a.html"), "<html><head><title>Page A</title></head><body>"
                                       "<a href=\"b.html\">to b</a> <a href=\"mailto:x@example.com\">mail</a>"
                                       "</body></html>");
        page(QStringLiteral("b.html"), "<html><head><title>Page B</title></head><body>b</body></html>");
        m_window = std::make_unique<frmBrowser>();
    }
    void TearDown() override
    {
        m_window.reset();
        Launcher::EndTest();
    }

    void page(const QString& name, const QByteArray& content)
    {
        QFile f(m_dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QString url(const QString& name) const { return QUrl::fromLocalFile(m_dir.filePath(name)).toString(); }

    WebBrowser* browser() const { return m_window->browser(); }
    QStringList addressList() const
    {
        QStringList list;
        for (int i = 0; i < m_window->addressBox()->count(); ++i)
            list.append(m_window->addressBox()->itemText(i));
        return list;
    }
    // Waits until the page that is loading has been shown.
    bool waitForPage()
    {
        if (m_typed) {
            // A typed address may have loaded already while the keys were handled.
            std::unique_ptr<QSignalSpy> done = std::move(m_typed);
            return !done->isEmpty() || done->wait(3000);
        }
        QSignalSpy done(browser(), &WebBrowser::NavigateComplete);
        return done.wait(3000);
    }
    // Types an address into the box and presses Enter, as a user does.
    void typeAddress(const QString& address)
    {
        ui::focusOn(m_window->addressBox());
        ui::press(Qt::Key_A, Qt::ControlModifier);
        ui::press(Qt::Key_Delete);
        ui::type(address);
        m_typed = std::make_unique<QSignalSpy>(browser(), &WebBrowser::NavigateComplete);
        m_titles = std::make_unique<QSignalSpy>(m_window.get(), &QWidget::windowTitleChanged);
        ui::press(Qt::Key_Return);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<frmBrowser> m_window;
    std::unique_ptr<QSignalSpy> m_typed;
    std::unique_ptr<QSignalSpy> m_titles; // captions shown since the last typed Enter
};

TEST_F(BrowserTest, OpensWithoutAPage)
{
    m_window->show();
    EXPECT_TRUE(m_window->windowTitle().isEmpty());
    EXPECT_EQ(m_window->addressBox()->count(), 0);
    EXPECT_TRUE(browser()->LocationURL().isEmpty());
    EXPECT_FALSE(browser()->Busy());
}

TEST_F(BrowserTest, StartingAddressIsOpenedOnLoad)
{
    m_window->StartingAddress = url(QStringLiteral("b.html"));
    m_window->show();
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page B"));
    EXPECT_EQ(addressList(), QStringList{url(QStringLiteral("b.html"))});
}

TEST_F(BrowserTest, TypedAddressesBuildTheListAndTheHistory)
{
    m_window->show();
    typeAddress(m_dir.filePath(QStringLiteral("a.html")));
    ASSERT_FALSE(m_titles->isEmpty());
    EXPECT_EQ(m_titles->first().first().toString(), QStringLiteral("正在工作..."));
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page A"));
    EXPECT_EQ(addressList(), QStringList{url(QStringLiteral("a.html"))});
    EXPECT_EQ(m_window->addressBox()->currentText(), url(QStringLiteral("a.html")));

    typeAddress(url(QStringLiteral("b.html")));
    ASSERT_TRUE(waitForPage());
    typeAddress(url(QStringLiteral("a.html")));
    ASSERT_TRUE(waitForPage());
    // A, B, A: each address once, the latest first.
    EXPECT_EQ(addressList(), (QStringList{url(QStringLiteral("a.html")), url(QStringLiteral("b.html"))}));

    m_window->tbToolBar_ButtonClick(QStringLiteral("Back"));
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page B"));
    EXPECT_EQ(addressList().first(), url(QStringLiteral("b.html")));
    m_window->tbToolBar_ButtonClick(QStringLiteral("Back"));
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page A"));
    EXPECT_FALSE(browser()->canGoBack());
    m_window->tbToolBar_ButtonClick(QStringLiteral("Back")); // nothing further back: nothing happens
    EXPECT_FALSE(browser()->Busy());

    m_window->tbToolBar_ButtonClick(QStringLiteral("Forward"));
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page B"));
    m_window->tbToolBar_ButtonClick(QStringLiteral("Forward"));
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page A"));
    EXPECT_FALSE(browser()->canGoForward());
    EXPECT_EQ(browser()->historyUrls().size(), 3);
}

TEST_F(BrowserTest, RefreshAndTheBrowserKeysWorkOnTheShownPage)
{
    m_window->show();
    typeAddress(url(QStringLiteral("a.html")));
    ASSERT_TRUE(waitForPage());
    typeAddress(url(QStringLiteral("b.html")));
    ASSERT_TRUE(waitForPage());
    page(QStringLiteral("b.html"), "<html><head><title>Page B2</title></head><body></body></html>");
    m_window->tbToolBar_ButtonClick(QStringLiteral("Refresh"));
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page B2"));
    EXPECT_EQ(browser()->historyUrls().size(), 2);

    QSignalSpy done(browser(), &WebBrowser::NavigateComplete);
    ui::focusOn(browser());
    ui::press(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(!done.isEmpty() || done.wait(3000));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page A"));
    done.clear();
    ui::press(Qt::Key_Right, Qt::AltModifier);
    ASSERT_TRUE(!done.isEmpty() || done.wait(3000));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page B2"));
}

TEST_F(BrowserTest, PickingAListEntryOpensIt)
{
    m_window->show();
    typeAddress(url(QStringLiteral("a.html")));
    ASSERT_TRUE(waitForPage());
    typeAddress(url(QStringLiteral("b.html")));
    ASSERT_TRUE(waitForPage());
    QSignalSpy done(browser(), &WebBrowser::NavigateComplete);
    emit m_window->addressBox()->activated(1); // the user picks a.html from the list
    ASSERT_TRUE(done.wait(3000));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page A"));
    // Rewriting the list does not start another navigation.
    QTest::qWait(50);
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(browser()->Busy());
}

TEST_F(BrowserTest, StopShowsThePageNameAtOnce)
{
    m_window->show();
    typeAddress(url(QStringLiteral("a.html")));
    ASSERT_TRUE(waitForPage());
    QSignalSpy done(browser(), &WebBrowser::NavigateComplete);
    // Started without handling events, so the local page is still loading when Stop comes.
    browser()->Navigate(url(QStringLiteral("b.html")));
    EXPECT_TRUE(browser()->Busy());
    m_window->tbToolBar_ButtonClick(QStringLiteral("Stop"));
    EXPECT_FALSE(browser()->Busy());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page A"));
    QTest::qWait(50);
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page A"));
}

TEST_F(BrowserTest, LinksOpenInTheWindowOrOnTheDesktop)
{
    m_window->show();
    typeAddress(url(QStringLiteral("a.html")));
    ASSERT_TRUE(waitForPage());
    emit browser()->anchorClicked(QUrl(QStringLiteral("b.html"))); // relative to the page
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page B"));

    emit browser()->anchorClicked(QUrl(QStringLiteral("mailto:x@example.com")));
    ASSERT_EQ(Launcher::Launches().size(), 1);
    EXPECT_EQ(Launcher::Launches().first().url, QUrl(QStringLiteral("mailto:x@example.com")));
    EXPECT_FALSE(browser()->Busy());
}

TEST_F(BrowserTest, PagesInCodePage936AreReadAsSuch)
{
    page(QStringLiteral("gbk.html"),
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
         "<title>" +
             Cp936::encode(QStringLiteral("仓库首页")) + "</title></head><body></body></html>");
    m_window->show();
    typeAddress(url(QStringLiteral("gbk.html")));
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("仓库首页"));
}

TEST_F(BrowserTest, AnAddressThatCannotBeOpenedShowsAnErrorPage)
{
    m_window->show();
    typeAddress(url(QStringLiteral("missing.html")));
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("无法显示网页"));
    EXPECT_EQ(addressList(), QStringList{url(QStringLiteral("missing.html"))});
    EXPECT_FALSE(browser()->Busy());
}

// A file too large to lay out at once is refused before it is read, with the
// reason on the page, and the window stays usable: 200 MB and 1.6 GB (sparse
// files: nothing is written to the disk) each give the page at once. So is a
// text of more lines than the window lays out in about a second, from a text
// file or an HTML page.
TEST_F(BrowserTest, AFileTooLargeIsRefusedAtOnce)
{
    QByteArray lines;
    for (int i = 0; i < 1000000; ++i)
        lines += "a\n";
    QByteArray paragraphs = "<html><head><title>P</title></head><body>";
    for (int i = 0; i < 300000; ++i)
        paragraphs += "<p>a</p>";
    const struct {
        const char* name;
        qint64 size; // of a sparse file; 0: the content
        QByteArray content;
        const char* said;
    } cases[] = {
        {"big.txt", 200LL * 1024 * 1024, {}, "文件过大(200.0 MB),浏览器只显示 8 MB 以内的网页和文件。"},
        {"huge.html", 1600LL * 1024 * 1024, {}, "文件过大(1600.0 MB),浏览器只显示 8 MB 以内的网页和文件。"},
        {"lines.txt", 0, lines, "内容过多(1000000 行),浏览器只显示 200000 行以内的网页和文件。"},
        {"paragraphs.html", 0, paragraphs, "内容过多(300000 行),浏览器只显示 200000 行以内的网页和文件。"},
    };
    m_window->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(m_dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (c.size > 0) {
            ASSERT_TRUE(f.resize(c.size));
        } else {
            ASSERT_EQ(f.write(c.content), c.content.size());
        }
        f.close();
        QElapsedTimer took;
        took.start();
        typeAddress(url(QString::fromLatin1(c.name)));
        ASSERT_TRUE(waitForPage());
        EXPECT_LT(took.elapsed(), 2000);
        EXPECT_EQ(m_window->windowTitle(), QStringLiteral("无法显示网页"));
        EXPECT_TRUE(browser()->toPlainText().contains(QString::fromUtf8(c.said)))
            << browser()->toPlainText().toStdString();
        EXPECT_FALSE(browser()->Busy());
        EXPECT_EQ(browser()->LocationURL(), url(QString::fromLatin1(c.name)));
    }
    // The next page opens as ever.
    typeAddress(url(QStringLiteral("a.html")));
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page A"));
}

// A picture a page names is held to the limit of a page: a page of a few
// bytes that names a picture of 100 MB shows without it, and the picture is
// never read (the document holds nothing for it).
TEST_F(BrowserTest, APictureTooLargeIsNotRead)
{
    page(QStringLiteral("pic.html"), "<html><body><p>pic</p><img src=\"big.png\"></body></html>");
    QFile f(m_dir.filePath(QStringLiteral("big.png")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n");
    ASSERT_TRUE(f.resize(100LL * 1024 * 1024));
    f.close();
    m_window->show();
    typeAddress(url(QStringLiteral("pic.html")));
    ASSERT_TRUE(waitForPage());
    browser()->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(browser()->toPlainText().contains(QStringLiteral("pic")));
    for (const QUrl& name : {QUrl(QStringLiteral("big.png")), QUrl(url(QStringLiteral("big.png")))}) {
        const QVariant held = browser()->document()->resource(QTextDocument::ImageResource, name);
        EXPECT_LE(held.toByteArray().size(), 8 * 1024 * 1024) << name.toString().toStdString();
    }
    EXPECT_FALSE(browser()->Busy());
    // The next page opens as ever.
    typeAddress(url(QStringLiteral("a.html")));
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page A"));
}

// The same for a picture from the web: a download announced (or found) larger
// than the limit is stopped, the page is no longer busy, and nothing of it is
// held. The server here sends 9 MB of a 100 MB picture and then waits.
TEST_F(BrowserTest, APictureDownloadTooLargeIsStopped)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> sockets;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        sockets.append(socket);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 104857600\r\n\r\n");
            socket->write(QByteArray(9 * 1024 * 1024, '\0'));
        });
    });
    const QString picture = QStringLiteral("http://127.0.0.1:%1/big.png").arg(server.serverPort());
    page(QStringLiteral("webpic.html"),
         "<html><body><p>pic</p><img src=\"" + picture.toLatin1() + "\"></body></html>");
    m_window->show();
    typeAddress(url(QStringLiteral("webpic.html")));
    ASSERT_TRUE(waitForPage());
    browser()->repaint();
    QCoreApplication::processEvents();
    if (browser()->Busy()) {
        QSignalSpy done(browser(), &WebBrowser::DownloadComplete);
        EXPECT_TRUE(done.wait(10000));
    }
    EXPECT_FALSE(browser()->Busy());
    EXPECT_TRUE(browser()->toPlainText().contains(QStringLiteral("pic")));
    const QVariant held = browser()->document()->resource(QTextDocument::ImageResource, QUrl(picture));
    EXPECT_LE(held.toByteArray().size(), 8 * 1024 * 1024);
    EXPECT_FALSE(browser()->Busy());
}

// A page of one paragraph of megabytes (within the size limit: one unbroken
// word, or words without a paragraph break) is shown whole, laid out in parts:
// as its text in lines of at most 10,000 characters, broken at a space where
// there is one, so the window lays it out as it does any long page instead of
// hanging over it. An HTML page keeps its title; its character references
// read as what they name.
TEST_F(BrowserTest, APageOfOneLongParagraphIsLaidOutInParts)
{
    const QByteArray xs(3 * 1024 * 1024, 'x');
    const QByteArray ys(3 * 1024 * 1024, 'y');
    QByteArray words;
    for (int i = 0; i < 300000; ++i)
        words += "word" + QByteArray::number(i % 10) + ' ';
    words.chop(1);
    page(QStringLiteral("word.html"),
         "<html><head><title>Word</title></head><body>" + xs + "&amp;" + ys + "</body></html>");
    page(QStringLiteral("word.txt"), QByteArray(7 * 1024 * 1024, 'z'));
    page(QStringLiteral("words.html"),
         "<html><head><title>Words</title></head><body><p>" + words + "</p></body></html>");
    const struct {
        const char* name;
        QString text;   // the page's text, its lines joined again
        QChar joinedBy; // what a line break stands for in it (none: a word was broken)
        const char* title;
    } cases[] = {
        {"word.html", QString::fromLatin1(xs + "&" + ys), QChar(), "Word"},
        {"word.txt", QString(7 * 1024 * 1024, QLatin1Char('z')), QChar(), nullptr},
        {"words.html", QString::fromLatin1(words), QLatin1Char(' '), "Words"},
    };
    m_window->resize(600, 400);
    m_window->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        typeAddress(url(QString::fromLatin1(c.name)));
        ASSERT_TRUE(waitForPage());
        browser()->verticalScrollBar()->setValue(browser()->verticalScrollBar()->maximum());
        browser()->repaint();
        QCoreApplication::processEvents();
        const QString text = browser()->toPlainText();
        const QStringList lines = text.split(QLatin1Char('\n'));
        qsizetype longest = 0;
        for (const QString& line : lines)
            longest = std::max(longest, line.size());
        EXPECT_LE(longest, 10000);
        EXPECT_GE(longest, 5000); // broken where a line is full, not word by word
        EXPECT_GT(browser()->document()->blockCount(), 100);
        EXPECT_EQ(c.joinedBy.isNull() ? lines.join(QString()) : lines.join(c.joinedBy), c.text);
        if (c.title) {
            EXPECT_EQ(m_window->windowTitle(), QString::fromLatin1(c.title));
        }
        EXPECT_FALSE(browser()->Busy());
    }
    // A page of many paragraphs is laid out as ever.
    typeAddress(url(QStringLiteral("a.html")));
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Page A"));
}

// A page the window would take long to lay out as HTML (tables nested in
// tables, which double the work with each level; a long list; thousands of
// pictures in a paragraph) is shown at once as its text, under its own
// title, references read as what they name.
TEST_F(BrowserTest, APageTooCostlyToLayOutIsShownAsItsText)
{
    QByteArray nested = "<html><head><title>Nested</title></head><body>";
    for (int i = 0; i < 24; ++i)
        nested += "<table border=1><tr><td>cell" + QByteArray::number(i) + "</td><td>";
    QByteArray list = "<html><head><title>List</title></head><body><ul>";
    for (int i = 0; i < 20000; ++i)
        list += "<li>item" + QByteArray::number(i) + "</li>";
    list += "</ul><p>&lt;b&gt; &#20013;&#x6587;&amp;&copy;&madeup; a&nbsp;b</p></body></html>";
    QByteArray pictures = "<html><head><title>Pictures</title></head><body><p>";
    for (int i = 0; i < 4000; ++i)
        pictures += "<img src=\"none" + QByteArray::number(i % 7) + ".png\">p";
    pictures += "</p></body></html>";
    page(QStringLiteral("nested.html"), nested);
    page(QStringLiteral("list.html"), list);
    page(QStringLiteral("pictures.html"), pictures);
    const struct {
        const char* name;
        const char* title;
        QString first;
        QString last;
    } cases[] = {
        {"nested.html", "Nested", QStringLiteral("cell0"), QStringLiteral("cell23")},
        {"list.html", "List", QStringLiteral("item0"), QStringLiteral("<b> 中文&©&madeup; a b")},
        {"pictures.html", "Pictures", QStringLiteral("pppp"), QStringLiteral("pppp")},
    };
    m_window->resize(600, 400);
    m_window->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer took;
        took.start();
        typeAddress(url(QString::fromLatin1(c.name)));
        ASSERT_TRUE(waitForPage());
        browser()->verticalScrollBar()->setValue(browser()->verticalScrollBar()->maximum());
        browser()->repaint();
        QCoreApplication::processEvents();
        EXPECT_LT(took.elapsed(), 3000);
        EXPECT_EQ(m_window->windowTitle(), QString::fromLatin1(c.title));
        const QStringList lines = browser()->toPlainText().split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.first().startsWith(c.first)) << lines.first().left(80).toStdString();
        EXPECT_TRUE(lines.last().endsWith(c.last)) << lines.last().right(80).toStdString();
        EXPECT_FALSE(browser()->Busy());
    }
}

// The tables of a document, at every depth.
int tablesIn(QTextFrame* frame)
{
    int n = qobject_cast<QTextTable*>(frame) ? 1 : 0;
    for (QTextFrame* child : frame->childFrames())
        n += tablesIn(child);
    return n;
}

// Each table inside a table doubles the work of all it holds: a page of
// tables nested as deep as the window lays out in time is shown as a page of
// tables, and the same page one level deeper as its text.
TEST_F(BrowserTest, TablesNestedOneLevelPastTheLimitAreShownAsText)
{
    const struct {
        int levels;
        bool laidOut;
    } cases[] = {{1, true}, {12, true}, {13, true}, {14, false}, {15, false}};
    m_window->resize(600, 400);
    m_window->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        QByteArray nested = "<html><head><title>Deep</title></head><body>";
        for (int i = 0; i < c.levels; ++i)
            nested += "<table><tr><td>cell" + QByteArray::number(i);
        const QString name = QStringLiteral("deep%1.html").arg(c.levels);
        page(name, nested);
        typeAddress(url(name));
        ASSERT_TRUE(waitForPage());
        EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Deep"));
        EXPECT_EQ(tablesIn(browser()->document()->rootFrame()), c.laidOut ? c.levels : 0);
        EXPECT_TRUE(browser()->toPlainText().contains(QStringLiteral("cell%1").arg(c.levels - 1)));
    }
}

// A device or a named pipe is never read, as a page or as a picture a page
// names: the one would be read without end, the other waited on for ever.
TEST_F(BrowserTest, WhatIsNoFileIsNeverRead)
{
    const QString pipe = m_dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    page(QStringLiteral("devices.html"), "<html><head><title>Devices</title></head><body><p>devices</p>"
                                         "<img src=\"file:///dev/zero\"><img src=\"pipe\"></body></html>");
    m_window->show();
    for (const QString& address : {url(QStringLiteral("devices.html")), QUrl::fromLocalFile(pipe).toString(),
                                   QStringLiteral("file:///dev/zero")}) {
        SCOPED_TRACE(address.toStdString());
        QElapsedTimer took;
        took.start();
        typeAddress(address);
        ASSERT_TRUE(waitForPage());
        browser()->repaint();
        QCoreApplication::processEvents();
        EXPECT_LT(took.elapsed(), 3000);
        if (address.endsWith(QLatin1String("devices.html"))) {
            EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Devices"));
        } else {
            EXPECT_EQ(m_window->windowTitle(), QStringLiteral("无法显示网页"));
            EXPECT_TRUE(browser()->toPlainText().contains(QStringLiteral("这不是普通文件,浏览器不能打开。")));
        }
        EXPECT_FALSE(browser()->Busy());
    }
}

} // namespace
