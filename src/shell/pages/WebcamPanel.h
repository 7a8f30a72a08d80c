#pragma once
// The webcam panel below the canvas while the Edit page is shown: power on,
// "Take pictures!" and "Config", the live-preview tick and the recording
// indicator. The camera itself comes from a frame source made on first use.

#include "placement/FaceFollow.h"
#include "library/WebcamCapture.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QTimer;
class QWidget;

namespace pj {

class FrameSource;
class TMyImage;
struct FrameFormat;
struct ShellContext;

class WebcamPanel : public QObject {
    Q_OBJECT
public:
    using SourceFactory = std::function<std::unique_ptr<FrameSource>()>;
    // Shows the formats and returns the chosen index, or -1 for Cancel.
    using FormatChooser = std::function<int(QWidget* parent, const QList<FrameFormat>& formats, int current)>;

    // panel: the window's Panel4; timer: Timer1, the 1 ms preview tick.
    WebcamPanel(ShellContext& context, QWidget& panel, QTimer& timer, SourceFactory makeSource,
                QObject* parent = nullptr);
    ~WebcamPanel() override;

    // Step 3 shows the panel; leaving the Edit page hides it and stops the
    // tick but leaves the camera connected; the close button stops it all.
    void show();
    void hide();
    void stop();

    // The button events.
    void WebcamPowerOn();
    void WebcamTakePicture();
    void WebcamConfig();
    // Timer1's event.
    void WebcamTick();

    void setFormatChooser(FormatChooser chooser) { chooseFormat_ = std::move(chooser); }
    // The camera to use from the next power-on; the current one is dropped.
    void setSourceFactory(SourceFactory makeSource);
    WebcamCapture& capture() { return capture_; }
    // Follows the face in the live picture while "Smart fit" is on (read at
    // power-on).
    const FaceFollower& follower() const { return follower_; }
    bool followingFaces() const { return followFaces_; }
    FrameSource* source() const { return source_.get(); }
    TMyImage* powerButton() const { return power_; }
    TMyImage* takeButton() const { return take_; }
    TMyImage* configButton() const { return config_; }
    QWidget* captureStrip() const { return panel5_; }

signals:
    // A frame went into the current hole and the canvas was refreshed.
    void frameShown();

private:
    void cameraFailed(const QString& error);

    ShellContext& context_;
    QWidget& panel_;
    QTimer& timer_;
    SourceFactory makeSource_;
    FormatChooser chooseFormat_;
    std::unique_ptr<FrameSource> source_;
    WebcamCapture capture_;
    FaceFollower follower_;
    bool followFaces_ = false;
    QLabel* background_ = nullptr;
    TMyImage* power_ = nullptr;
    TMyImage* take_ = nullptr;
    TMyImage* config_ = nullptr;
    QWidget* panel5_ = nullptr;
};

// The format list of "Config": one line per resolution and frame rate.
QString describeFrameFormat(const FrameFormat& format);
int chooseFrameFormat(QWidget* parent, const QList<FrameFormat>& formats, int current);

}  // namespace pj
