#pragma once
// The narrow view of the window that pages and their controllers get: the
// composition, settings, texts, the canvas, the controls by name and page
// navigation. Pages never see the main window itself.

#include "composition/CompositionState.h"

class QWidget;

namespace pj {

class CanvasView;
class CompositionFileController;
class FaceFitController;
struct CaptionSet;
class SaveDialog;
class UndoController;
class ThumbnailCache;
class ControlRegistry;
class LanguageTexts;
class Navigation;
class RepeatTimer;
class Settings;
class WebcamPanel;
class Workflow;

// Canvas copies the window keeps so that a page's Cancel can restore the
// canvas, and the composite of the photo step.
struct WorkflowCanvases {
    Bitmap CanvasBeforeTemplateStep;
    Bitmap CanvasBeforePhotoStep;
    Bitmap PhotoStepResult;
    Bitmap CaptionLayer;
};

struct ShellContext {
    CompositionState& state;
    Settings& settings;
    LanguageTexts& texts;
    CanvasView& canvas;
    ControlRegistry& controls;
    Navigation& navigation;
    WorkflowCanvases& canvases;
    RepeatTimer& repeatTimer;
    QWidget* window = nullptr;  // parent for dialogs and message boxes
    Workflow* workflow = nullptr;
    WebcamPanel* webcam = nullptr;  // shown by step 3, hidden on leaving the Edit page
    CaptionSet* captions = nullptr;      // the three captions, owned by the window
    SaveDialog* saveDialog = nullptr;    // file type and quality of every save
    UndoController* undo = nullptr;      // undo and redo of the user's actions
    FaceFitController* faceFit = nullptr;  // face search of a photo put into a hole
    // Composition files, and the question before unsaved changes are lost.
    CompositionFileController* compositionFiles = nullptr;
    // The shared thumbnail cache; with one, the browsers make their
    // thumbnails in the background (with a copy of it: it names a folder
    // only). Set before the pages are made.
    ThumbnailCache* thumbnailCache = nullptr;
};

}  // namespace pj
