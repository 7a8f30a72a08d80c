#pragma once
// The options menu: question mail, help, demo video, home page, About, the
// language radio entries, the "Smart fit" switch, and saving and opening
// composition files.

#include <QMenu>

namespace pj {

class ControlRegistry;

class MainMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr const char* kHomePage = "https://www.picjester.org/";
    static constexpr const char* kSupportAddress = "support@picjester.org";

    MainMenu(ControlRegistry& controls, QWidget* parent = nullptr);

signals:
    void submitQuestion();
    void helpContents();
    void demoVideo();
    void homePage();
    void about();
    void languageChosen(int number);
    void undoChosen();
    void redoChosen();
    // "Smart fit" switched on or off by the user.
    void fitFacesToggled(bool on);
    void saveComposition();
    void openComposition();
};

}  // namespace pj
