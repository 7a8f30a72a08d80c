/*
 * Tests how the hole masks are loaded from the container file beside a template. Each of the three
 * holes first gets its own marker picture. A container is then written byte by byte, and the test
 * checks the status LoadHoleMasks returns, which holes it replaced and that no mask files are left
 * behind. The HoleMaskFiles fixture owns a temporary folder and a CompositionState, and points
 * CurrentMaskBase at a template name inside that folder, so the derived container and mask paths
 * all fall inside it. Two parameterised suites cover what a container holds and how a base name
 * maps to its container. The other tests check that stale mask files, an unwritable folder and a
 * base named like a mask file are all left untouched.
 */
#include "library/HoleMaskLoader.h"

#include "library/TemplateFiles.h"

#include "ContainerBytes.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

namespace pj {
namespace {

using test::containerBytes;
using test::le32;
using test::readFile;
using test::writeFile;

// Size of the template picture, the marker masks and the default container masks, so a mask drawn
// at the origin covers a hole exactly.
constexpr int kWidth = 40;
constexpr int kHeight = 30;

// A recognisable mask per hole, to tell "left as it was" from "reloaded".
QImage markerMask(int hole)
{
    // Light grey with a 6 x 6 mid-grey square at (8 * hole, 4 * hole): for hole 3 the square
    // covers x 24 to 29 and y 12 to 17. No two holes share it, and it differs from maskImage's
    // black and white, so a replaced mask always shows.
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    image.fill(QColor(230, 230, 230));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixel(8 * hole + x, 4 * hole + y, qRgb(128, 128, 128));
    return image;
}

// What drawing a mask picture at (0, 0) at its own size onto `under` gives.
QImage overlaid(const QImage& under, const QImage& mask)
{
    // Copies only the overlap. A 20 x 10 mask leaves the marker visible in rows 10 to 29, and a 60
    // x 50 mask is cut to 40 x 30, matching the two size cases below.
    QImage out = under.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < std::min(mask.height(), out.height()); ++y)
        for (int x = 0; x < std::min(mask.width(), out.width()); ++x)
            out.setPixel(x, y, mask.pixel(x, y));
    return out;
}

class HoleMaskFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        state_.TemplatePicture = Bitmap::createArgb(kWidth, kHeight);
        // Runs before the markers go in, so later checks compare against the markers and not
        // against whatever this call leaves in the masks.
        RecreateHoleMasks(state_);
        for (int hole = 1; hole <= kHoleCount; ++hole)
            state_.HoleMask[size_t(hole)] = Bitmap::fromRgb24(markerMask(hole));
        // The container and the mask file names are both derived from this base, so every file a
        // test reads or expects stays inside dir_.
        state_.CurrentMaskBase = dir_.filePath(QStringLiteral("cake.jpg"));
    }

    QString container() const { return MaskContainerPath(state_.CurrentMaskBase); }

    ::testing::AssertionResult holeIs(int hole, const QImage& expected)
    {
        const Bitmap& mask = state_.HoleMask[size_t(hole)];
        // A mask stored in another pixel format fails here, before the pixels are compared.
        if (mask.pixelFormat() != imaging::PixelFormat::Rgb24)
            return ::testing::AssertionFailure() << "hole " << hole << " is no longer a 24-bit bitmap";
        return test::imagesNear(mask.image(), expected);
    }

    ::testing::AssertionResult noMaskFilesLeft()
    {
        // Looks for every hole's mask file name, because loading must not leave behind even one of
        // them.
        for (int hole = 1; hole <= kHoleCount; ++hole)
            if (QFileInfo::exists(MaskFilePath(state_.CurrentMaskBase, hole)))
                return ::testing::AssertionFailure() << "mask file " << hole << " was left behind";
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir dir_;
    CompositionState state_;
};

// One record of a container to build.
struct RecordSpec {
    enum Kind { Png, Bmp, Empty, Garbage } kind = Png;
    QRect hole;
    QSize size{kWidth, kHeight};
    // The record's length prefix still states the full size, so a cut record makes the container
    // claim more bytes than it holds.
    int keepBytes = -1;  // cut the record (and the container) after this many bytes
};

RecordSpec png(QRect hole, QSize size = QSize(kWidth, kHeight), int keepBytes = -1)
{
    return RecordSpec{RecordSpec::Png, hole, size, keepBytes};
}
RecordSpec bmp(QRect hole)
{
    return RecordSpec{RecordSpec::Bmp, hole, QSize(kWidth, kHeight), -1};
}
RecordSpec emptyRecord()
{
    return RecordSpec{RecordSpec::Empty, QRect(), QSize(), -1};
}
RecordSpec garbageRecord()
{
    return RecordSpec{RecordSpec::Garbage, QRect(), QSize(), -1};
}

struct LoadCase {
    const char* name;
    std::vector<RecordSpec> records;
    int countByte;                 // -1: the number of records
    // Indexed by hole minus one; holes without an entry set to true must keep their markers.
    std::array<bool, 3> reloaded;  // which holes the container replaces
    MaskContainerStatus expected;
};

class LoadFromContainer : public HoleMaskFiles, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadFromContainer, ReplacesReadableHolesAndKeepsTheRest)
{
    const LoadCase& c = GetParam();
    // One picture per record, kept null for empty and garbage records, so pictures[hole - 1] lines
    // up with the record for that hole.
    std::vector<QImage> pictures;
    QByteArray bytes;
    for (const RecordSpec& r : c.records) {
        QByteArray record;
        pictures.push_back(QImage());
        if (r.kind == RecordSpec::Png) {
            pictures.back() = test::maskImage(r.size.width(), r.size.height(), r.hole);
            record = test::pngBytes(pictures.back());
        } else if (r.kind == RecordSpec::Bmp) {
            pictures.back() = test::maskImage(r.size.width(), r.size.height(), r.hole);
            QBuffer buffer(&record);
            buffer.open(QIODevice::WriteOnly);
            pictures.back().save(&buffer, "BMP");
        } else if (r.kind == RecordSpec::Garbage) {
            record = QByteArray("this is not a picture");
        }
        // The prefix always gives the uncut size; only the bytes after it are shortened.
        bytes += le32(qint32(record.size()));
        bytes += r.keepBytes >= 0 ? record.left(r.keepBytes) : record;
    }
    // The count byte follows the last record; a negative countByte means the number of records
    // actually written.
    bytes.append(char(c.countByte >= 0 ? c.countByte : int(c.records.size())));
    ASSERT_TRUE(writeFile(container(), bytes));

    EXPECT_EQ(LoadHoleMasks(state_), c.expected);

    for (int hole = 1; hole <= kHoleCount; ++hole) {
        // A replaced hole shows the record's picture drawn over its marker; any other hole must
        // still equal its marker.
        const QImage expected = c.reloaded[size_t(hole - 1)]
            ? overlaid(markerMask(hole), pictures[size_t(hole - 1)])
            : markerMask(hole);
        EXPECT_TRUE(holeIs(hole, expected)) << "hole " << hole;
    }
    EXPECT_TRUE(noMaskFilesLeft());
    EXPECT_TRUE(QFileInfo::exists(container())) << "the container itself must stay";
}

const QRect kHole1(2, 3, 10, 8), kHole2(15, 12, 6, 9), kHole3(30, 20, 10, 10);

// Only a count byte or a length prefix that runs past the file's end gives ContainerDamaged;
// records read before that point still replace their holes. Empty, undecodable or BMP records just
// leave their own hole and the following records keep their places. A count byte of 200 over three
// records still reads three and gives Ok.
INSTANTIATE_TEST_SUITE_P(
    Containers, LoadFromContainer,
    ::testing::Values(
        LoadCase{"three_masks", {png(kHole1), png(kHole2), png(kHole3)}, -1,
                 {true, true, true}, MaskContainerStatus::Ok},
        LoadCase{"one_record_keeps_holes_two_and_three", {png(kHole1)}, -1, {true, false, false},
                 MaskContainerStatus::Ok},
        LoadCase{"empty_hole_two_record_keeps_hole_three_in_place",
                 {png(kHole1), emptyRecord(), png(kHole3)}, -1, {true, false, true},
                 MaskContainerStatus::Ok},
        LoadCase{"record_that_does_not_decode_keeps_its_hole",
                 {png(kHole1), garbageRecord()}, -1, {true, false, false}, MaskContainerStatus::Ok},
        LoadCase{"record_that_is_not_png_keeps_its_hole", {png(kHole1), bmp(kHole2)}, -1,
                 {true, false, false}, MaskContainerStatus::Ok},
        LoadCase{"count_byte_200_reads_three",
                 {png(kHole1), png(kHole2), png(kHole3)}, 200,
                 {true, true, true}, MaskContainerStatus::Ok},
        LoadCase{"smaller_mask_draws_unscaled_at_the_origin", {png(QRect(1, 1, 4, 4), QSize(20, 10))},
                 -1, {true, false, false}, MaskContainerStatus::Ok},
        LoadCase{"larger_mask_is_clipped", {png(QRect(35, 25, 20, 20), QSize(60, 50))}, -1,
                 {true, false, false}, MaskContainerStatus::Ok},
        LoadCase{"count_claims_more_records_than_exist", {png(kHole1)}, 3, {true, false, false},
                 MaskContainerStatus::ContainerDamaged},
        LoadCase{"second_record_cut_short",
                 {png(kHole1), png(kHole2, QSize(kWidth, kHeight), 40)}, -1,
                 {true, false, false}, MaskContainerStatus::ContainerDamaged},
        LoadCase{"first_record_cut_short",
                 {png(kHole1, QSize(kWidth, kHeight), 30)}, -1,
                 {false, false, false}, MaskContainerStatus::ContainerDamaged}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(HoleMaskFiles, NoContainerLeavesMasksAsTheyWere)
{
    // With no container file present, nothing is loaded and the folder stays empty.
    EXPECT_EQ(LoadHoleMasks(state_), MaskContainerStatus::ContainerMissing);
    for (int hole = 1; hole <= kHoleCount; ++hole)
        EXPECT_TRUE(holeIs(hole, markerMask(hole))) << "hole " << hole;
    EXPECT_TRUE(test::filesIn(dir_.path()).isEmpty()) << "files were created without a container";
}

TEST_F(HoleMaskFiles, EmptyMaskBaseLooksForNothing)
{
    // An empty base finds no container, so the status is ContainerMissing and hole 1 keeps its
    // marker.
    state_.CurrentMaskBase.clear();
    EXPECT_EQ(LoadHoleMasks(state_), MaskContainerStatus::ContainerMissing);
    EXPECT_TRUE(holeIs(1, markerMask(1)));
}

TEST_F(HoleMaskFiles, StaleMaskFilesAreNeitherLoadedNorTouched)
{
    // The container holds only hole 1, so holes 2 and 3 must keep their markers even though
    // full-hole files with their names exist.
    ASSERT_TRUE(writeFile(container(), containerBytes({test::maskPng(kWidth, kHeight, kHole1)})));
    // Files named like the old temporaries, maybe the user's own: the masks
    // come from the container alone and the files stay as they are.
    const QByteArray stale = test::maskPng(kWidth, kHeight, QRect(0, 0, kWidth, kHeight));
    for (int hole = 1; hole <= kHoleCount; ++hole)
        ASSERT_TRUE(writeFile(MaskFilePath(state_.CurrentMaskBase, hole), stale));

    EXPECT_EQ(LoadHoleMasks(state_), MaskContainerStatus::Ok);
    EXPECT_TRUE(holeIs(1, test::maskImage(kWidth, kHeight, kHole1)));
    EXPECT_TRUE(holeIs(2, markerMask(2)));
    EXPECT_TRUE(holeIs(3, markerMask(3)));
    for (int hole = 1; hole <= kHoleCount; ++hole)
        EXPECT_EQ(readFile(MaskFilePath(state_.CurrentMaskBase, hole)), stale) << "hole " << hole;
}

TEST_F(HoleMaskFiles, LoadingWritesNothingBesideTheTemplate)
{
    ASSERT_TRUE(writeFile(container(), containerBytes({test::maskPng(kWidth, kHeight, kHole1),
                                                       test::maskPng(kWidth, kHeight, kHole2)})));
    // A folder the user cannot write to. Root may write anyway, so what
    // counts is that no file appears.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QStringList before = test::filesIn(dir_.path());
    // The folder's modification time catches a file that was created and then deleted again, which
    // comparing the file list alone would miss.
    const QDateTime modified = QFileInfo(dir_.path()).lastModified();

    EXPECT_EQ(LoadHoleMasks(state_), MaskContainerStatus::Ok);

    EXPECT_EQ(test::filesIn(dir_.path()), before);
    EXPECT_EQ(QFileInfo(dir_.path()).lastModified(), modified) << "something was created and deleted";
    // Write permission is given back before the remaining checks so the temporary folder can be
    // removed.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(holeIs(1, test::maskImage(kWidth, kHeight, kHole1)));
    EXPECT_TRUE(holeIs(2, test::maskImage(kWidth, kHeight, kHole2)));
}

TEST_F(HoleMaskFiles, FreshTemplateMasksGetTheirHoles)
{
    // After this, hole 3 has no record in the container and must stay plain white, the same as a
    // mask with no hole.
    RecreateHoleMasks(state_);  // white, as after a template load
    ASSERT_TRUE(writeFile(container(), containerBytes({test::maskPng(kWidth, kHeight, kHole1),
                                                       test::maskPng(kWidth, kHeight, kHole2)})));
    EXPECT_EQ(LoadHoleMasks(state_), MaskContainerStatus::Ok);
    EXPECT_TRUE(holeIs(1, test::maskImage(kWidth, kHeight, kHole1)));
    EXPECT_TRUE(holeIs(2, test::maskImage(kWidth, kHeight, kHole2)));
    EXPECT_TRUE(holeIs(3, test::maskImage(kWidth, kHeight, QRect())));
}

struct BaseCase {
    const char* name;
    // Tests that the base's extension is replaced by .pjt, or .pjt is added when the base has
    // none. A dot in a folder name does not count as an extension, and a base that already ends in
    // .pjt is the container itself.
    const char* base;       // relative to the temporary folder
    const char* container;  // where the container must then lie
    const char* maskFile1;
};

class MaskBaseNames : public HoleMaskFiles, public ::testing::WithParamInterface<BaseCase> {};

TEST_P(MaskBaseNames, FindTheContainerByTheExtensionRule)
{
    const BaseCase& c = GetParam();
    state_.CurrentMaskBase = dir_.filePath(QString::fromUtf8(c.base));
    const QString containerPath = dir_.filePath(QString::fromUtf8(c.container));
    // Creates the subfolder that the base names, since the temporary folder starts empty.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(containerPath).path()));
    ASSERT_TRUE(writeFile(containerPath, containerBytes({test::maskPng(kWidth, kHeight, kHole1)})));

    EXPECT_EQ(LoadHoleMasks(state_), MaskContainerStatus::Ok);
    EXPECT_TRUE(holeIs(1, test::maskImage(kWidth, kHeight, kHole1)));
    // maskFile1 is the hole 1 mask file name for this base; loading must not create it.
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QString::fromUtf8(c.maskFile1))));
    EXPECT_TRUE(QFileInfo::exists(containerPath));
}

INSTANTIATE_TEST_SUITE_P(
    Bases, MaskBaseNames,
    ::testing::Values(BaseCase{"folder_template", "Party/cake.jpg", "Party/cake.pjt", "Party/cake.msk1"},
                      BaseCase{"dotted_folder_extensionless_base", "a.b/pic", "a.b/pic.pjt", "a.b/pic.msk1"},
                      BaseCase{"listed_template_value", "Mask/7.pjt", "Mask/7.pjt", "Mask/7.msk1"},
                      BaseCase{"listed_template_without_value", "Mask/0", "Mask/0.pjt", "Mask/0.msk1"}),
    [](const ::testing::TestParamInfo<BaseCase>& info) { return std::string(info.param.name); });

TEST_F(HoleMaskFiles, BaseNamedLikeAMaskFileKeepsItsOwnFile)
{
    // The base itself ends in .msk1, so its own file has a name that looks like a mask file, and
    // loading from the derived container must not overwrite or remove it.
    state_.CurrentMaskBase = dir_.filePath(QStringLiteral("odd.msk1"));
    ASSERT_TRUE(writeFile(state_.CurrentMaskBase, QByteArray("the user's own file")));
    ASSERT_TRUE(writeFile(container(), containerBytes({test::maskPng(kWidth, kHeight, kHole1)})));

    EXPECT_EQ(LoadHoleMasks(state_), MaskContainerStatus::Ok);
    EXPECT_EQ(readFile(state_.CurrentMaskBase), QByteArray("the user's own file"));
    EXPECT_TRUE(holeIs(1, test::maskImage(kWidth, kHeight, kHole1)));
}

}  // namespace
}  // namespace pj
