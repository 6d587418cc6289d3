/*
 * Tests the general routines: path and folder helpers, the private temp folder, text helpers, the
 * URL filter, int-array helpers, window centring, saving and restoring window bounds with
 * on-screen clamping, a drawn point marker, the choice of a tree node after a delete, and case
 * correction of file names. Most tests are table driven, and each row carries its input in the
 * failure message or a SCOPED_TRACE. The bounds tests first create a TFreshFolders, which is in
 * scope while the stored values are written and read back.
 */
#include "support/ZelTest.h"

#include "ServicesTestSupport.h"
#include "services/Routines.h"
#include "services/base/TextFormat.h"
#include "services/ZELRoutine.h"
#include "services/RegistryManager.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

using namespace zel;

namespace {
using zel::test::L;

// A fatal ASSERT in a void helper only leaves this helper, not the calling test; the test then
// fails later on the missing file.
void WriteSmallFile(const QString& APath, const QByteArray& AData = "x") {
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}
}  // namespace

// Surrounding whitespace is trimmed and a '/' is appended only when it is missing. A blank input
// yields an empty string, not "/".
TEST(Routines, IncludeTrailingBackslash) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {{"/data/zel", "/data/zel/"}, {"/data/zel/", "/data/zel/"}, {"  /data  ", "/data/"}, {"   ", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(IncludeTrailingBackslash(L(c.In)), L(c.Out)) << c.In;
}

// Files are deleted at every depth, including a read-only one, while the folders themselves
// remain. The hidden folder's file survives, and a symbolic link is removed as an entry, so the
// file it points to outside the folder is kept.
TEST(Routines, ClearFolderEmptiesFilesAndKeepsSubFolders) {
    QTemporaryDir dir;
    const QString root = dir.path() + L("/work");
    QDir().mkpath(root + L("/sub/deeper"));
    QDir().mkpath(root + L("/.hidden"));
    WriteSmallFile(root + L("/readonly.txt"));
    // Owner-read-only shows that deletion does not depend on the file's own write permission.
    QFile::setPermissions(root + L("/readonly.txt"), QFileDevice::ReadOwner);
    WriteSmallFile(root + L("/sub/a.txt"));
    WriteSmallFile(root + L("/sub/deeper/b.txt"));
    WriteSmallFile(root + L("/.hidden/kept.txt"));
    // A link out of the folder is removed, never followed.
    QDir().mkpath(dir.path() + L("/outside"));
    WriteSmallFile(dir.path() + L("/outside/precious.txt"));
    QFile::link(dir.path() + L("/outside"), root + L("/link"));

    EXPECT_TRUE(ClearFolder(root));
    EXPECT_FALSE(QFile::exists(root + L("/readonly.txt")));
    EXPECT_TRUE(QDir(root + L("/sub/deeper")).exists());
    // The Files | Hidden filter asserts that no file, hidden or not, is left in sub, while deeper
    // still exists as a folder.
    EXPECT_TRUE(QDir(root + L("/sub")).isEmpty(QDir::Files | QDir::Hidden));
    EXPECT_TRUE(QDir(root + L("/sub/deeper")).isEmpty());
    EXPECT_TRUE(QFile::exists(root + L("/.hidden/kept.txt")));
    EXPECT_FALSE(QFileInfo::exists(root + L("/link")));
    EXPECT_TRUE(QFile::exists(dir.path() + L("/outside/precious.txt")));
}

// Empty, blank and root paths all return false instead of clearing anything.
TEST(Routines, ClearFolderRefusesAnEmptyBase) {
    for (const char* path : {"", "   ", "/"})
        EXPECT_FALSE(ClearFolder(L(path))) << path;
}

// GetTempFolder returns the same path on each call, writable by the owner and not readable by
// others. PrepareTempSubFolder returns the path with a trailing slash and empties an existing
// folder on a second call. "../../etc" becomes "etc" inside the temp folder, while ".." and ""
// give an empty result.
TEST(Routines, TempSubFolderIsPrivateAndPrepared) {
    const QString temp = GetTempFolder();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_EQ(GetTempFolder(), temp);
    EXPECT_TRUE(QFileInfo(temp).permissions().testFlag(QFileDevice::WriteOwner));
    EXPECT_FALSE(QFileInfo(temp).permissions().testFlag(QFileDevice::ReadOther));

    const QString sub = PrepareTempSubFolder(L("labs"));
    EXPECT_EQ(sub, temp + L("/labs/"));
    WriteSmallFile(sub + L("old.swf"));
    EXPECT_EQ(PrepareTempSubFolder(L("labs")), sub);
    EXPECT_FALSE(QFile::exists(sub + L("old.swf")));
    // Names from files are reduced to a plain name inside the folder.
    EXPECT_EQ(PrepareTempSubFolder(L("../../etc")), temp + L("/etc/"));
    EXPECT_TRUE(PrepareTempSubFolder(L("..")).isEmpty());
    EXPECT_TRUE(PrepareTempSubFolder(L("")).isEmpty());
}

TEST(Routines, CommonDataFolderFollowsTheEnvironment) {
    // The expected value is the ZEL_DATA_DIR variable passed through IncludeTrailingBackslash.
    EXPECT_EQ(GetCommonAppDataFolder(), IncludeTrailingBackslash(qEnvironmentVariable("ZEL_DATA_DIR")));
    const QString nested = zel::test::RunTempDir() + L("/one/two/three");
    // EnsureFolder creates all missing levels at once and returns false for a blank path.
    EXPECT_TRUE(EnsureFolder(nested));
    EXPECT_TRUE(QDir(nested).exists());
    EXPECT_FALSE(EnsureFolder(L(" ")));
}

// The result is a 1-based position or 0. For "(cat)" the match starts at index 1, so the result is
// 2. Matching is case sensitive. Letters and '_' next to the word reject it, while brackets, '.',
// '/' and '\' do not. Only the first occurrence is tried, and an empty word gives 0.
TEST(ZELRoutine, FindWholeWord) {
    const struct {
        const char* Word;
        const char* Text;
        int Position;
    } cases[] = {
        {"cat", "concat cat", 0},  // only the first occurrence is examined
        {"cat", "(cat)", 2},
        {"cat", "cat", 1},
        {"cat", "a cat.", 3},
        {"cat", "Cat", 0},
        {"cat", "cats", 0},
        {"cat", "x/cat_y", 0},
        {"cat", "x/cat\\", 3},
        {"", "cat", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindWholeWord(L(c.Word), L(c.Text)), c.Position) << c.Word << " in " << c.Text;
}

TEST(ZELRoutine, TextHelpers) {
    EXPECT_EQ(EncodeSpaces(L("/opt/My Tools/Editor")), L("/opt/My%20Tools/Editor"));
    // Every '&' is removed, so "&&" vanishes as well and leaves two spaces.
    EXPECT_EQ(RemoveAmpersands(L("&File && more")), L("File  more"));
    // "\r\n" and a lone "\r" each become a space, while a lone "\n" is dropped, so "b\nc" becomes
    // "bc".
    EXPECT_EQ(FlattenLineBreaks(L("a\r\nb\nc\rd")), L("a bc d"));
    // Only the last extension is stripped, so "net.basics" keeps its inner dot.
    EXPECT_EQ(FileNameWithoutExt(L("/exams/net.basics.zel")), L("net.basics"));
    EXPECT_EQ(ExtractFileTitle(L("plain")), L("plain"));
    EXPECT_EQ(QuestionTypeName(0x81), L("MULTIPLE_CHOICE"));  // no store installed: the key
    EXPECT_EQ(QuestionTypeName(9), L("HOT_AREA"));
    // Values with no entry return an empty string.
    EXPECT_EQ(QuestionTypeName(6), QString());
    EXPECT_EQ(QuestionTypeName(10), QString());
}

// Each %s takes the next argument. A %d with no argument left becomes empty, while %n, %x and a
// lone % stay literal. %% yields %, and surplus arguments are ignored. Substituted text is not
// scanned again, which the last row shows.
TEST(ZELRoutine, FormatTextIsTolerant) {
    const struct {
        const char* Text;
        QStringList Args;
        const char* Out;
    } cases[] = {
        {"Exam %s %s", {L("C"), L("x")}, "Exam C x"},
        {"%s of %d", {L("a")}, "a of "},
        {"%n %x %", {L("a")}, "%n %x %"},
        {"100%% %s", {L("done"), L("extra")}, "100% done"},
        {"%s", {L("%s %d")}, "%s %d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(L(c.Text), c.Args), L(c.Out)) << c.Text;
}

// Only http, https, ftp and mailto with something after the scheme pass, and the scheme is matched
// case-insensitively. OpenUrl on a refused address returns false without showing a message box,
// since no box request is recorded.
TEST(ZELRoutine, OnlyWebAndMailLinksOpen) {
    const struct {
        const char* Url;
        bool Allowed;
    } cases[] = {
        {"http://example.com/a?b=1", true}, {"HTTPS://example.com", true}, {"ftp://files.example.com/x", true},
        {"mailto:someone@example.com", true}, {"file:///etc/passwd", false}, {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false}, {"smb://host/share", false}, {"http://", false}, {"mailto:", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOpenableUrl(L(c.Url)), c.Allowed) << c.Url;
    EXPECT_FALSE(OpenUrl(nullptr, L("file:///etc/passwd")));
    EXPECT_TRUE(zel::test::AnsweredBoxes().Requests.empty());
}

TEST(ZELRoutine, IntArrays) {
    std::vector<int> empty;
    // Empty and one-element arrays come back as they were; the larger array must be a permutation
    // of 1..50.
    ShuffleIntArray(empty);
    EXPECT_TRUE(empty.empty());
    std::vector<int> one{7};
    ShuffleIntArray(one);
    EXPECT_EQ(one, std::vector<int>{7});
    std::vector<int> many(50);
    std::iota(many.begin(), many.end(), 1);
    std::vector<int> shuffled = many;
    ShuffleIntArray(shuffled);
    std::vector<int> sorted = shuffled;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, many);
    EXPECT_NE(shuffled, many);  // 1 in 50! to fail

    std::vector<int> a{1, 2, 3, 4};
    DeleteIntArrayItem(a, 1);
    EXPECT_EQ(a, (std::vector<int>{1, 3, 4}));
    // Index 5 is past the end of the three items, so nothing is removed.
    DeleteIntArrayItem(a, 5);
    EXPECT_EQ(a.size(), 3u);
}

TEST(ZELRoutine, CenterFormOverActiveWindow) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog active;
    active.setGeometry(work.left() + 100, work.top() + 100, 400, 300);
    active.show();
    QApplication::setActiveWindow(&active);
    QDialog form;
    form.resize(200, 100);
    CenterFormOverActiveWindow(&form);
    // The centres of the two frames must coincide, not just their top-left corners.
    EXPECT_EQ(form.frameGeometry().center(), active.frameGeometry().center());

    QDialog huge;
    huge.resize(work.width() + 200, work.height() + 200);
    CenterFormOverActiveWindow(&huge);
    // A form larger than the work area is placed at (10, 10) instead of being centred.
    EXPECT_EQ(huge.pos(), QPoint(10, 10));
}

TEST(ZELRoutine, DrawPointMarker) {
    QImage target(60, 60, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    const QImage reference = target;
    DrawPointMarker(target, reference, QRect(10, 10, 25, 25));
    // Cross through row and column 12 of the square, red.
    EXPECT_EQ(target.pixelColor(10, 22), QColor(255, 0, 0));
    EXPECT_EQ(target.pixelColor(22, 10), QColor(255, 0, 0));
    EXPECT_EQ(target.pixelColor(34, 22), QColor(255, 0, 0));
    // The background under the square is kept away from the marker.
    EXPECT_EQ(target.pixelColor(14, 14), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(9, 22), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(36, 22), QColor(Qt::white));

    // Clipped to the reference's size.
    QImage small(60, 60, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::white);
    DrawPointMarker(small, QImage(30, 30, QImage::Format_ARGB32_Premultiplied), QRect(10, 10, 25, 25));
    EXPECT_EQ(small.pixelColor(29, 22), QColor(255, 0, 0));
    EXPECT_EQ(small.pixelColor(31, 22), QColor(Qt::white));
}

TEST(ZELRoutine, WindowBoundsRoundTripAndMissingValuesKeepTheirBound) {
    zel::test::TFreshFolders folders;
    QWidget window;
    window.setGeometry(120, 80, 640, 480);
    // The designer's bounds round-trip through save and load, position and size alike.
    SaveDesignerWindowBounds(&window);
    QWidget restored;
    restored.setGeometry(1, 2, 300, 200);
    LoadDesignerWindowBounds(&restored);
    EXPECT_EQ(restored.pos(), window.pos());
    EXPECT_EQ(restored.size(), QSize(640, 480));

    // The player has only a reader; nothing stored keeps every bound.
    QWidget player;
    player.setGeometry(5, 6, 300, 200);
    // With nothing stored, the player's loader leaves the widget's position and size as they were.
    LoadPlayerWindowBounds(&player);
    EXPECT_EQ(player.pos(), QPoint(5, 6));
    EXPECT_EQ(player.size(), QSize(300, 200));
}

// Two monitors side by side (the right one taller) and the bounds a window
// was closed with: bounds a screen shows whole stay; others come back on the
// screen they overlap most, else the first (primary) one, never larger than
// its work area.
TEST(ZELRoutine, WindowBoundsAreKeptOnAScreen) {
    const QRect left(0, 0, 1600, 900);
    const QRect right(1600, -200, 1280, 1024);
    // Position plus size exceeds the int range; the result must still land at the screen's origin
    // with the screen's size.
    const int big = std::numeric_limits<int>::max();
    struct TCase {
        const char* Name;
        QList<QRect> Screens;
        QPoint Pos;
        QSize Size;
        QRect Expected;
        QMargins Frame = {};
    };
    // A title bar of 20 and borders of 1, 1 and 5: the whole frame fits.
    const QMargins frame(1, 20, 1, 5);
    // In the unframed rows, 1500 to 2300 overlaps the right screen by 700 against 100, so x snaps
    // to 1600. A window with no left screen overlap at 2000 is pulled back to 1600 - 800 = 800. At
    // y 40000 it is clamped to 900 - 600 = 300. A size of 0 by -5 becomes 1 by 1.
    const TCase cases[] = {
        {"inside the left screen", {left, right}, {100, 50}, {800, 600}, {100, 50, 800, 600}},
        {"inside the right screen", {left, right}, {1700, -150}, {900, 700}, {1700, -150, 900, 700}},
        {"mostly on the right screen", {left, right}, {1500, 0}, {800, 600}, {1600, 0, 800, 600}},
        {"right monitor unplugged", {left}, {2000, 100}, {800, 600}, {800, 100, 800, 600}},
        {"far off every screen", {left, right}, {-9000, 40000}, {800, 600}, {0, 300, 800, 600}},
        {"wider than any screen", {left}, {40, 30}, {32767, 500}, {0, 30, 1600, 500}},
        {"above the top edge", {left}, {300, -580}, {800, 600}, {300, 0, 800, 600}},
        {"edges past the int limit", {left}, {big, big}, {big, big}, {0, 0, 1600, 900}},
        {"no size", {left}, {100, 100}, {0, -5}, {100, 100, 1, 1}},
        {"framed, inside the left screen", {left}, {100, 50}, {800, 600}, {100, 50, 800, 600}, frame},
        {"framed, as large as the screen", {left}, {0, 0}, {1600, 900}, {0, 0, 1598, 875}, frame},
        {"framed, 32767 wide and high", {left}, {40, 30}, {32767, 32767}, {0, 0, 1598, 875}, frame},
        {"framed, the bottom border below", {left}, {100, 400}, {800, 490}, {100, 385, 800, 490}, frame},
        {"framed, right monitor unplugged", {left}, {2000, 100}, {800, 600}, {798, 100, 800, 600}, frame},
        {"framed, edges past the int limit", {left}, {big, big}, {big, big}, {0, 0, 1598, 875}, frame},
        {"framed, on the taller right screen", {left, right}, {1700, 500}, {900, 700}, {1700, 99, 900, 700},
         frame},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The fourth argument is the fallback screen used when no screen overlaps the bounds.
        EXPECT_EQ(KeepWindowBoundsOnScreen(c.Pos, c.Size, c.Screens, c.Screens.first(), c.Frame), c.Expected);
    }
}

// What the designer's start reads: bounds stored off the screen (here the
// test's one screen) open the window on it; bounds that fit stay.
TEST(ZELRoutine, StoredDesignerBoundsOffTheScreenOpenOnIt) {
    zel::test::TFreshFolders folders;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Writes the four designer keys under the product key. The ASSERT inside the lambda only
    // returns from the lambda.
    auto store = [](int AX, int AY, int AWidth, int AHeight) {
        TRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(ProductRegistryKey(), true));
        registry.WriteInteger(QStringLiteral("designer_startup_x"), AX);
        registry.WriteInteger(QStringLiteral("designer_startup_y"), AY);
        registry.WriteInteger(QStringLiteral("designer_startup_width"), AWidth);
        registry.WriteInteger(QStringLiteral("designer_startup_height"), AHeight);
    };
    QWidget window;
    store(screen.right() + 3000, screen.top() + 10, 300, 200);
    LoadDesignerWindowBounds(&window);
    // QRect::right() is left + width - 1, so a right-aligned 300-wide window starts at right() + 1
    // - 300.
    EXPECT_EQ(window.geometry(), QRect(screen.right() + 1 - 300, screen.top() + 10, 300, 200));
    store(screen.left() + 5, screen.top() + 6, 32767, 200);
    LoadDesignerWindowBounds(&window);
    // A width of 32767 is cut to the screen's width, and the window moves to the screen's left
    // edge.
    EXPECT_EQ(window.geometry(), QRect(screen.left(), screen.top() + 6, screen.width(), 200));
    store(screen.left() + 5, screen.top() + 6, 300, 200);
    LoadDesignerWindowBounds(&window);
    EXPECT_EQ(window.geometry(), QRect(screen.left() + 5, screen.top() + 6, 300, 200));
}

namespace {
// A window placed by the program while it is being shown; AReport stands for
// a window system that tells the toolkit another place before the window is
// exposed (as a window manager placing the window may).
class TPlacedWindow : public QWidget {
public:
    TPlacedWindow(QPoint APlace, std::optional<QPoint> AReport) : FPlace(APlace), FReport(AReport) {
        resize(200, 100);
    }

protected:
    // KeepPlacedPosition is called after move so that it sees FPlace. The optional report then
    // changes the position through the window handle, outside the widget's own move.
    void showEvent(QShowEvent* AEvent) override {
        QWidget::showEvent(AEvent);
        move(FPlace);
        KeepPlacedPosition(this);
        if (FReport)
            windowHandle()->setPosition(*FReport);
    }

private:
    QPoint FPlace;
    std::optional<QPoint> FReport;
};
}  // namespace

// A place lost between showing and exposure comes back once; a move after
// that (the user dragging the window) stays.
TEST(ZELRoutine, KeepPlacedPositionRestoresAPlaceLostBeforeExposure) {
    const QPoint place(300, 200);
    // Runs once with a position reported by the window system and once without one; in both cases
    // the placed position must hold.
    for (const std::optional<QPoint>& report : {std::optional<QPoint>(QPoint(0, 0)), std::optional<QPoint>()}) {
        TPlacedWindow window(place, report);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Several rounds deliver the events that follow exposure before the position is checked.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(window.pos(), place);
        // A later move must not be undone, which shows that the restore happens only once.
        window.move(40, 50);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.pos(), QPoint(40, 50));
    }
}

namespace {
// A small node with the tree's navigation.
struct TFakeNode {
    TFakeNode* FParent = nullptr;
    std::vector<TFakeNode*> FChildren;
    TFakeNode* Add(TFakeNode* AChild) {
        AChild->FParent = this;
        FChildren.push_back(AChild);
        return AChild;
    }
    // Linear search in the parent's list; it dereferences FParent, so NextSibling and PrevSibling
    // call it only after checking the parent.
    int Index() const {
        const auto& s = FParent->FChildren;
        return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
    }
    TFakeNode* Parent() const { return FParent; }
    TFakeNode* NextSibling() const {
        return FParent && Index() + 1 < static_cast<int>(FParent->FChildren.size()) ? FParent->FChildren[Index() + 1]
                                                                                     : nullptr;
    }
    TFakeNode* PrevSibling() const { return FParent && Index() > 0 ? FParent->FChildren[Index() - 1] : nullptr; }
};
}  // namespace

// The next sibling is preferred, then the previous one, then the parent. A root or null gives
// null. The explicit template argument is needed because nullptr gives no type to deduce.
TEST(ZELRoutine, NextNodeAfterDelete) {
    TFakeNode root, a, b, c, only;
    root.Add(&a);
    root.Add(&b);
    root.Add(&c);
    b.Add(&only);
    EXPECT_EQ(NextNodeAfterDelete(&a), &b);
    EXPECT_EQ(NextNodeAfterDelete(&c), &b);
    EXPECT_EQ(NextNodeAfterDelete(&only), &b);
    EXPECT_EQ(NextNodeAfterDelete(&root), nullptr);
    EXPECT_EQ(NextNodeAfterDelete<TFakeNode>(nullptr), nullptr);
}

TEST(ZELRoutine, GetCorrectFileNameSpellsElementsAsOnDisk) {
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + L("/Exams/Network"));
    WriteSmallFile(dir.path() + L("/Exams/Network/Basics.zel"));
    const QString base = dir.path();
    // The path is trimmed, and each existing element takes its on-disk spelling.
    EXPECT_EQ(GetCorrectFileName(L("  ") + base + L("/exams/NETWORK/basics.ZEL  ")),
              base + L("/Exams/Network/Basics.zel"));
    // What does not exist keeps its spelling; the path is made absolute and clean.
    EXPECT_EQ(GetCorrectFileName(base + L("/exams/./Missing/../Network/New.zel")), base + L("/Exams/Network/New.zel"));
    // A trailing slash on a folder is kept.
    EXPECT_EQ(GetCorrectFileName(base + L("/exams/")), base + L("/Exams/"));
    EXPECT_EQ(GetCorrectFileName(L("   ")), QString());
    // Two entries differing only in case: the typed spelling stays.
    WriteSmallFile(base + L("/Exams/a.zel"));
    WriteSmallFile(base + L("/Exams/A.zel"));
    // With both a.zel and A.zel present, the spelling cannot be chosen, so the typed path,
    // extension case included, is returned unchanged.
    EXPECT_EQ(GetCorrectFileName(base + L("/Exams/a.ZEL")), base + L("/Exams/a.ZEL"));
}
