#pragma once
// The real window with a two-hole template and two photos, for the undo and
// drop tests: what the composition holds and what the canvas shows, taken
// whole so that a state reached by undo can be compared with one reached
// directly.

#include "BoxTemplate.h"
#include "ProgramFolderFixture.h"

#include "composition/PlacementScene.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"
#include "shell/app/TForm1.h"
#include "shell/files/CompositionFileController.h"
#include "shell/canvas/CanvasView.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/pages/TemplePage.h"
#include "shell/undo/UndoController.h"
#include "shell/undo/UndoSteps.h"
#include "support/ImageCompare.h"

#include <QPainter>

#include <memory>
#include <vector>

namespace pj::test {

inline constexpr QSize kUndoTemplateSize(600, 300);

// Every pixel differs from its neighbours, so any move or zoom shows.
inline QImage undoGradient(QSize size)
{
    return PixelGradient(size);
}

// Everything an undo step may change, and the canvas.
struct CompositionShot {
    PlacementScene scene;
    std::vector<QImage> masks;
    CaptionItems captions;
    QImage canvas;
};

// Public: the tests' tables of actions reach the fixture from outside.
class UndoFixture : public ProgramFolderFixture {
public:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        set("Options", "IsFirst", QStringLiteral("0"));
        // Holes 1 (100, 75)..(249, 224) and 2 (400, 50)..(499, 149).
        writeTemplate(path(u"/PhotoTemplates/MyTemplate/a.png"), {QRect(100, 75, 150, 150), QRect(400, 50, 100, 100)},
                      QColor(200, 60, 40));
        ASSERT_TRUE(undoGradient(QSize(400, 300)).save(path(u"/PhotoTemplates/MyPhoto/a.png")));
        ASSERT_TRUE(undoGradient(QSize(300, 400)).mirrored(true, false).save(path(u"/PhotoTemplates/MyPhoto/b.png")));
        window = std::make_unique<TForm1>(Settings(folder.path()), nullptr);
        ASSERT_TRUE(window->create());
        window->show();        // The walks change templates with work on the canvas: the question
        // before unsaved work is lost gets "Don't save".
        window->compositionFiles().setQuestion(
            [](QWidget*) { return CompositionFileController::Answer::Discard; });
    }

    void writeTemplate(const QString& picture, const std::vector<QRect>& boxes, QColor colour)
    {
        WriteBoxTemplate(picture, kUndoTemplateSize, boxes, colour);
    }

    void click(const char* name) { ASSERT_TRUE(window->controls().click(QString::fromLatin1(name))) << name; }
    TemplePage& temple() { return *static_cast<TemplePage*>(window->navigation().page(PageIndex::Temple)); }
    PhotoPage& photo() { return *static_cast<PhotoPage*>(window->navigation().page(PageIndex::Photo)); }
    CompositionState& state() { return window->state(); }
    UndoController& undo() { return *window->context().undo; }
    PageIndex page() { return window->navigation().current(); }

    // Steps 1 and 2 with photo a in hole 1 and photo b in hole 2, back on the Main page.
    void makeComposite()
    {
        click("MyImage64");
        temple().clickSlot(1);
        click("MyImage5");
        click("MyImage65");
        photo().clickSlot(1);
        click("MyImage82");
        photo().clickSlot(2);
        click("MyImage14");
        ASSERT_EQ(page(), PageIndex::Main);
    }

    CompositionShot shot()
    {
        window->drawPendingNow();  // the frame placement keys are drawn in
        CompositionShot s;
        s.scene = TakePlacementScene(state());
        for (int hole = 1; hole <= kHoleCount; ++hole)
            s.masks.push_back(state().HoleMask[hole].image().copy());
        s.captions = window->captions().CaptionItems;
        s.canvas = window->canvas().picture().image().copy();
        return s;
    }

    static ::testing::AssertionResult sameShot(const CompositionShot& actual, const CompositionShot& expected)
    {
        const SceneDifference d = CompareScenes(actual.scene, expected.scene);
        if (d.any())
            return ::testing::AssertionFailure() << "placements " << d.placements << ", view " << d.view
                                                 << ", hole colours " << d.holeColours << ", template colours "
                                                 << d.templateColours << " differ";
        for (size_t i = 0; i < actual.masks.size(); ++i) {
            if (actual.masks[i] != expected.masks[i])
                return ::testing::AssertionFailure() << "mask " << i + 1 << " differs";
        }
        if (!CaptionsLookAlike(actual.captions, expected.captions))
            return ::testing::AssertionFailure() << "captions differ";
        return imagesNear(actual.canvas, expected.canvas);
    }

    std::unique_ptr<TForm1> window;
};

}  // namespace pj::test
