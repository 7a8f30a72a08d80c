#pragma once
// The photo page: the photo browser, the hole selectors, Open, Del, OK and
// Cancel.

#include "imaging/Imaging.h"
#include "shell/pages/PageBase.h"

#include <functional>

class QComboBox;
class QLineEdit;

namespace pj {

class HoleSelectorRow;
class ThumbnailBrowser;

class PhotoPage : public PageBase {
    Q_OBJECT
public:
    // Asks the user for a picture file; empty when nothing was chosen.
    using FileChooser = std::function<QString(QWidget* parent)>;

    PhotoPage(ShellContext& context, QWidget* parent = nullptr);

    // The page's look when the photo step begins: hole 1 current, no photo
    // marked, no Del.
    void prepareForPhotoStep();
    // Lists the photos and shows the first four.
    void RefreshPhotoBrowser();
    // Redraws the four slots from the scroll offset.
    void ShowPhotoPage();
    // The photo-folder selector's single item, from the settings.
    void setPhotoFolderItem(const QString& item);

    // A click on slot 1..4, as the pointer gives it.
    void clickSlot(int slot);
    void openPhoto();
    void deletePhoto();

    // "A face in every hole": offered after a photo with two faces or more
    // went into a hole while other holes are empty; puts it into them, a
    // face each, as one undo step.
    void putFacePerHole();
    bool offersFacePerHole() const;

    HoleSelectorRow& selectors() { return *selectors_; }
    ThumbnailBrowser& browser() { return *browser_; }
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

private:
    void selectHole(int n);
    // Shows the offer when the photo in `hole` qualifies; hides it otherwise.
    void offerFacePerHole(int hole);
    void withdrawFacePerHole();
    // The toolkit's error box for a step that stops, then the window active again.
    void reportError(const QString& text);

    HoleSelectorRow* selectors_ = nullptr;
    ThumbnailBrowser* browser_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QComboBox* comboBox2_ = nullptr;
    TMyImage* del_ = nullptr;
    TMyImage* open_ = nullptr;
    TMyImage* facePerHole_ = nullptr;
    int offeredHole_ = 0;
    FileChooser chooseFile_;
};

}  // namespace pj
