/*
 * Shows modal message boxes with one OK button that block until they are closed. Text is forced to
 * plain format, so markup characters appear literally.
 */
#include "shell/common/Messages.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace pj {

namespace {
void show(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
}  // namespace

void showWarning(QWidget* parent, const QString& caption, const QString& text)
{
    show(parent, QMessageBox::Warning, caption, text);
}

void showError(QWidget* parent, const QString& text)
{
    // Error boxes use the application name as their caption.
    show(parent, QMessageBox::Critical, QCoreApplication::applicationName(), text);
}

void showNote(QWidget* parent, const QString& caption, const QString& text)
{
    show(parent, QMessageBox::Information, caption, text);
}

}  // namespace pj
