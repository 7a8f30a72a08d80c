/*
 * Builds the Photo page: a thumbnail browser of listed photos, a hole selector row, Open and Del
 * buttons, a folder field and combo box, and a button offering a face in every hole. Clicking a
 * slot places that photo in the current hole as one undo step, through face fitting when a
 * controller exists. Open adds a chosen picture to the list and picks it; Del removes the marked
 * one. The face offer follows a group-photo report and is withdrawn whenever the hole, the slot or
 * the undo state changes.
 */
#include "shell/pages/PhotoPage.h"

#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "library/TemplateLibrary.h"
#include "library/TemplatePreview.h"
#include "library/ThumbnailCache.h"
#include "placement/PlacementPolicy.h"
#include "resources/SkinResources.h"
#include "shell/controls/TMyImage.h"
#include "shell/common/BigPictureMessage.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/flow/FaceFitController.h"
#include "shell/pages/HoleSelectorRow.h"
#include "shell/common/Messages.h"
#include "shell/common/ShellContext.h"
#include "shell/undo/UndoController.h"
#include "shell/pages/TemplePage.h"
#include "shell/pages/ThumbnailBrowser.h"
#include "shell/flow/Workflow.h"
#include "settings/DialogFolders.h"
#include "settings/Settings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace pj {

namespace {

// A text button as wide as `width`: the button face's ends kept, its middle
// stretched, so the rounded rim stays as drawn.
QImage widenedButton(const QImage& face, int width)
{
    // A null face, or one already at least as wide as asked, is returned unchanged, so a button is
    // never narrowed.
    if (face.isNull() || width <= face.width())
        return face;
    // Each end is at most 10 px and at most a third of the face. For a 60 px face widened to 147:
    // ends of 10 px, and the 40 px middle stretched to 127 px.
    const int end = std::min(10, face.width() / 3);
    QImage wide(width, face.height(), face.format());
    // Filled transparent first so no pixel of the new image is left uninitialised.
    wide.fill(Qt::transparent);
    QPainter p(&wide);
    p.drawImage(QPoint(0, 0), face, QRect(0, 0, end, face.height()));
    p.drawImage(QRect(end, 0, width - 2 * end, face.height()), face,
                QRect(end, 0, face.width() - 2 * end, face.height()));
    p.drawImage(QPoint(width - end, 0), face, QRect(face.width() - end, 0, end, face.height()));
    return wide;
}

const ThumbnailBrowserLayout kLayout{
    {"Image5", "Image6", "Image7", "Image8"},
    "Shape2",
    "MyImage23", {133, 92},
    "MyImage25", {134, 401},
    "MyImage24", 137,
    "Image38", {136, 126},
};

}  // namespace

PhotoPage::PhotoPage(ShellContext& context, QWidget* parent)
    : PageBase(context, PageIndex::Photo, parent)
{
    chooseFile_ = PictureChooserInLastFolder(context_.settings);
    makeOkCancel(QStringLiteral("MyImage14"), QStringLiteral("MyImage16"));
    connect(okButton_, &TMyImage::clicked, this, [this] { context_.workflow->photoOk(); });
    connect(cancelButton_, &TMyImage::clicked, this, [this] { context_.workflow->photoCancel(); });
    selectors_ = new HoleSelectorRow(context, this, {"MyImage83", "MyImage82", "MyImage81"});
    connect(selectors_, &HoleSelectorRow::selected, this, &PhotoPage::selectHole);

    edit2_ = new QLineEdit(this);
    edit2_->setGeometry(11, 64, 113, 21);
    edit2_->setReadOnly(true);
    edit2_->setText(QStringLiteral("MYPHOTOS"));
    context.controls.add(QStringLiteral("Edit2"), edit2_);

    comboBox2_ = new QComboBox(this);
    comboBox2_->setGeometry(11, 64, 113, 21);
    comboBox2_->hide();
    context.controls.add(QStringLiteral("ComboBox2"), comboBox2_);

    browser_ = new ThumbnailBrowser(context, this, kLayout, [this](Bitmap& image, const QString& path, int) {
        // The foreground drawing tints with the state's hole overlay colours; the slot number
        // argument is not used.
        DrawThumbnail(image, path, -1, QString(), context_.state.HoleOverlayColor);
    });
    connect(browser_, &ThumbnailBrowser::slotClicked, this, &PhotoPage::clickSlot);
    if (const ThumbnailCache* cache = context.thumbnailCache) {
        // The worker keeps its own copy of the cache's place (see TemplePage).
        browser_->makeThumbnailsInBackground(nullptr, [cache = *cache](const ThumbnailRequest& r) {
            Bitmap slot = Bitmap::createArgb(kThumbnailWidth, kThumbnailHeight);
            // The background worker draws with an empty PerHole colour set, not the state's
            // overlay colours, and returns only the image.
            DrawThumbnailFrom(slot, ThumbnailSource(r.path, &cache), -1, QString(), PerHole<QRgb>{});
            return slot.image();
        });
    }

    del_ = makeSmallButton(context, this, QStringLiteral("MyImage13"), QStringLiteral("Del"), QPoint(12, 0),
                           QPoint(8, 3));
    open_ = makeSmallButton(context, this, QStringLiteral("MyImage11"), QStringLiteral("Open"), QPoint(130, 64),
                            QPoint(3, 3), QStringLiteral("Open other Picture"));
    del_->hide();
    browser_->hideWithSlots(del_);
    connect(del_, &TMyImage::clicked, this, &PhotoPage::deletePhoto);
    connect(open_, &TMyImage::clicked, this, &PhotoPage::openPhoto);
    // Below OK and Cancel, as wide as both together, on the small button
    // face: the page shows little more than its height there.
    facePerHole_ = makeTextButton(QStringLiteral("FacePerHole"), QStringLiteral("A face in every hole"), QPoint(16, 459),
                                  QPoint(22, 3));
    QFont font(QStringLiteral("Times New Roman"));
    font.setBold(true);
    font.setPixelSize(12);
    facePerHole_->SetTextFont(CaptionFont{font, Qt::white});
    // The small face is widened to 147 px by keeping its ends and stretching its middle, so the
    // longer caption fits.
    facePerHole_->SetNormalPicture(widenedButton(skinPicture(QStringLiteral("SMALLBUTTON")), 147));
    facePerHole_->hide();
    connect(facePerHole_, &TMyImage::clicked, this, &PhotoPage::putFacePerHole);
    if (context.faceFit)
        connect(context.faceFit, &FaceFitController::groupPhotoFound, this, &PhotoPage::offerFacePerHole);

    if (context.undo)
        connect(context.undo, &UndoController::applied, this, [this] {
            // After an undo or redo the selectors follow the restored current hole, and any offer
            // is dropped because it described the earlier state.
            selectors_->markCurrent(context_.state.CurrentHole);
            withdrawFacePerHole();
        });
}

void PhotoPage::offerFacePerHole(int hole)
{
    // Offered only when a face-fit controller exists, face fitting is enabled in the settings, and
    // OffersFacePerHole accepts the hole and its face count. Otherwise offeredHole_ is reset to 0
    // and the button hides.
    const bool offer = context_.faceFit && FaceFitController::enabled(context_.settings)
                       && OffersFacePerHole(context_.state, hole, context_.faceFit->facesIn(hole).size());
    offeredHole_ = offer ? hole : 0;
    facePerHole_->setVisible(offer);
}

void PhotoPage::withdrawFacePerHole()
{
    offeredHole_ = 0;
    facePerHole_->hide();
}

bool PhotoPage::offersFacePerHole() const
{
    return offeredHole_ != 0 && !facePerHole_->isHidden();
}

void PhotoPage::putFacePerHole()
{
    // Read before withdrawFacePerHole, which zeroes offeredHole_.
    const int hole = offeredHole_;
    withdrawFacePerHole();
    if (hole == 0 || !context_.faceFit)
        return;
    CompositionState& s = context_.state;
    const std::vector<QRectF> faces = context_.faceFit->facesIn(hole);
    // Checked again against the faces as they are now, not as they were when the offer was made.
    if (!OffersFacePerHole(s, hole, faces.size()))
        return;
    // The photo as the hole holds it, shared rather than copied.
    const Bitmap photo = s.Placement[hole].SourcePhoto;
    const QString path = s.Placement[hole].SourcePath;
    // The whole fill is one undo step.
    if (context_.undo)
        context_.undo->beginPlacement();
    PlaceFacePerHole(s, hole, photo, path, faces);
    if (context_.undo)
        context_.undo->endPlacement();
    // The selectors are marked from the state's current hole after placing, not from the hole that
    // was offered.
    selectors_->markCurrent(s.CurrentHole);
    context_.canvas.refresh();
}

void PhotoPage::prepareForPhotoStep()
{
    del_->hide();
    withdrawFacePerHole();
    browser_->hideFrame();
    // Only the holes the template has: a photo chosen for a hole it lacks
    // would go nowhere.
    const CompositionState& s = context_.state;
    // Takes the highest hole whose mask has bounds, and hole 1 always counts. Masks found for
    // holes 1 and 3 but not 2 give 3.
    int holes = 1;
    for (int hole = 2; hole <= kHoleCount; ++hole)
        if (ComputeHoleBounds(s.HoleMask[hole]).found)
            holes = hole;
    selectors_->setHoleCount(holes);
    // Each entry to the step starts with hole 1 marked.
    selectors_->markCurrent(1);
}

void PhotoPage::RefreshPhotoBrowser()
{
    // A combo index of -1 (no item) is clamped to list 0. A failed build reports the error and
    // leaves the browser unchanged.
    const SettingsResult<QStringList> list = BuildPhotoList(context_.settings, std::max(0, comboBox2_->currentIndex()));
    if (!list.ok()) {
        reportError(list.status.message());
        return;
    }
    browser_->setList(list.value);
}

void PhotoPage::ShowPhotoPage()
{
    browser_->showPage();
}

void PhotoPage::setPhotoFolderItem(const QString& item)
{
    // Afterwards the combo holds exactly this one item, selected.
    comboBox2_->clear();
    comboBox2_->addItem(item);
    comboBox2_->setCurrentIndex(0);
}

void PhotoPage::clickSlot(int slot)
{
    const QString path = browser_->slotPath(slot);
    // An empty slot does nothing.
    if (path.isEmpty())
        return;
    CompositionState& s = context_.state;
    const int hole = s.CurrentHole;
    // Offered again below when this photo shows several faces too.
    withdrawFacePerHole();
    if (context_.undo)
        context_.undo->beginPlacement();
    s.Placement[hole].PhotoChosen = true;
    browser_->markSlot(slot);
    del_->setVisible(OffersPhotoDel(context_.settings, comboBox2_->currentIndex(), path));
    // kSlotTops is 0-based while slots are 1-based. Del's bottom is placed 4 px above the middle
    // of the 66 px slot: with a top of 100 and a height of 20, y = 100 + 33 - 20 - 4 = 109.
    del_->move(del_->x(), kSlotTops[size_t(slot - 1)] + 66 / 2 - del_->height() - 4);
    // Rotation is reset before the photo is decoded and placed, so an earlier photo's turn does
    // not carry over.
    s.Placement[hole].RotationDegrees = 0;
    const Bitmap photo = DecodePhotoForHole(s, hole, path);
    // Face fitting places the photo when a controller exists, otherwise the designed rule does;
    // either way the result says whether it fitted.
    const bool fitted = context_.faceFit ? context_.faceFit->place(hole, photo, path)
                                         : PlacePhoto(s, hole, photo, path, PlacementRule::Designed);
    if (context_.undo)
        context_.undo->endPlacement();
    context_.canvas.refresh();
    // A listed photo that no longer opens says which and why.
    if (!fitted && DecodePictureOrSay(context_, path, QSize(kThumbnailWidth, kThumbnailHeight)).isNull())
        ActivateWindowAfterDialog(this);
}

void PhotoPage::openPhoto()
{
    // Read whole but kept at a thumbnail's size: the photo is decoded for
    // its hole when it is put in.
    const QString path =
        ChooseListablePicture(context_, this, chooseFile_, QSize(kThumbnailWidth, kThumbnailHeight));
    if (path.isEmpty())
        return;
    // A failed add reports the error and stops before the list or selection changes.
    if (const SettingsStatus added = AddListedPhoto(context_.settings, path); !added.ok()) {
        reportError(added.message());
        return;
    }
    // The first list is selected so the rebuilt browser is the one the new photo was added to.
    comboBox2_->setCurrentIndex(0);
    RefreshPhotoBrowser();
    // Slot 1 shows the new photo unless the list skipped it (gone by now, or
    // not a file at all); the photo that shows there instead is not the choice.
    if (browser_->slotPath(1) == path)
        clickSlot(1);
}

void PhotoPage::deletePhoto()
{
    const SettingsResult<int> removed = RemoveListedPhoto(context_.settings, browser_->markedPath());
    if (!removed.ok()) {
        reportError(removed.status.message());
        return;
    }
    // The marked photo is gone, so its frame and Del button go too.
    browser_->hideFrame();
    del_->hide();
    RefreshPhotoBrowser();
}

void PhotoPage::reportError(const QString& text)
{
    // The window is activated again after the message box.
    showError(context_.window, text);
    ActivateWindowAfterDialog(this);
}

void PhotoPage::selectHole(int n)
{
    // The state changes first so the refresh and markCurrent show the new hole. Del, the slot
    // frame and the face offer all belonged to the previous selection.
    SelectPhotoPageHole(context_.state, n);
    context_.canvas.refresh();
    selectors_->markCurrent(n);
    del_->hide();
    browser_->hideFrame();
    withdrawFacePerHole();
}

}  // namespace pj
