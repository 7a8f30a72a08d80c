#pragma once
// The Mask page: the mask tools, the four point sizes, Smooth Edge, the hole
// selectors and (in a holder) the template colour knobs. The canvas pointer
// reaches the active tool through the page's canvas handlers.

#include "shell/pages/PageBase.h"

#include <array>
#include <memory>

class QToolButton;

namespace pj {

class AdjustmentPanel;
class HoleSelectorRow;
class MaskToolHandler;

class MaskPage : public PageBase {
    Q_OBJECT
public:
    MaskPage(ShellContext& context, QWidget* parent = nullptr);
    ~MaskPage() override;

    // Entering from the template page: add lasso, 15 px, hole 1 current.
    void enterFromTemplate();
    // Entering through the Edit page's switch: brush, 10 px, the current
    // hole kept and the selectors disabled.
    void enterFromEditPage();

    // Shows the tool's button lit and disabled, the previous one normal again.
    void SelectMaskTool(int tool);
    // Point-size button 1..4 (5, 10, 15, 20 px), the same way.
    void selectPointSize(int button);
    void SelectMaskHole(int hole);
    void smoothEdge();

    HoleSelectorRow& selectors() { return *selectors_; }
    // Where the template colour knobs sit.
    AdjustmentPanel& adjustments() { return *adjustments_; }

    void canvasPressed(QPoint position, Qt::MouseButton button) override;
    void canvasMoved(QPoint position, Qt::MouseButtons buttons) override;
    void canvasReleased(QPoint position, Qt::MouseButton button) override;

    TMyImage* okButton() const { return okButton_; }
    TMyImage* cancelButton() const { return cancelButton_; }

private:
    void resetToolButtons();
    void startWith(int tool, int pointSizeButton);
    int toolIndex(int tool) const;

    std::array<TMyImage*, 5> tools_{};  // add, subtract, brush, erase, blur
    std::array<TMyImage*, 4> sizes_{};
    QToolButton* smooth_ = nullptr;
    HoleSelectorRow* selectors_ = nullptr;
    AdjustmentPanel* adjustments_ = nullptr;
    std::unique_ptr<MaskToolHandler> handler_;
    int handlerTool_ = 0;
};

}  // namespace pj
