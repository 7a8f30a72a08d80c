#pragma once
// A program folder of its own for each test, with config.ini written and
// read back as raw bytes so that tests see exactly what reached the disk.

#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace pj::test {

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString configPath() const { return folder.path() + QStringLiteral("/config.ini"); }

    void writeConfig(const QByteArray& bytes) const
    {
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray readConfig() const
    {
        QFile file(configPath());
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray("<no config.ini>");
        return file.readAll();
    }

    QTemporaryDir folder;
    Settings settings{folder.path()};
};

}  // namespace pj::test

// Readable failure output for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    QByteArray shown = bytes;
    shown.replace("\r", "\\r").replace("\n", "\\n\n");
    *os << '"' << shown.toStdString() << '"';
}
QT_END_NAMESPACE
