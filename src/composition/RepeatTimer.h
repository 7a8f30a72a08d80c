#pragma once
// The press-and-hold repeat of the placement buttons: one step at the press,
// then one every 200 ms until the release.

#include <QObject>
#include <QTimer>

namespace pj {

struct CompositionState;

class RepeatTimer {
public:
    virtual ~RepeatTimer() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The real timer: a 200 ms message timer on the UI thread that runs the step
// named by RepeatAction on every tick and then asks the owner to refresh.
class PlacementRepeatTimer : public QObject, public RepeatTimer {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 200;
    explicit PlacementRepeatTimer(CompositionState& state, QObject* parent = nullptr);

    void start() override;
    void stop() override;
    bool isActive() const override;

signals:
    void stepped();

private:
    void tick();
    CompositionState& state_;
    QTimer timer_;
};

}  // namespace pj
