#pragma once
// Coalesces placement input that arrives faster than the canvas can be drawn:
// each step runs at once on the numbers (so the placement reached is the one
// the same presses give one at a time), and the canvas is drawn from the
// newest state once per frame, never as a backlog of renders.

#include <QObject>
#include <QTimer>

#include <functional>

namespace pj {

struct CompositionState;

class DeferredDrawing : public QObject {
    Q_OBJECT
public:
    // About one frame of a 60 Hz screen.
    static constexpr int kFrameMs = 16;
    explicit DeferredDrawing(CompositionState& state, QObject* parent = nullptr);

    // Runs a step with its drawing deferred; the drawing follows within a frame.
    void run(const std::function<void()>& step);
    // Draws what is pending now (before anything reads or shows the canvas).
    void flush();
    bool pending() const;

signals:
    // The canvas picture was drawn and wants showing.
    void drawn();

private:
    CompositionState& state_;
    QTimer frame_;
};

}  // namespace pj
