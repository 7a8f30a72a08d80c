// The help page and the demo video page ship with the program and must work
// offline: no outside resources, and every link inside them leads somewhere.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// An empty string stands for a page that could not be opened, so the callers' isEmpty assertions
// catch an unreadable file and an empty one alike.
QString readPage(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Only http, https, ftp and protocol-relative "//" targets count as remote; data: and mailto: are
// not, so the callers skip those separately.
bool isRemote(const QString& target)
{
    return target.startsWith(u"http:") || target.startsWith(u"https:") || target.startsWith(u"//")
        || target.startsWith(u"ftp:");
}

class ShippedPage : public ::testing::TestWithParam<const char*> {
protected:
    // The parameter is appended directly to PJ_SOURCE_DATA, so each page path must begin with "/".
    QString path() const { return QStringLiteral(PJ_SOURCE_DATA) + QString::fromLatin1(GetParam()); }
};

TEST_P(ShippedPage, IsCompleteUtf8Html)
{
    const QString page = readPage(path());
    ASSERT_FALSE(page.isEmpty()) << "missing " << path().toStdString();
    EXPECT_TRUE(page.startsWith(u"<!DOCTYPE html>", Qt::CaseInsensitive));
    EXPECT_TRUE(page.contains(u"<meta charset=\"utf-8\">", Qt::CaseInsensitive));
    EXPECT_TRUE(page.contains(u"<title>"));
    EXPECT_TRUE(page.trimmed().endsWith(u"</html>"));
}

TEST_P(ShippedPage, LoadsNothingFromOutside)
{
    const QString page = readPage(path());
    ASSERT_FALSE(page.isEmpty());
    // These tags fail the page whatever they point at, local files included.
    EXPECT_FALSE(page.contains(u"<link", Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains(u"<script", Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains(u"<iframe", Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains(u"@import", Qt::CaseInsensitive));
    // Group 1 takes a quoted src, poster or data value; group 2 takes a url(...) target with an
    // optional quote, e.g. url('img/a.png') yields img/a.png.
    static const QRegularExpression sources(QStringLiteral(R"((?:src|poster|data)\s*=\s*"([^"]*)\"|url\(\s*['"]?([^'")]*))"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (auto it = sources.globalMatch(page); it.hasNext();) {
        const auto m = it.next();
        const QString target = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        EXPECT_FALSE(isRemote(target)) << target.toStdString();
        // Inline data and fragment targets need no file; anything else must exist relative to the
        // page's own folder.
        if (!target.startsWith(u"data:") && !target.startsWith(u'#')) {
            EXPECT_TRUE(QFileInfo::exists(QFileInfo(path()).dir().filePath(target))) << target.toStdString();
        }
    }
}

TEST_P(ShippedPage, EveryLinkInsideThePageLeadsSomewhere)
{
    const QString page = readPage(path());
    ASSERT_FALSE(page.isEmpty());
    QSet<QString> ids;
    // Every id is collected before the links are checked, so a link may point at an anchor further
    // down the page.
    static const QRegularExpression idAttr(QStringLiteral(R"(\bid\s*=\s*"([^"]+)\")"));
    for (auto it = idAttr.globalMatch(page); it.hasNext();)
        ids.insert(it.next().captured(1));
    static const QRegularExpression hrefs(QStringLiteral(R"(href\s*=\s*"([^"]*)\")"));
    int links = 0;
    for (auto it = hrefs.globalMatch(page); it.hasNext();) {
        const QString target = it.next().captured(1);
        ++links;
        if (target.startsWith(u'#')) {
            // "#intro" passes only if some element carries id="intro".
            EXPECT_TRUE(ids.contains(target.mid(1))) << "no anchor " << target.toStdString();
        } else if (!isRemote(target) && !target.startsWith(u"mailto:")) {
            // The fragment is cut off first: "shots.html#two" checks that shots.html exists beside
            // the page.
            EXPECT_TRUE(QFileInfo::exists(QFileInfo(path()).dir().filePath(target.section(u'#', 0, 0))))
                << "no file " << target.toStdString();
        }
    }
    // A page with no href at all fails, so the loop cannot pass by matching nothing.
    EXPECT_GT(links, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, ShippedPage, ::testing::Values("/help/index.html", "/video.htm"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Index 0 is named Help and every other index Video.
                             return info.index == 0 ? std::string("Help") : std::string("Video");
                         });

TEST(HelpPage, ListsEveryKeyboardShortcut)
{
    const QString page = readPage(QStringLiteral(PJ_SOURCE_DATA "/help/index.html"));
    ASSERT_FALSE(page.isEmpty());
    // Single letters, punctuation and digits are searched inside <kbd> tags so that ordinary prose
    // cannot satisfy them.
    for (const char* key : {"F12", "F1", "Ctrl", "Delete", "Home", "End", "Page Up", "Page Down", "<kbd>L</kbd>",
                            "<kbd>D</kbd>", "<kbd>B</kbd>", "<kbd>E</kbd>", "<kbd>R</kbd>", "<kbd>,</kbd>",
                            "<kbd>.</kbd>", "<kbd>1</kbd>", "<kbd>2</kbd>", "<kbd>3</kbd>"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(key))) << key;
}

}  // namespace
