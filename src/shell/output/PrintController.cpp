#include "shell/output/PrintController.h"

#include "imaging/Imaging.h"
#include "output/PrintLayout.h"
#include "settings/DialogFolders.h"
#include "settings/Settings.h"
#include "shell/controls/TMyImage.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
#include "shell/common/ControlRegistry.h"
#include "shell/common/Messages.h"
#include "shell/common/ShellContext.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>

#include <cstdio>

namespace pj {

namespace {

void writeFailureLine()
{
    std::fputs("Failure\n", stdout);
    std::fflush(stdout);
}

// The picture as the file stores it, format told by its content and with
// its stored resolution. The file sits in a folder others may write to, so
// it is read within the decode budget like any other picture.
QImage readBack(const QString& path, QString* error)
{
    const imaging::Bitmap picture = imaging::Bitmap::decodeFile(path);
    if (picture.isNull() && error)
        *error = imaging::statusText(picture.status());
    return picture.image();
}

}  // namespace

void CopyPrinterSetup(const QPrinter& from, QPrinter& to)
{
    if (from.outputFormat() == QPrinter::PdfFormat) {
        to.setOutputFormat(QPrinter::PdfFormat);
    } else {
        to.setOutputFormat(QPrinter::NativeFormat);
        to.setPrinterName(from.printerName());
    }
    to.setOutputFileName(from.outputFileName());
    to.setResolution(from.resolution());
    to.setPageLayout(from.pageLayout());
    to.setColorMode(from.colorMode());
    to.setDuplex(from.duplex());
    to.setPaperSource(from.paperSource());
    to.setFullPage(from.fullPage());
    to.setCopyCount(from.copyCount());
}

PrintController::PrintController(ShellContext& context, QObject* parent)
    : QObject(parent), context_(context), setup_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    menu_ = new QMenu(context.window);
    menu_->setObjectName(QStringLiteral("PopupMenu2"));
    menu_->addSeparator();
    QAction* print = menu_->addAction(QStringLiteral("Print..."));
    QAction* setup = menu_->addAction(QStringLiteral("Print setup"));
    menu_->addSeparator();
    context.controls.addAction(QStringLiteral("Print1"), print);
    context.controls.addAction(QStringLiteral("Printsetup1"), setup);
    connect(print, &QAction::triggered, this, [this] { Print(); });
    connect(setup, &QAction::triggered, this, [this] { PrintSetup(); });

    button_ = context.controls.button(QStringLiteral("PrintButton"));
    if (button_)
        connect(button_, &TMyImage::clicked, this, &PrintController::popUpMenu);
}

PrintController::~PrintController()
{
    delete menu_;
}

QPoint PrintController::menuPosition() const
{
    return button_ ? button_->mapToGlobal(QPoint(button_->width(), 0)) : QPoint();
}

void PrintController::popUpMenu()
{
    menu_->popup(menuPosition());
}

bool PrintController::runSetupDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // The setup only chooses; nothing is printed from here.
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    }
    return dialog.exec() == QDialog::Accepted;
}

bool PrintController::runPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool PrintController::PrintSetup()
{
    // The dialog works on a copy, so a cancel leaves the kept setup as it was.
    QPrinter choice(QPrinter::HighResolution);
    CopyPrinterSetup(*setup_, choice);
    if (!setupDialog_ || !setupDialog_(choice, context_.window)) {
        writeFailureLine();
        return false;
    }
    // Only a turn made here counts as the user's choice; until then each
    // print turns the page to its picture.
    if (choice.pageLayout().orientation() != setup_->pageLayout().orientation())
        orientationChosen_ = true;
    CopyPrinterSetup(choice, *setup_);
    printerChosen_ = setup_->outputFormat() == QPrinter::NativeFormat;
    return true;
}

void PrintController::tellFailure(const QString& text, const QString& detail)
{
    showWarning(context_.window, context_.texts.slot(TextSlot::WarningCaption),
                detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail);
}

void PrintController::offerPictureOrientation(QPrinter& printer, const QImage& picture) const
{
    if (orientationChosen_ || picture.width() == picture.height())
        return;
    const auto fits = [&] {
        return FitsUnscaled(picture.size(), picture.dotsPerMeterX(), picture.dotsPerMeterY(), printer.resolution(),
                            printer.resolution(), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    };
    if (fits())
        return;
    printer.setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

PrintController::Outcome PrintController::Print()
{
    const QString path = PrintTempPath(context_.settings.layout().tempRoot);
    // Whatever happens below, the temporary file does not outlive the print.
    struct RemoveAfterwards {
        QString path;
        ~RemoveAfterwards() { QFile::remove(path); }
    } cleanup{path};

    QString error;
    QFile::remove(path);
    if (!render_ || !render_(path, &error) || !QFile::exists(path)) {
        tellFailure(context_.texts.slot(TextSlot::PrintPrepareFailedMessage),
                    error.isEmpty() ? context_.texts.slot(TextSlot::FileNotWrittenMessage).arg(path) : error);
        return Outcome::RenderFailed;
    }
    const QImage picture = readBack(path, &error);
    if (picture.isNull()) {
        tellFailure(context_.texts.slot(TextSlot::PrintReadFailedMessage), error);
        return Outcome::ReadFailed;
    }

    // This print's choices stay with this print.
    QPrinter printer(QPrinter::HighResolution);
    CopyPrinterSetup(*setup_, printer);
    offerPictureOrientation(printer, picture);
    // The file printed to last time is offered again, unless a printer or
    // file was chosen in Print setup.
    const QString lastFile = LastDialogFile(context_.settings, keys::kPrintFile);
    if (!lastFile.isEmpty() && printer.outputFileName().isEmpty() && !printerChosen_)
        printer.setOutputFileName(lastFile);
    if (!printDialog_ || !printDialog_(printer, context_.window)) {
        writeFailureLine();
        return Outcome::Cancelled;
    }
    // Not worth a message when config.ini cannot keep it. A print to a
    // printer forgets the file, so the next dialog offers the printer.
    RememberDialogFile(context_.settings, keys::kPrintFile,
                       printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString());
    printer.setDocName(QStringLiteral("GdiplusPrint"));
    printer.setFromTo(0, 0);
    QPainter painter;
    if (!painter.begin(&printer)) {
        tellFailure(context_.texts.slot(TextSlot::PrinterFailedMessage),
                    printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName());
        return Outcome::PrinterFailed;
    }
    // Lossless, or a PDF would carry the picture as JPEG.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter's origin is the printable area's top-left.
    const QRect target = FittedPrintRect(picture.size(), picture.dotsPerMeterX(), picture.dotsPerMeterY(),
                                         printer.resolution(), printer.resolution(),
                                         printer.pageLayout().paintRectPixels(printer.resolution()).size());
    painter.drawImage(target, picture);
    painter.end();
    return Outcome::Printed;
}

}  // namespace pj
