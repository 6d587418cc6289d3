// Web pages as programs put them on the clipboard, read as a paste reads
// them: the lines and list markers a browser would show, whatever quotes,
// comments, styles and scripts and unclosed tags the page holds.

#include "support/ZelTest.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "platform/widgets/richtext/PastedHtml.h"

namespace zel {
namespace {

struct TPageCase {
    const char* Name;
    const char* Html;
    QStringList Lines;  // each shown line, "*" before a bulleted one, its number before a numbered one
};

const TPageCase kPages[] = {
    {"QuotedAngle", "<div title=\"a>b\">divone</div>baretwo", {"divone", "baretwo"}},
    {"CapitalTags", "<DIV>divone</DIV>baretwo", {"divone", "baretwo"}},
    {"CommentBetween", "<div>divone</div><!-- note -->baretwo", {"divone", "baretwo"}},
    {"StyleAndScript",
     "<html><head><style>div:after { content: \"</div>x\" }</style></head><body><div>divone</div>"
     "<script>var s = \"<div>\";</script>baretwo</body></html>",
     {"divone", "baretwo"}},
    {"TextRunsOnAfterTheFragmentsEnd",
     "<body><!--StartFragment--><div>divone</div>baretwo<!--EndFragment-->unselected</body>", {"divone", "baretwo"}},
    {"WhiteSpaceOnly", "<div>divone</div>\n  <div>divtwo</div>", {"divone", "divtwo"}},
    {"InlineAcrossTheRun", "<span><div>divone</div>baretwo</span> barethree", {"divone", "baretwo barethree"}},
    {"UnclosedItems", "<ol><li>one<li><!--StartFragment-->two<li>three</ol>", {"1. two", "2. three"}},
    {"ParagraphClosedByTheList", "<p>intro<ul><li><p><!--StartFragment-->itemone</ul>", {"* itemone"}},
    {"MarkBeforeTheList", "<body><!--StartFragment--><ul><li>itemone</li></ul>after</body>", {"* itemone", "after"}},
    {"MarkOutsideAnyList", "<ul><li>before</li></ul><p><!--StartFragment-->after</p>", {"after"}},
    {"DeepInATable", "<table><tr><td><ol><li><p><b><!--StartFragment-->cellone</b></p></li><li>celltwo</li></ol></td></tr></table>",
     {"1. cellone", "2. celltwo"}},
};

QStringList Shown(const QString& AHtml) {
    QTextDocument document;
    document.setHtml(PastedHtmlAsShown(AHtml));
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.text().trimmed().isEmpty())
            continue;
        QString marker;
        if (const QTextList* list = block.textList())
            marker = list->format().style() == QTextListFormat::ListDisc ? QStringLiteral("* ")
                                                                         : list->itemText(block) + QLatin1Char(' ');
        lines << marker + block.text().trimmed();
    }
    return lines;
}

TEST(PastedHtml, ShowsTheLinesAndMarkersABrowserShows) {
    for (const TPageCase& page : kPages)
        EXPECT_EQ(Shown(QString::fromUtf8(page.Html)), page.Lines) << page.Name;
}

}  // namespace
}  // namespace zel
