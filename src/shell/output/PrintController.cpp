#include "shell/output/PrintController.h"

#include "output/PrintLayout.h"
#include "settings/Settings.h"
#include "shell/controls/TMyImage.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
#include "shell/pages/ControlRegistry.h"
#include "shell/pages/Messages.h"
#include "shell/pages/ShellContext.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QImageReader>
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
// its stored resolution.
QImage readBack(const QString& path, QString* error)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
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
    CopyPrinterSetup(choice, *setup_);
    return true;
}

void PrintController::tellFailure(const QString& text, const QString& detail)
{
    showWarning(context_.window, context_.texts.slot(TextSlot::WarningCaption),
                detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail);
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
        tellFailure(QStringLiteral("The picture could not be prepared for printing. Nothing was printed."),
                    error.isEmpty() ? QStringLiteral("The file %1 could not be written.").arg(path) : error);
        return Outcome::RenderFailed;
    }
    const QImage picture = readBack(path, &error);
    if (picture.isNull()) {
        tellFailure(QStringLiteral("The picture prepared for printing could not be read. Nothing was printed."), error);
        return Outcome::ReadFailed;
    }

    // This print's choices stay with this print.
    QPrinter printer(QPrinter::HighResolution);
    CopyPrinterSetup(*setup_, printer);
    if (!printDialog_ || !printDialog_(printer, context_.window)) {
        writeFailureLine();
        return Outcome::Cancelled;
    }
    printer.setDocName(QStringLiteral("GdiplusPrint"));
    printer.setFromTo(0, 0);
    QPainter painter;
    if (!painter.begin(&printer)) {
        tellFailure(QStringLiteral("The printer could not be started. Nothing was printed."),
                    printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName());
        return Outcome::PrinterFailed;
    }
    // Lossless, or a PDF would carry the picture as JPEG.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target = UnscaledPrintRect(picture.size(), picture.dotsPerMeterX(), picture.dotsPerMeterY(),
                                           printer.resolution(), printer.resolution());
    painter.drawImage(target, picture);
    painter.end();
    return Outcome::Printed;
}

}  // namespace pj
