// Runs the content generator into a scratch folder and checks that what it
// writes is what the template and photo browsers can use: pictures that
// decode at photo size, mask containers whose masks fit their picture, and
// the same bytes on every run.

#include "library/MaskContainer.h"
#include "library/TemplateFiles.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// exitCode stays -1 when the generator fails to start, times out or crashes, so every test
// expecting 0, 1 or 2 fails in those cases.
struct RunResult {
    int exitCode = -1;
    QString errors;
};

// Starts the generator binary at the build-time path with the offscreen platform and waits up to
// 100 seconds. The result is filled only on a normal exit, and stderr is kept for the message
// checks.
RunResult RunGenerator(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(PJ_CONTENTGEN_PATH), arguments);
    RunResult result;
    if (!process.waitForFinished(100000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Only files directly in the folder are listed, sorted by name. A missing folder yields an empty
// list.
QStringList PicturesIn(const QString& folder)
{
    QStringList paths;
    for (const QFileInfo& info : QDir(folder).entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.bmp"),
                                                             QStringLiteral("*.png"), QStringLiteral("*.gif")},
                                                            QDir::Files, QDir::Name))
        paths << info.filePath();
    return paths;
}

// A mask pixel belongs to the hole when its blue byte is not 255.
std::vector<bool> HolePixels(const QImage& mask, qint64* count)
{
    // RGB32 gives one QRgb per pixel whatever format the PNG decoded to. The result is row-major
    // (index y * width + x), so masks of equal size can be compared index by index.
    const QImage rgb = mask.convertToFormat(QImage::Format_RGB32);
    std::vector<bool> inside(static_cast<size_t>(rgb.width()) * rgb.height());
    *count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const bool in = qBlue(row[x]) != 255;
            inside[static_cast<size_t>(y) * rgb.width() + x] = in;
            *count += in ? 1 : 0;
        }
    }
    return inside;
}

// PNG header: signature, IHDR length and type, width, height, bit depth, colour type.
bool IsRgb24Png(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The 26 bytes are the 8-byte signature, the IHDR length and type (type at offset 12), width
    // at 16, height at 20, bit depth at 24 and colour type at 25. Depth 8 with colour type 2 is
    // 8-bit truecolour without alpha, and a shorter file fails the size test.
    const QByteArray head = file.read(26);
    return head.size() == 26 && head.startsWith("\x89PNG\r\n\x1a\n") && head.mid(12, 4) == "IHDR"
        && static_cast<uchar>(head[24]) == 8 && static_cast<uchar>(head[25]) == 2;
}

QByteArray Digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A SHA-256 of the whole file lets two runs be compared byte for byte.
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class ContentGeneratorTest : public ::testing::Test {
protected:
    // The generator runs once for the whole suite, and every fixture test reads the same output
    // tree. If the scratch folder cannot be made, the ASSERT returns before the run.
    static void SetUpTestSuite()
    {
        output_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(output_->isValid());
        run_ = RunGenerator({output_->path()});
    }

    // Destroying the QTemporaryDir deletes the generated tree.
    static void TearDownTestSuite() { output_.reset(); }

    static QString Folder(const QString& name)
    {
        // An empty name yields PhotoTemplates itself, which the leftover-file test searches
        // recursively.
        return QDir(output_->path()).filePath(QStringLiteral("PhotoTemplates/") + name);
    }

    static QStringList Templates()
    {
        // MyPhoto is left out because photos carry no mask containers.
        return PicturesIn(Folder(QStringLiteral("MyTemplate"))) + PicturesIn(Folder(QStringLiteral("Fun")))
            + PicturesIn(Folder(QStringLiteral("Frames")));
    }

    static std::unique_ptr<QTemporaryDir> output_;
    static RunResult run_;
};

std::unique_ptr<QTemporaryDir> ContentGeneratorTest::output_;
RunResult ContentGeneratorTest::run_;

TEST_F(ContentGeneratorTest, RunSucceedsWithoutMessages)
{
    EXPECT_EQ(run_.exitCode, 0);
    // Qt may note its own start-up on stderr; the generator's complaints carry its name.
    EXPECT_FALSE(run_.errors.contains(QStringLiteral("picjester-contentgen"))) << run_.errors.toStdString();
}

TEST_F(ContentGeneratorTest, EveryTemplateFolderIsFilled)
{
    // The first listed folder is what a new user sees first: it must not be empty.
    EXPECT_GE(PicturesIn(Folder(QStringLiteral("MyTemplate"))).size(), 2);
    EXPECT_GE(PicturesIn(Folder(QStringLiteral("Fun"))).size(), 3);
    EXPECT_GE(PicturesIn(Folder(QStringLiteral("Frames"))).size(), 3);
    EXPECT_GE(Templates().size(), 8);
}

TEST_F(ContentGeneratorTest, EveryTemplateHasPhotoSizedPictureAndFittingMasks)
{
    const QStringList templates = Templates();
    ASSERT_FALSE(templates.isEmpty());
    // Indexed by record count, so index 0 stays unused. The ASSERT_GE/ASSERT_LE checks below keep
    // the increment inside the array.
    int holeCounts[4] = {0, 0, 0, 0};
    for (const QString& picturePath : templates) {
        SCOPED_TRACE(picturePath.toStdString());
        const QImage picture(picturePath);
        ASSERT_FALSE(picture.isNull());
        // Uses the longer side, so portrait and landscape pictures are both held to 1600 pixels.
        EXPECT_GE(std::max(picture.width(), picture.height()), 1600);

        const QString container = pj::MaskContainerPath(picturePath);
        ASSERT_TRUE(QFileInfo::exists(container));
        const pj::MaskContainerLayout layout = pj::ReadMaskContainerLayout(container);
        ASSERT_EQ(layout.status, pj::MaskContainerStatus::Ok);
        ASSERT_GE(layout.declaredRecords, 1);
        ASSERT_LE(layout.declaredRecords, 3);
        ++holeCounts[layout.declaredRecords];

        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        // The base name only gives MaskFilePath something to derive three mask names from. All
        // three slots are unpacked even when fewer records are declared.
        const QString base = scratch.filePath(QStringLiteral("unpacked.jpg"));
        QString maskPaths[3];
        for (int k = 0; k < 3; ++k)
            maskPaths[k] = pj::MaskFilePath(base, k + 1);
        ASSERT_EQ(pj::UnpackMaskContainer(container, maskPaths[0], maskPaths[1], maskPaths[2]),
                  pj::MaskContainerStatus::Ok);

        std::vector<std::vector<bool>> holes;
        std::vector<qint64> areas;
        for (int k = 0; k < layout.declaredRecords; ++k) {
            SCOPED_TRACE("hole " + std::to_string(k + 1));
            EXPECT_TRUE(IsRgb24Png(maskPaths[k]));
            const QImage mask(maskPaths[k], "PNG");
            ASSERT_FALSE(mask.isNull());
            // A mask must match its picture pixel for pixel, or the hole would land in the wrong
            // place.
            EXPECT_EQ(mask.size(), picture.size());
            qint64 area = 0;
            holes.push_back(HolePixels(mask, &area));
            areas.push_back(area);
            EXPECT_GT(area, 0) << "an empty mask";
            // A hole the user can see: at least one percent of the picture.
            EXPECT_GE(area * 100, static_cast<qint64>(picture.width()) * picture.height());
        }
        // Slots past the declared count must come out empty. QFileInfo also reports size 0 for a
        // file that does not exist.
        for (int k = layout.declaredRecords; k < 3; ++k)
            EXPECT_EQ(QFileInfo(maskPaths[k]).size(), 0);

        // Holes may touch at a soft edge, never cover one another.
        for (size_t a = 0; a < holes.size(); ++a)
            for (size_t b = a + 1; b < holes.size(); ++b) {
                if (holes[a].size() != holes[b].size())
                    continue;
                qint64 shared = 0;
                for (size_t i = 0; i < holes[a].size(); ++i)
                    shared += (holes[a][i] && holes[b][i]) ? 1 : 0;
                // Overlap must stay under 5% of the smaller hole. For holes of 40000 and 60000
                // pixels, at most 1999 shared pixels pass.
                EXPECT_LT(shared * 20, std::min(areas[a], areas[b]))
                    << "holes " << a + 1 << " and " << b + 1 << " share " << shared << " pixels";
            }
    }
    // The set mixes one, two and three holes.
    EXPECT_GT(holeCounts[1], 0);
    EXPECT_GT(holeCounts[2], 0);
    EXPECT_GT(holeCounts[3], 0);
}

TEST_F(ContentGeneratorTest, SomeHolesHaveSoftEdges)
{
    // Counts templates whose first mask has more than 20000 pixels with green strictly between 16
    // and 240.
    int soft = 0;
    for (const QString& picturePath : Templates()) {
        QTemporaryDir scratch;
        const QString mask1 = scratch.filePath(QStringLiteral("m1.png"));
        ASSERT_EQ(pj::UnpackMaskContainer(pj::MaskContainerPath(picturePath), mask1,
                                          scratch.filePath(QStringLiteral("m2.png")),
                                          scratch.filePath(QStringLiteral("m3.png"))),
                  pj::MaskContainerStatus::Ok);
        // Only the first hole of each template is examined.
        const QImage mask = QImage(mask1).convertToFormat(QImage::Format_RGB32);
        qint64 grey = 0;
        for (int y = 0; y < mask.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < mask.width(); ++x)
                grey += (qGreen(row[x]) > 16 && qGreen(row[x]) < 240) ? 1 : 0;
        }
        // More grey than antialiasing alone leaves along an edge.
        soft += grey > 20000 ? 1 : 0;
    }
    EXPECT_GE(soft, 3);
}

TEST_F(ContentGeneratorTest, NoTemporaryMaskFilesAreLeftBehind)
{
    QDirIterator it(Folder(QString()), {QStringLiteral("*.msk1"), QStringLiteral("*.msk2"), QStringLiteral("*.msk3")},
                    QDir::Files, QDirIterator::Subdirectories);
    // The streamed next() is evaluated only when the expectation fails, so it names the first
    // leftover file.
    EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
}

TEST_F(ContentGeneratorTest, PhotoFolderHoldsSamplePhotos)
{
    const QStringList photos = PicturesIn(Folder(QStringLiteral("MyPhoto")));
    EXPECT_GE(photos.size(), 6);
    for (const QString& path : photos) {
        SCOPED_TRACE(path.toStdString());
        const QImage photo(path);
        ASSERT_FALSE(photo.isNull());
        // Photos are held to a longer side between 1200 and 2000 pixels, and none may have a
        // container beside it.
        EXPECT_GE(std::max(photo.width(), photo.height()), 1200);
        EXPECT_LE(std::max(photo.width(), photo.height()), 2000);
        EXPECT_FALSE(QFileInfo::exists(pj::MaskContainerPath(path)));
    }
}

TEST_F(ContentGeneratorTest, RerunWritesIdenticalFiles)
{
    QTemporaryDir again;
    ASSERT_TRUE(again.isValid());
    // A name filter keeps the second run short: one template of each kind of
    // drawing (rotated holes, feathered holes, overlay) and two photos.
    const QStringList names = {QStringLiteral("passport"), QStringLiteral("love-ovals"), QStringLiteral("tabby-cat"),
                               QStringLiteral("beach")};
    // The second run goes to a fresh folder. Each file it writes is compared with the file at the
    // same relative path in the suite's full output.
    ASSERT_EQ(RunGenerator(QStringList{again.path()} + names).exitCode, 0);
    int compared = 0;
    QDirIterator it(again.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(again.path()).relativeFilePath(path);
        SCOPED_TRACE(relative.toStdString());
        EXPECT_EQ(Digest(path), Digest(QDir(output_->path()).filePath(relative)));
        ++compared;
    }
    // Two pictures with their containers and two photos: nothing else.
    EXPECT_EQ(compared, 2 * 2 + 2);
}

TEST(ContentGeneratorUsage, RefusesMissingOutputFolder)
{
    // Without an output folder argument the generator must exit with 2.
    EXPECT_EQ(RunGenerator({}).exitCode, 2);
}

TEST(ContentGeneratorUsage, ReportsAnOutputFolderItCannotCreate)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // A plain file where the output folder should be.
    const QString blocker = scratch.filePath(QStringLiteral("occupied"));
    // An empty file stands where the output folder would be created, so the generator is expected
    // to exit with 1 and print a message naming itself.
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const RunResult result = RunGenerator({blocker, QStringLiteral("tabby-cat")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.errors.contains(QStringLiteral("picjester-contentgen"))) << result.errors.toStdString();
}

}  // namespace
