#pragma once
// The hub page: four numbered step buttons that unlock one after another,
// and the output buttons once a composite exists.

#include "shell/pages/PageBase.h"

#include <QImage>

#include <array>

class QLabel;

namespace pj {

class MainPage : public PageBase {
    Q_OBJECT
public:
    MainPage(ShellContext& context, QWidget* parent = nullptr);

    void unlockPhotoStep();
    void unlockAdjustAndOutput();
    // Steps 3 and 4 and the output buttons hidden again (an opened
    // composition without a photo in hole 1).
    void lockAdjustAndOutput();
    bool isStepShown(int step) const;

    void onShown() override;
    // The hub's canvas without the captions laid over it.
    QImage beneathCaptions() const;

private:
    std::array<QWidget*, 5> holders_{};      // steps 1..4
    std::array<TMyImage*, 5> steps_{};
    std::array<QLabel*, 5> glows_{};         // behind steps 2..4
    TMyImage* mail_ = nullptr;
    TMyImage* save_ = nullptr;
    TMyImage* print_ = nullptr;
    // The canvas as the hub last found it and as it left it with the
    // captions laid over.
    QImage beneathCaptions_;
    QImage captioned_;
};

}  // namespace pj
