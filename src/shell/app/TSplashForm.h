#pragma once
// The splash window: the product picture with its badge, faded in over 15
// ticks and closed by a click. Its picture panel doubles as the About panel.

#include <QDialog>
#include <QTimer>

class QLabel;

namespace pj {

class TSplashForm : public QDialog {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);

    // The picture panel (splash picture with the badge over it).
    QWidget* panel() const { return panel_; }
    // Lends the panel to another parent as the About panel.
    void lendPanel(QWidget* newParent);
    // Puts the panel back into the splash window.
    void takePanelBack();

    int fadeCounter() const { return counter_; }
    bool fading() const { return fade_.isActive(); }
    // One tick of the fade: opacity 17 x counter out of 255.
    void fadeStep();

signals:
    void panelClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* panel_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* badge_ = nullptr;
    QTimer fade_;
    int counter_ = 1;
};

}  // namespace pj
