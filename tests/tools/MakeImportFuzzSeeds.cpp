// Writes the seed corpora of the import fuzz targets with our own texts:
// zel_import_fuzz_seeds <corpus folder>.

#include <QCoreApplication>
#include <QStringList>

#include "SeedFile.h"

using namespace zel::test;

namespace {

// Wraps ABody in an office content document whose automatic styles declare T1 (bold), T2 (italic,
// raised to superscript) and the numbered list style L2. The bodies below refer to these styles by
// name. The result is UTF-8.
QByteArray Content(const QString& ABody) {
    return (QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<office:document-content xmlns:office=\"o\" xmlns:style=\"s\" xmlns:text=\"t\" xmlns:table=\"b\" "
                "xmlns:draw=\"d\" xmlns:fo=\"f\" xmlns:xlink=\"x\"><office:automatic-styles>"
                "<style:style style:name=\"T1\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
                "<style:style style:name=\"T2\"><style:text-properties fo:font-style=\"italic\" "
                "style:text-position=\"super 58%\"/></style:style>"
                "<text:list-style style:name=\"L2\"><text:list-level-style-number/></text:list-style>"
                "</office:automatic-styles><office:body><office:text>") +
            ABody + QStringLiteral("</office:text></office:body></office:document-content>"))
        .toUtf8();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Without a corpus folder it exits with 2 and writes nothing.
    if (argc < 2)
        return 2;
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    // Each WriteSeed result is folded into ok, so a failed write still lets the rest be written
    // and turns the exit code into 1.
    bool ok = true;
    const QString text = corpus + QStringLiteral("/fuzz_import_text");
    // The plain-text seeds hold a numbered choice question with answer letters, a section and an
    // explanation. They then hold one question each of the fill-blank, hotspot and drag-drop
    // kinds, with their answer maps.
    ok &= WriteSeed(text, QStringLiteral("choice.txt"),
                    "Intro\n1. What is it?\nA. one\nB. two\nAnswer: A, B\nSection: Net\nBecause.\n");
    ok &= WriteSeed(text, QStringLiteral("kinds.txt"),
                    "1. FILL BLANK x\nAnswer: y\n2. HOTSPOT\nAnswer: <map><r><x1>1</x1><y1>1</y1><x2>2</x2><y2>2</y2>"
                    "</r></map>\n3. DRAG DROP\nAnswer: <map><m><ss>0</ss><x1>0</x1><y1>0</y1><x2>1</x2><y2>1</y2></m>"
                    "<m><ss>1</ss><x1>0</x1><y1>0</y1><x2>1</x2><y2>1</y2></m><c><start>0</start><stop>0</stop></c>"
                    "</map>\nExplanation\n");
    // FF FE is the UTF-16 little-endian byte order mark. The literal is split so that \xFE does
    // not take the following 1 as another hex digit. A length is passed because the bytes hold
    // zeros, which would end a plain C string.
    ok &= WriteSeed(text, QStringLiteral("utf16.txt"), QByteArray("\xFF\xFE" "1\0.\0 \0x\0\n\0A\0.\0 \0y\0", 22));
    const QString odt = corpus + QStringLiteral("/fuzz_odt_content");
    // The content seeds hold nested styled spans, a link, a space and a line break. They also hold
    // a nested list beside a table whose cell spans two columns, and a picture frame with an
    // embedded object.
    ok &= WriteSeed(odt, QStringLiteral("styled.xml"),
                    Content(QStringLiteral("<text:h>Head</text:h><text:p>1. <text:span text:style-name=\"T1\">b"
                                           "<text:span text:style-name=\"T2\">i</text:span></text:span>"
                                           "<text:a xlink:href=\"http://e.com\">link</text:a><text:s/>"
                                           "<text:line-break/>x</text:p>")));
    ok &= WriteSeed(odt, QStringLiteral("list-table.xml"),
                    Content(QStringLiteral("<text:list text:style-name=\"L2\"><text:list-item><text:p>a</text:p>"
                                           "<text:list><text:list-item><text:p>b</text:p></text:list-item></text:list>"
                                           "</text:list-item></text:list><table:table><table:table-column/>"
                                           "<table:table-row><table:table-cell table:number-columns-spanned=\"2\">"
                                           "<text:p><text:span text:style-name=\"T1\">c</text:span></text:p>"
                                           "</table:table-cell></table:table-row></table:table>")));
    ok &= WriteSeed(odt, QStringLiteral("pictures.xml"),
                    Content(QStringLiteral("<text:p><draw:frame><draw:image xlink:href=\"Pictures/a.png\"/>"
                                           "</draw:frame><draw:object xlink:href=\"./Object 1\"/></text:p>")));
    return ok ? 0 : 1;
}
