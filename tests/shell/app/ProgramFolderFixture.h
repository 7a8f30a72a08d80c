#pragma once
// A program folder of its own for each test, laid out like the installed one
// (config.ini, Language, PhotoTemplates, Mask, Temp), and helpers that read
// and close the message boxes a handler opens.

#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <ostream>

namespace pj::test {

inline QString sourceData(const QString& relative)
{
    return QStringLiteral(PJ_SOURCE_DATA) + relative;
}

class ProgramFolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QDir root(folder.path());
        for (const char* dir : {"Language", "PhotoTemplates/MyTemplate", "PhotoTemplates/MyPhoto", "Mask", "Temp"})
            ASSERT_TRUE(root.mkpath(QString::fromLatin1(dir)));
        ASSERT_TRUE(QFile::copy(sourceData(QStringLiteral("/config.ini")), path(u"/config.ini")));
        QFile::setPermissions(path(u"/config.ini"), QFile::ReadOwner | QFile::WriteOwner);
        const QDir languages(sourceData(QStringLiteral("/Language")));
        const QStringList files = languages.entryList({QStringLiteral("*.txt")}, QDir::Files);
        ASSERT_EQ(files.size(), 5);
        for (const QString& f : files)
            ASSERT_TRUE(QFile::copy(languages.filePath(f), path(u"/Language/") + f));
    }

    QString path(QStringView relative) const { return folder.path() + relative.toString(); }

    void set(const char* section, const char* key, const QString& value)
    {
        ASSERT_TRUE(settings.WriteSetting(QString::fromLatin1(section), QString::fromLatin1(key), value).ok());
    }

    void touch(QStringView relative) const
    {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pjt");
    }

    QTemporaryDir folder;
    Settings settings{folder.path()};
};

// Closes every message box that opens while it lives, keeping its text and
// text format. Message boxes run their own loop, so they are read from a
// timer inside that loop.
class MessageBoxCatcher {
public:
    MessageBoxCatcher()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            titles << box->windowTitle();
            formats << box->textFormat();
            icons << box->icon();
            box->done(QMessageBox::Ok);
        });
        timer_.start();
    }

    QStringList texts;
    QStringList titles;
    QList<Qt::TextFormat> formats;
    QList<QMessageBox::Icon> icons;

private:
    QTimer timer_;
};

}  // namespace pj::test

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (const QString& s : list)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}
QT_END_NAMESPACE
