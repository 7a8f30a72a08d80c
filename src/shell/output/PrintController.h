#pragma once
// Printing from the Main page: the print button's menu with "Print..." and
// "Print setup", the printer setup kept for the whole run, and the print of
// the full-size picture at the top-left of one page: unscaled when it fits,
// otherwise scaled down to the printable area on a page turned to the
// picture (unless the user turned the page in Print setup).

#include "shell/output/RenderToFile.h"

#include <QObject>
#include <QPrinter>

#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace pj {

class TMyImage;
struct ShellContext;

class PrintController : public QObject {
    Q_OBJECT
public:
    // Runs a dialog on the printer; true when the user accepted it.
    using PrinterDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;

    enum class Outcome { Printed, Cancelled, RenderFailed, ReadFailed, PrinterFailed };

    explicit PrintController(ShellContext& context, QObject* parent = nullptr);
    ~PrintController() override;

    void setRenderer(RenderToFile render) { render_ = std::move(render); }
    void setSetupDialog(PrinterDialog dialog) { setupDialog_ = std::move(dialog); }
    void setPrintDialog(PrinterDialog dialog) { printDialog_ = std::move(dialog); }

    // PopupMenu2, and where the print button opens it: the button's
    // top-right corner on the screen.
    QMenu* menu() const { return menu_; }
    QPoint menuPosition() const;
    void popUpMenu();

    // Printsetup1 and Print1.
    bool PrintSetup();
    Outcome Print();

    // PrintSetupRecord: the printer and its settings chosen in Print setup.
    const QPrinter& setupRecord() const { return *setup_; }
    QPrinter& setupRecord() { return *setup_; }

    // The default dialogs: Qt's print dialog, for setup titled so.
    static bool runSetupDialog(QPrinter& printer, QWidget* parent);
    static bool runPrintDialog(QPrinter& printer, QWidget* parent);

    // Whether the page's orientation was chosen in Print setup.
    bool orientationChosen() const { return orientationChosen_; }

private:
    // Turns the page offered in the print dialog to the picture when the
    // picture does not fit unscaled and the user has not chosen a turn.
    void offerPictureOrientation(QPrinter& printer, const QImage& picture) const;
    void tellFailure(const QString& text, const QString& detail);

    ShellContext& context_;
    std::unique_ptr<QPrinter> setup_;
    RenderToFile render_;
    PrinterDialog setupDialog_ = runSetupDialog;
    PrinterDialog printDialog_ = runPrintDialog;
    TMyImage* button_ = nullptr;
    QMenu* menu_ = nullptr;
    bool orientationChosen_ = false;
    bool printerChosen_ = false;  // a printer (not a file) chosen in Print setup
};

// Copies what a print dialog chooses (printer or file, paper, orientation,
// margins, colour, duplex, resolution) from one printer to another.
void CopyPrinterSetup(const QPrinter& from, QPrinter& to);

}  // namespace pj
