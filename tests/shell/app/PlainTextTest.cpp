// Texts from language files reach hints, menu entries, labels and buttons as
// they are written: markup and "&" are shown, never interpreted.

#include "ProgramFolderFixture.h"

#include "shell/app/LanguageApplier.h"
#include "shell/app/TForm1.h"
#include "shell/controls/TMyImage.h"
#include "shell/language/LanguageList.h"
#include "shell/language/LanguageTexts.h"
#include "shell/common/ControlRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTextDocument>

#include <memory>

namespace pj {
namespace {

// What a tooltip shows: Qt renders it as rich text when it looks like markup.
QString shownTooltip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

// What a menu entry shows: a single "&" marks a mnemonic and disappears.
QString shownMenuText(const QAction& action)
{
    QString shown;
    const QString text = action.text();
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&')
                shown += text[i];
            else
                shown += u'&';
            continue;
        }
        shown += text[i];
    }
    return shown;
}

const QString kMarkup = QStringLiteral("<b>Aide</b> & <a href=\"x\">plus</a> a<b");
const QString kAmpersand = QStringLiteral("Aide & contenu");

// A language file: every key filled, the given keys overridden, 73 empty.
QByteArray languageFile(const QHash<int, QString>& overrides)
{
    QByteArray out = "[String]\n";
    for (int k = 1; k <= 72; ++k)
        out += QByteArray::number(k) + '=' + overrides.value(k, QStringLiteral("T%1").arg(k)).toUtf8() + '\n';
    out += "73=\n";
    return out;
}

// Both markup and a lone "&" (which an escaped but unmarked text would show
// as "&amp;") must come out as written, on picture buttons and other controls.
class PlainHint : public ::testing::TestWithParam<QString> {};

TEST_P(PlainHint, HintsOfEveryKindShowTheTextAsWritten)
{
    ControlRegistry controls;
    QWidget parent;
    auto* button = new TMyImage(&parent);
    controls.add(QStringLiteral("MyImage2"), button);
    auto* combo = new QComboBox(&parent);
    controls.add(QStringLiteral("ComboBox1"), combo);

    LanguageTexts texts;
    const int applied = texts.apply(LanguageList::fromBytes(languageFile({{23, GetParam()}, {48, GetParam()}})));
    ASSERT_EQ(applied, 72);
    PutTextsOnTargets(texts, controls, applied);

    EXPECT_EQ(shownTooltip(button->toolTip()), GetParam());
    EXPECT_EQ(shownTooltip(combo->toolTip()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainHint, ::testing::Values(kMarkup, kAmpersand),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return info.index == 0 ? std::string("Markup") : std::string("Ampersand");
                         });

TEST(PlainTextTargets, MenuCaptionsKeepTheirAmpersand)
{
    ControlRegistry controls;
    QAction help(QStringLiteral("Help Contents"));
    controls.addAction(QStringLiteral("HelpContents1"), &help);
    LanguageTexts texts;
    PutTextsOnTargets(texts, controls, texts.apply(LanguageList::fromBytes(languageFile({{4, kAmpersand}}))));
    EXPECT_EQ(shownMenuText(help), kAmpersand);
}

TEST(PlainTextTargets, LabelCaptionIsPlainText)
{
    ControlRegistry controls;
    QWidget parent;
    auto* label = new QLabel(&parent);
    controls.add(QStringLiteral("Label8"), label);
    LanguageTexts texts;
    PutTextsOnTargets(texts, controls, texts.apply(LanguageList::fromBytes(languageFile({{30, kMarkup}}))));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), kMarkup);
}

class PlainTextWindow : public test::ProgramFolderFixture {};

TEST_F(PlainTextWindow, MarkupInALanguageFileIsShownAsWritten)
{
    QFile file(path(u"/Language/French.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(languageFile({{4, kAmpersand}, {18, kMarkup}, {25, kMarkup}, {39, kMarkup}}));
    file.close();
    set("Options", "Language", QStringLiteral("2"));
    set("Options", "IsFirst", QStringLiteral("0"));

    TForm1 window(Settings(folder.path()), nullptr);
    ASSERT_TRUE(window.create());
    const ControlRegistry& controls = window.controls();
    EXPECT_EQ(controls.button(QStringLiteral("MyImage6"))->Text(), kMarkup);
    EXPECT_EQ(shownTooltip(controls.button(QStringLiteral("MyImage4"))->toolTip()), kMarkup);
    EXPECT_EQ(shownMenuText(*controls.action(QStringLiteral("HelpContents1"))), kAmpersand);
    // The page title is a language text too.
    auto* title = qobject_cast<QLabel*>(controls.widget(QStringLiteral("Label5")));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), kMarkup);
}

}  // namespace
}  // namespace pj
