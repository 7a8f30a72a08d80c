#pragma once
// A program folder of its own per test, with config.ini, the template and
// photo folders, and helpers that make template pictures with mask
// containers the way the program writes them.

#include "imaging/Imaging.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace pj::test {

using imaging::Bitmap;

// A smooth picture (gradients and a few shapes), so that reduced decodes
// can be compared with full ones.
inline QImage scenePicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(40, 90, 200));
    g.setColorAt(1, QColor(240, 200, 60));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 60));
    p.drawEllipse(QRectF(w * 0.55, h * 0.15, w * 0.3, h * 0.3));
    p.setBrush(QColor(30, 160, 90));
    p.drawRect(QRectF(w * 0.1, h * 0.6, w * 0.35, h * 0.25));
    return image;
}

// A 24-bit mask with an elliptic hole in `box` (black inside, a soft grey
// rim over the outer `soft` part of the radius, white outside).
inline Bitmap ellipseMask(QSize size, QRectF box, double soft = 0.1)
{
    Bitmap mask = Bitmap::createRgb24(size.width(), size.height());
    QImage& img = mask.image();
    const double cx = box.center().x(), cy = box.center().y();
    const double rx = box.width() / 2, ry = box.height() / 2;
    for (int y = std::max(0, int(box.top())); y < std::min(size.height(), int(box.bottom()) + 1); ++y) {
        uchar* line = img.scanLine(y);
        for (int x = std::max(0, int(box.left())); x < std::min(size.width(), int(box.right()) + 1); ++x) {
            const double r = std::hypot((x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry);
            if (r >= 1.0)
                continue;
            const int grey = r < 1.0 - soft ? 0 : int((r - (1.0 - soft)) / soft * 255);
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = uchar(grey);
        }
    }
    return mask;
}

// Packs masks into a container, each written as the program writes masks
// (withPreview) or as a plain PNG.
inline bool writeContainer(const QString& containerPath, const std::vector<Bitmap>& masks, bool withPreview = true)
{
    const QString base = containerPath;
    std::vector<QString> files;
    for (size_t k = 0; k < masks.size(); ++k) {
        const QString file = MaskFilePath(base, int(k) + 1);
        const bool ok = withPreview ? WriteMaskPng(masks[k], file) : masks[k].image().save(file, "PNG");
        if (!ok)
            return false;
        files.push_back(file);
    }
    while (files.size() < 3)
        files.push_back(QString());
    const MaskContainerStatus status = PackMaskContainer(containerPath, files[0], files[1], files[2]);
    for (const QString& f : files) {
        if (!f.isEmpty())
            QFile::remove(f);
    }
    return status == MaskContainerStatus::Ok;
}

class ProgramFolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* sub : {"/PhotoTemplates/MyTemplate", "/PhotoTemplates/Fun", "/PhotoTemplates/MyPhoto", "/Mask"})
            ASSERT_TRUE(QDir().mkpath(root.path() + QLatin1String(sub)));
        writeConfig("[Template]\nCount=2\nTemplate1=MyTemplate\nTemplate2=Fun\n"
                    "[Photo]\nTemplate1=MyPhoto\n[TemplateFiles]\nCount=0\n[SmallIndex]\n[PhotoFiles]\nCount=0\n");
    }

    QString path(const QString& relative) const { return root.path() + relative; }

    void writeConfig(const QByteArray& bytes) const
    {
        QFile file(path(QStringLiteral("/config.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray readConfig() const
    {
        QFile file(path(QStringLiteral("/config.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Writes a picture file; the format follows the extension.
    static void writePicture(const QString& file, QSize size = QSize(64, 48))
    {
        const QImage image = scenePicture(size.width(), size.height());
        ASSERT_TRUE(image.save(file)) << file.toStdString();
    }

    static void touch(const QString& file)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir root;
    Settings settings{root.path()};
};

}  // namespace pj::test
