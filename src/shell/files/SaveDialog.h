#pragma once
// The save-picture dialog: Qt's own file dialog with the five picture types
// and the "Quality:" panel inside it. Its file type and quality live as long
// as the program and decide every save, also for e-mail and printing.

#include <QObject>
#include <QString>

#include <functional>

class QFileDialog;
class QLabel;
class QSlider;
class QWidget;

namespace pj {

class Settings;

class SaveDialog : public QObject {
    Q_OBJECT
public:
    // Asks for the file to save; empty when the user cancelled. Tests put
    // their own in place of the real dialog.
    using Runner = std::function<QString(SaveDialog& dialog)>;

    explicit SaveDialog(QWidget* parent);
    ~SaveDialog() override;

    // 1 JPEG, 2 BMP, 3 PNG, 4 TIFF, 5 GIF.
    int typeIndex() const { return typeIndex_; }
    void setTypeIndex(int index);
    // The QualityBar position, 1..100.
    int quality() const;
    void setQuality(int value);

    // Runs the dialog; the chosen name, its extension naming the type the
    // dialog now shows.
    QString run();
    void setRunner(Runner runner) { runner_ = std::move(runner); }
    // Where the dialog starts: the folder "Save as" last wrote to.
    void setSettings(const Settings* settings) { settings_ = settings; }

    // The file-type change handler: the quality bar only for JPEG, and the
    // typed name's extension follows the type.
    void typeChanged(int index);

    QFileDialog& dialog() { return *dialog_; }
    QSlider& qualityBar() { return *qualityBar_; }
    QLabel& qualityNumber() { return *qualityLabel2_; }
    // The file-name box's text (what the user typed).
    QString typedName() const;
    void setTypedName(const QString& name);
    // What OK does first: a typed extension of a picture type chooses that
    // type; without one the chosen type's extension is added to the name.
    void settleTypedName();

private:
    QString runDialog();

    QFileDialog* dialog_ = nullptr;
    QWidget* qualityPanel_ = nullptr;
    QLabel* qualityLabel_ = nullptr;
    QLabel* qualityLabel2_ = nullptr;
    QSlider* qualityBar_ = nullptr;
    int typeIndex_ = 1;
    Runner runner_;
    const Settings* settings_ = nullptr;
};

}  // namespace pj
