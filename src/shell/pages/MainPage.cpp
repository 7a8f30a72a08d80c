/*
 * Builds the hub page: glow labels, four step buttons each inside a masked holder, and the E-mail,
 * Save as and Print text buttons. Only the step 1 holder is visible at first. The unlock and lock
 * methods show or hide holders, glows and output buttons, and the step buttons and Save as call
 * into the shared workflow. onShown lays the caption layer over the shared canvas picture, keeping
 * copies from before and after; beneathCaptions uses those two copies to return the picture
 * without captions.
 */
#include "shell/pages/MainPage.h"

#include "resources/SkinResources.h"
#include "shell/controls/DeviceArt.h"
#include "shell/controls/TMyImage.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/common/ShellContext.h"
#include "shell/flow/Workflow.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace pj {

namespace {
struct StepPlace {
    const char* holder;
    const char* button;
    const char* picture;
    QPoint place;
    const char* hint;
};
constexpr StepPlace kSteps[] = {
    {"Panel7", "MyImage64", "BTN_STEP1", {52, 57}, "Select the Template"},
    {"Panel8", "MyImage65", "BTN_STEP2", {52, 145}, "Select the photos"},
    {"Panel9", "MyImage66", "BTN_STEP3", {52, 233}, "Adjust the photos"},
    {"Panel10", "MyImage67", "BTN_STEP4", {53, 320}, "Add text into picture"},
};
constexpr QPoint kGlowPlaces[] = {{45, 141}, {45, 229}, {46, 316}};
}  // namespace

MainPage::MainPage(ShellContext& context, QWidget* parent) : PageBase(context, PageIndex::Main, parent)
{
    const QImage glow = skinPicture(QStringLiteral("GLOW"));
    for (int i = 0; i < 3; ++i) {
        auto* g = new QLabel(this);
        g->setPixmap(devicePixmap(glow, g));
        g->setGeometry(QRect(kGlowPlaces[i], QSize(73, 62)));
        g->hide();
        // glows_ is indexed by step number: loop values 0, 1 and 2 land in slots 2, 3 and 4. Slots
        // 0 and 1 stay null, so only steps 2..4 have a glow.
        glows_[size_t(i + 2)] = g;
        // Registered as Image18, Image19 and Image20 for i = 0, 1, 2.
        context.controls.add(QStringLiteral("Image%1").arg(18 + i), g);
    }
    for (int i = 0; i < 4; ++i) {
        const StepPlace& s = kSteps[i];
        auto* holder = new QWidget(this);
        holder->setGeometry(QRect(s.place, QSize(56, 50)));
        // The holder cuts the button's one-pixel rim.
        holder->setMask(QRegion(1, 1, 56 - 2, 50 - 2));
        context.controls.add(QString::fromLatin1(s.holder), holder);
        TMyImage* b = makeButton(QString::fromLatin1(s.button), QString::fromLatin1(s.picture), QPoint(0, 0),
                                 QString::fromLatin1(s.hint), holder);
        // Stored at step numbers 1..4, so slot 0 of holders_ and steps_ stays null.
        holders_[size_t(i + 1)] = holder;
        steps_[size_t(i + 1)] = b;
        // Only step 1 starts visible; the other holders stay hidden until unlockPhotoStep or
        // unlockAdjustAndOutput.
        if (i > 0)
            holder->hide();
    }
    mail_ = makeTextButton(QStringLiteral("MyImage70"), QStringLiteral("E-mail"), QPoint(16, 400), QPoint(8, 2),
                           QStringLiteral("Mail to your friends"));
    save_ = makeTextButton(QStringLiteral("MyImage68"), QStringLiteral("Save as"), QPoint(96, 400), QPoint(8, 2),
                           QStringLiteral("Save to picture"));
    print_ = makeTextButton(QStringLiteral("PrintButton"), QStringLiteral("  Print"), QPoint(56, 440), QPoint(8, 2),
                            QStringLiteral("Print the picture"));
    mail_->hide();
    save_->hide();
    print_->hide();

    connect(steps_[1], &TMyImage::clicked, this, [this] { context_.workflow->stepTemplate(); });
    connect(steps_[2], &TMyImage::clicked, this, [this] { context_.workflow->stepPhotos(); });
    connect(steps_[3], &TMyImage::clicked, this, [this] { context_.workflow->stepAdjust(); });
    connect(steps_[4], &TMyImage::clicked, this, [this] { context_.workflow->stepText(); });
    connect(save_, &TMyImage::clicked, this, [this] { context_.workflow->saveAs(); });
}

void MainPage::unlockPhotoStep()
{
    glows_[2]->show();
    holders_[2]->show();
}

void MainPage::unlockAdjustAndOutput()
{
    glows_[3]->show();
    glows_[4]->show();
    holders_[3]->show();
    holders_[4]->show();
    mail_->show();
    save_->show();
    print_->show();
}

void MainPage::lockAdjustAndOutput()
{
    glows_[3]->hide();
    glows_[4]->hide();
    holders_[3]->hide();
    holders_[4]->hide();
    mail_->hide();
    save_->hide();
    print_->hide();
}

bool MainPage::isStepShown(int step) const
{
    // Steps outside 1..4 give false before the array is indexed, so the null slot 0 is never read.
    return step >= 1 && step <= 4 && !holders_[size_t(step)]->isHidden();
}

QImage MainPage::beneathCaptions() const
{
    const QImage& picture = context_.canvas.picture().image();
    // A canvas still equal to the captioned copy the hub left gets the stored picture from beneath
    // the captions. Any other canvas is taken as caption-free and copied.
    if (!captioned_.isNull() && picture == captioned_)
        return beneathCaptions_;
    return picture.copy();
}

void MainPage::onShown()
{
    // The captions lie over the composite whenever the hub is shown. A canvas
    // put back as the hub left it (a cancelled step's snapshot) carries them
    // already: they go over the picture beneath instead, since laid on twice
    // their soft edges and see-through parts come out darker than the saved
    // picture has them.
    QImage& picture = context_.canvas.picture().image();
    QPainter p(&picture);
    if (!captioned_.isNull() && picture == captioned_) {
        // Source mode replaces pixels outright, so transparent and soft parts of the stored
        // picture overwrite the captioned ones instead of blending with them. The mode goes back
        // to SourceOver for the caption draw below.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, beneathCaptions_);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        // A canvas that differs from the last captioned copy is new, so it becomes the picture
        // beneath the captions.
        beneathCaptions_ = picture.copy();
    }
    const Bitmap& captions = context_.canvases.CaptionLayer;
    // A null caption layer adds nothing, but the canvas is still recorded as captioned.
    if (!captions.isNull())
        p.drawImage(0, 0, captions.image());
    p.end();
    // Kept so the next onShown or beneathCaptions can recognise a canvas still as the hub left it.
    captioned_ = picture.copy();
    context_.canvas.refresh();
}

}  // namespace pj
