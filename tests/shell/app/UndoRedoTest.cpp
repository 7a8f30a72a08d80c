// Undo and redo in the real window: every kind of action comes back exactly
// (the state, and the canvas as the same state reached directly draws it),
// what merges into one step, the bounds of the stack, and when it is cleared.

#include "UndoFixture.h"

#include "composition/Placement.h"
#include "editing/ColorAdjustment.h"
#include "shell/app/KeyRouting.h"
#include "shell/controls/TMyImage.h"
#include "shell/pages/AdjustmentPanel.h"
#include "shell/pages/EditPage.h"
#include "shell/pages/HoleSelectorRow.h"
#include "shell/pages/MaskPage.h"
#include "shell/pages/TextPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>

namespace pj {
namespace {

using test::CompositionShot;

// Fixture for the undo tests. It adds shortcuts to the Edit and Text pages and the canvas, and
// helpers that act through the window's own button signals, pointer signals and key handling, so
// each action goes through the same recording of undo steps that a user's input would.
class UndoRedoTest : public test::UndoFixture {
public:
    EditPage& edit() { return *static_cast<EditPage*>(window->navigation().page(PageIndex::Edit)); }
    TextPage& text() { return *static_cast<TextPage*>(window->navigation().page(PageIndex::Text)); }
    CanvasView& canvas() { return window->canvas(); }

    // A placement button held down long enough for the repeat to step a few times.
    void hold(const char* name, int milliseconds)
    {
        // The press and release are emitted straight on the button, with a wait between them. With
        // 0 ms it counts as one click: the hundred-step test expects each such hold to move the
        // photo by exactly one MoveStepPixels.
        TMyImage* b = window->controls().button(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr);
        emit b->mouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::qWait(milliseconds);
        emit b->mouseUp(Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    // The pointer is pressed at from, moved four times by a quarter of the way each time, then
    // released at to. For example, (150, 150) to (190, 170) moves through (160, 155), (170, 160),
    // (180, 165) and (190, 170), so the last move already reaches the release point.
    void drag(QPoint from, QPoint to)
    {
        emit canvas().pointerPressed(from, Qt::LeftButton, Qt::NoModifier);
        for (int i = 1; i <= 4; ++i)
            emit canvas().pointerMoved(from + (to - from) * i / 4, Qt::LeftButton, Qt::NoModifier);
        emit canvas().pointerReleased(to, Qt::LeftButton, Qt::NoModifier);
    }
    // Keys go to the window's handleKey, not to a widget. Even so, the typing test shows that a
    // focused text field still keeps Ctrl+Z for itself.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { window->handleKey(k, mods); }
    // The window is made active first so that the child can take the focus and hasFocus can become
    // true. processEvents delivers the focus-in and focus-out events, which start and end a run of
    // typing.
    void focus(QWidget* w)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        w->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(w->hasFocus());
    }

    // The pages each action happens on.
    void toPhotoPage() { click("MyImage65"); ASSERT_EQ(page(), PageIndex::Photo); }
    void toEditPage() { click("MyImage66"); ASSERT_EQ(page(), PageIndex::Edit); }
    void toTextPage() { click("MyImage67"); ASSERT_EQ(page(), PageIndex::Text); }
    // The caption "Hi" is set while the page opens, before the test counts the steps, so that
    // CaptionDrag has a caption to move and "before" already shows it.
    void toTextPageWithCaption()
    {
        toTextPage();
        text().memo().setPlainText(QStringLiteral("Hi"));
    }
    // The Mask page's hole selector draws the mask view afresh.
    static void redrawMask(UndoRedoTest& t)
    {
        // Selecting the current hole again on the Mask page is the full redraw used for the brush,
        // lasso and smoothing cases.
        static_cast<MaskPage*>(t.window->navigation().page(PageIndex::Mask))->SelectMaskHole(t.state().CurrentHole);
    }
    void toMaskPage()
    {
        // From the Main page: slot 1 of the template page, then MyImage7, which must land on the
        // Mask page.
        click("MyImage64");
        temple().clickSlot(1);
        click("MyImage7");
        ASSERT_EQ(page(), PageIndex::Mask);
    }
};

// Each row is one kind of action. name becomes the suffix of the test's name, open runs before the
// "before" shot and before the step count, and act must make exactly one step that changes the
// shot.
struct ActionCase {
    const char* name;
    void (UndoRedoTest::*open)();
    std::function<void(UndoRedoTest&)> act;
    // The page's own way to draw the canvas afresh, where the action draws
    // only what it changed (a brush dab, the hub's picture on entering the
    // Photo page): the state reached directly, drawn as a whole.
    std::function<void(UndoRedoTest&)> redrawDirectly = {};
};

class UndoEachAction : public UndoRedoTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(UndoEachAction, UndoGoesBackAndRedoForwardToTheStatesReachedDirectly)
{
    makeComposite();
    (this->*GetParam().open)();
    // The same redraw runs before both shots, so each canvas is drawn whole. Undo gets no such
    // help: its canvas must already match a state drawn whole.
    const auto redraw = [this] {
        if (GetParam().redrawDirectly)
            GetParam().redrawDirectly(*this);
    };
    redraw();
    const CompositionShot before = shot();
    // The count is taken after open, so any steps made while opening the page are not blamed on
    // the action.
    const int steps = undo().stack().count();
    GetParam().act(*this);
    redraw();
    const CompositionShot after = shot();
    // sameShot returns an AssertionResult, which tests as true only when scene, masks, captions
    // and canvas all match.
    ASSERT_FALSE(sameShot(after, before)) << "the action changed nothing";
    EXPECT_EQ(undo().stack().count(), steps + 1) << "the action is one step";

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(sameShot(shot(), before)) << "after undo";
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(sameShot(shot(), after)) << "after redo with Ctrl+Y";
    // Undo again first, so that both redo keys are checked from the same undone state.
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(sameShot(shot(), after)) << "after redo with Ctrl+Shift+Z";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UndoEachAction,
    ::testing::Values(
        ActionCase{"PhotoPutIntoHole", &UndoRedoTest::toPhotoPage, [](UndoRedoTest& t) { t.photo().clickSlot(2); },
                   [](UndoRedoTest& t) { emit t.photo().selectors().selected(t.state().CurrentHole); }},
        ActionCase{"HeldMoveButton", &UndoRedoTest::toEditPage, [](UndoRedoTest& t) { t.hold("MyImage56", 400); }},
        ActionCase{"HeldEnlargeButton", &UndoRedoTest::toEditPage,
                   [](UndoRedoTest& t) { t.hold("MyImage49", 300); }},
        ActionCase{"MirrorButton", &UndoRedoTest::toEditPage, [](UndoRedoTest& t) { t.hold("MyImage44", 0); }},
        ActionCase{"CanvasDrag", &UndoRedoTest::toEditPage,
                   [](UndoRedoTest& t) { t.drag(QPoint(150, 150), QPoint(190, 170)); }},
        ActionCase{"RunOfKeys", &UndoRedoTest::toEditPage,
                   [](UndoRedoTest& t) {
                       // Five different keys in a row still count as a single step.
                       for (int k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_Home})
                           t.key(k);
                   }},
        ActionCase{"ColourKnobRelease", &UndoRedoTest::toEditPage,
                   [](UndoRedoTest& t) {
                       // Moving the knobs makes no step by itself; the released signal is what the
                       // test expects to record the one step.
                       t.edit().adjustments().setKnobLefts({100, 40, 30});
                       emit t.edit().adjustments().released();
                   }},
        ActionCase{"CaptionTyping", &UndoRedoTest::toTextPage,
                   [](UndoRedoTest& t) {
                       // The focus has to be in the field before typing; clearing the focus
                       // afterwards ends the run.
                       t.focus(&t.text().memo());
                       QTest::keyClicks(&t.text().memo(), QStringLiteral("Hello"));
                       t.text().memo().clearFocus();
                   }},
        ActionCase{"CaptionDrag", &UndoRedoTest::toTextPageWithCaption,
                   [](UndoRedoTest& t) { t.drag(QPoint(30, 30), QPoint(120, 90)); }},
        ActionCase{"BrushStroke", &UndoRedoTest::toMaskPage,
                   [](UndoRedoTest& t) {
                       t.click("MyImage36");
                       t.drag(QPoint(300, 60), QPoint(360, 120));
                   },
                   &UndoRedoTest::redrawMask},
        ActionCase{"LassoFill", &UndoRedoTest::toMaskPage,
                   [](UndoRedoTest& t) {
                       // Each point is hovered, then pressed and released. The fourth point is the
                       // first one again.
                       for (QPoint p : {QPoint(300, 40), QPoint(380, 40), QPoint(380, 120), QPoint(300, 40)}) {
                           emit t.canvas().pointerMoved(p, Qt::NoButton, Qt::NoModifier);
                           emit t.canvas().pointerPressed(p, Qt::LeftButton, Qt::NoModifier);
                           emit t.canvas().pointerReleased(p, Qt::LeftButton, Qt::NoModifier);
                       }
                   },
                   &UndoRedoTest::redrawMask},
        ActionCase{"SmoothEdge", &UndoRedoTest::toMaskPage,
                   [](UndoRedoTest& t) {
                       // SpeedButton1 is found by name and clicked as a QToolButton.
                       static_cast<QToolButton*>(t.window->controls().widget(QStringLiteral("SpeedButton1")))->click();
                   },
                   &UndoRedoTest::redrawMask}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoRedoTest, AHeldButtonIsOneStepHoweverManyTimesItRepeats)
{
    makeComposite();
    toEditPage();
    const float start = state().Placement[state().CurrentHole].AnchorX;
    const int steps = undo().stack().count();
    hold("MyImage56", 500);
    // Several repeats moved the photo, yet it is one step.
    EXPECT_GT(state().Placement[state().CurrentHole].AnchorX - start, 2.0f * state().MoveStepPixels);
    EXPECT_EQ(undo().stack().count(), steps + 1);
    // A single undo takes the photo all the way back to its starting X.
    undo().undo();
    EXPECT_EQ(state().Placement[state().CurrentHole].AnchorX, start);
}

TEST_F(UndoRedoTest, ARunOfKeysIsOneStepUntilSomethingElseComesBetween)
{
    makeComposite();
    toEditPage();
    const int steps = undo().stack().count();
    // Up, Right, Up, Right, Up, Right: the keys differ, yet the run stays one step.
    for (int i = 0; i < 6; ++i)
        key(i % 2 ? Qt::Key_Right : Qt::Key_Up);
    EXPECT_EQ(undo().stack().count(), steps + 1);
    // A button click between two runs of keys keeps them apart as separate steps.
    hold("MyImage55", 0);
    EXPECT_EQ(undo().stack().count(), steps + 2);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(undo().stack().count(), steps + 3);
    // A hole switch between two runs keeps them apart.
    key(state().CurrentHole == 1 ? Qt::Key_2 : Qt::Key_1);
    key(Qt::Key_Left);
    EXPECT_EQ(undo().stack().count(), steps + 4);
    // Keys that name no step add nothing.
    key(Qt::Key_A);
    EXPECT_EQ(undo().stack().count(), steps + 4);
}

TEST_F(UndoRedoTest, TypingIsOneStepPerFocusOfTheField)
{
    makeComposite();
    toTextPage();
    const int steps = undo().stack().count();
    focus(&text().memo());
    QTest::keyClicks(&text().memo(), QStringLiteral("abc"));
    EXPECT_EQ(undo().stack().count(), steps + 1);
    QTest::keyClicks(&text().memo(), QStringLiteral("de"));
    EXPECT_EQ(undo().stack().count(), steps + 1);
    focus(&text().fontList());
    focus(&text().memo());
    QTest::keyClicks(&text().memo(), QStringLiteral("fg"));
    EXPECT_EQ(undo().stack().count(), steps + 2);
    EXPECT_EQ(window->captions().CaptionItems[1].Text, QStringLiteral("abcdefg"));
    // The window's keys are the field's own while it has the focus...
    key(Qt::Key_Z, Qt::ControlModifier);
    // Only the index is checked: a Ctrl+Z taken by the program would lower the index while the
    // count stayed the same.
    EXPECT_EQ(undo().stack().index(), steps + 2);
    // ...and undo the program's steps once it has not.
    text().memo().clearFocus();
    key(Qt::Key_Z, Qt::ControlModifier);
    // The first undo removes "fg", the typing from the second focus, in both the caption and the
    // field.
    EXPECT_EQ(window->captions().CaptionItems[1].Text, QStringLiteral("abcde"));
    EXPECT_EQ(text().memo().toPlainText(), QStringLiteral("abcde"));
    key(Qt::Key_Z, Qt::ControlModifier);
    // The second undo removes the whole first run, "abcde", leaving caption 1 empty.
    EXPECT_EQ(window->captions().CaptionItems[1].Text, QString());
}

TEST_F(UndoRedoTest, AtMostAHundredStepsTheOldestDroppedFirst)
{
    makeComposite();
    toEditPage();
    const float start = state().Placement[state().CurrentHole].AnchorX;
    const float step = float(state().MoveStepPixels);
    // 101 single moves, one more than the test's name allows.
    for (int i = 0; i < 101; ++i)
        hold("MyImage56", 0);
    ASSERT_EQ(state().Placement[state().CurrentHole].AnchorX, start + 101 * step);
    EXPECT_EQ(undo().stack().count(), UndoController::kStepLimit);
    while (undo().stack().canUndo())
        undo().undo();
    // The first click is the one that went.
    EXPECT_EQ(state().Placement[state().CurrentHole].AnchorX, start + step);
}

TEST_F(UndoRedoTest, TheStepsKeepAtMost256MegabytesTheOldestDroppedFirst)
{
    makeComposite();
    toPhotoPage();
    // Photos of 64 MB each: a replaced one stays in memory only for undo.
    std::vector<qint64> keys;
    for (int i = 0; i < 4; ++i) {
        // Each photo takes 4096 × 4096 pixels × 4 bytes = 67,108,864 bytes, so the four together
        // reach the byte limit.
        QImage big(4096, 4096, QImage::Format_ARGB32);
        big.fill(qRgb(40 * i, 200 - 40 * i, 90));
        keys.push_back(big.cacheKey());
        // FitBitmapIntoHole is called on the state directly, not through a page, so begin and end
        // are called around it to make it one step.
        undo().beginPlacement();
        ASSERT_TRUE(FitBitmapIntoHole(state(), Bitmap(big)));
        undo().endPlacement();
        EXPECT_LE(undo().bytes(), UndoController::kByteLimit);
    }
    // Some steps must have been dropped to stay under the byte limit, but never all of them.
    EXPECT_LT(undo().stack().count(), 4);
    EXPECT_GE(undo().stack().count(), 1);
    // The newest steps are the ones kept.
    undo().undo();
    // Undoing the fourth photo brings back the third one, keys[2], so the newest steps are the
    // ones kept.
    EXPECT_EQ(state().Placement[1].SourcePhoto.image().cacheKey(), keys[2]);
}

// A template change is itself undone, so picking another template keeps the
// steps made before it.
TEST_F(UndoRedoTest, AnotherTemplateKeepsTheSteps)
{
    makeComposite();
    toEditPage();
    hold("MyImage56", 0);
    click("MyImage57");
    const int before = undo().stack().count();
    ASSERT_GT(before, 0);
    click("MyImage64");
    temple().clickSlot(1);
    // Picking a template again through slot 1 neither clears nor adds steps.
    EXPECT_EQ(undo().stack().count(), before);
}

TEST_F(UndoRedoTest, CancelKeepsItsMeaningAndItsStepsCannotBeRedone)
{
    makeComposite();
    toEditPage();
    const int moved = state().CurrentHole;
    hold("MyImage56", 0);
    const float movedX = state().Placement[moved].AnchorX;
    click("MyImage57");
    const int kept = undo().stack().count();
    toPhotoPage();
    const QSize photoBefore = state().Placement[1].SourcePhoto.size();
    photo().clickSlot(2);
    // Putting a photo in while on the Photo page adds one step, and Cancel must take that step
    // away again.
    EXPECT_EQ(undo().stack().count(), kept + 1);
    click("MyImage16");  // Cancel: the photo of before is back
    EXPECT_EQ(page(), PageIndex::Main);
    EXPECT_EQ(undo().stack().count(), kept);
    // The cancelled step is dropped, not left behind to be redone.
    EXPECT_FALSE(undo().stack().canRedo());
    EXPECT_EQ(state().Placement[1].SourcePhoto.size(), photoBefore);
    // What was done before the page opened can still be undone.
    ASSERT_EQ(state().Placement[moved].AnchorX, movedX);
    undo().undo();
    // The move made before the Photo page opened is still the top step, so one undo takes it back
    // by one MoveStepPixels.
    EXPECT_EQ(state().Placement[moved].AnchorX, movedX - state().MoveStepPixels);
}

TEST_F(UndoRedoTest, UndoOnAnotherPageRedrawsThatPagesPicture)
{
    makeComposite();
    toEditPage();
    // This shot is taken on the Edit page before the move, so its canvas is that page's composite
    // of the state that undo must return to.
    const CompositionShot before = shot();
    hold("MyImage56", 0);
    click("MyImage57");  // OK: the hub shows the moved photo
    const QImage hubAfter = canvas().picture().image().copy();
    undo().undo();
    EXPECT_FALSE(CompareScenes(TakePlacementScene(state()), before.scene).placements);
    // Undo on the Main page must redraw the hub's picture rather than leave the moved photo
    // showing.
    EXPECT_FALSE(test::imagesNear(canvas().picture().image(), hubAfter));
    // The hub's picture is the Edit page's composite of that state.
    EXPECT_TRUE(test::imagesNear(window->canvases().PhotoStepResult.image(), before.canvas));
}

}  // namespace
}  // namespace pj

namespace pj {
namespace {

TEST(IsEditableTextField, OnlyFieldsTheUserCanTypeInto)
{
    QLineEdit line;
    QLineEdit readOnly;
    readOnly.setReadOnly(true);
    QPlainTextEdit plain;
    QComboBox editable;
    editable.setEditable(true);
    QComboBox fixed;
    QToolButton button;
    // Only widgets that accept typing count: a read-only line edit, a combo box that cannot be
    // edited, a button and null are all refused.
    EXPECT_TRUE(IsEditableTextField(&line));
    EXPECT_FALSE(IsEditableTextField(&readOnly));
    EXPECT_TRUE(IsEditableTextField(&plain));
    EXPECT_TRUE(IsEditableTextField(&editable));
    EXPECT_FALSE(IsEditableTextField(&fixed));
    EXPECT_FALSE(IsEditableTextField(&button));
    EXPECT_FALSE(IsEditableTextField(nullptr));
}

}  // namespace
}  // namespace pj
