/*
 * Tests packing up to three mask files into one container and unpacking it again, along with the
 * layout reader and the per-record PNG check. Each test gets a new temporary folder from
 * ContainerFiles, where the container is cake.pjt and the masks for holes 1 to 3 are cake.msk1 to
 * cake.msk3. The expected format is a 4-byte little-endian length before each record and one count
 * byte after the last record. Expected containers are built with containerBytes and compared byte
 * for byte. Failure tests check two things: a failed pack leaves the previous container as it was,
 * and a damaged container yields only whole records, with the other mask files left empty.
 */
#include "library/MaskContainer.h"

#include "ContainerBytes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <limits>
#include <vector>

namespace pj {
namespace {

using test::containerBytes;
using test::le32;
using test::patternBytes;
using test::readFile;
using test::writeFile;

// Each test gets its own fixture instance, so each test starts with an empty QTemporaryDir, which
// is removed when the fixture is destroyed.
class ContainerFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString container() const { return path(QStringLiteral("cake.pjt")); }
    // Holes are numbered from 1, so mask(3) names cake.msk3 in the test folder.
    QString mask(int hole) const { return path(QStringLiteral("cake.msk%1").arg(hole)); }

    // Always unpacks into the three default mask names; tests that need other targets call
    // UnpackMaskContainer directly.
    MaskContainerStatus unpack() { return UnpackMaskContainer(container(), mask(1), mask(2), mask(3)); }

    QTemporaryDir dir_;
};

// --- Packing -------------------------------------------------------------

struct PackCase {
    const char* name;
    std::vector<int> sizes;  // per hole; -1: path left empty (no mask for that hole)
};

// Builds one record per hole. A negative size gives an empty QByteArray; any other size gives
// patternBytes with second argument k*17, that is 0, 17 and 34 for holes 1 to 3.
std::vector<QByteArray> recordsFor(const std::vector<int>& sizes)
{
    std::vector<QByteArray> records;
    for (size_t k = 0; k < sizes.size(); ++k)
        records.push_back(sizes[k] < 0 ? QByteArray() : patternBytes(sizes[k], int(k) * 17));
    return records;
}

class PackLayout : public ContainerFiles, public ::testing::WithParamInterface<PackCase> {};

TEST_P(PackLayout, WritesLengthPrefixedRecordsAndCountLast)
{
    const PackCase& c = GetParam();
    const std::vector<QByteArray> records = recordsFor(c.sizes);
    // Holes with size -1, and any holes past the end of sizes, keep a default empty QString, so
    // PackMaskContainer sees no mask for them.
    std::array<QString, 3> paths;
    for (size_t k = 0; k < c.sizes.size(); ++k) {
        if (c.sizes[k] < 0)
            continue;
        paths[k] = mask(int(k) + 1);
        ASSERT_TRUE(writeFile(paths[k], records[k]));
    }

    ASSERT_EQ(PackMaskContainer(container(), paths[0], paths[1], paths[2]), MaskContainerStatus::Ok);

    // A hole without a mask before a later one is an empty record.
    const QByteArray expected = containerBytes(records);
    const QByteArray actual = readFile(container());
    // The size is asserted first, so a length mismatch stops the test before the full byte
    // comparison runs.
    ASSERT_EQ(actual.size(), expected.size());
    EXPECT_TRUE(actual == expected) << "container bytes differ from the layout";
}

// The sizes 1024 and 1025 sit on either side of what the case names call one block, and 2050 and
// 3000 go past two. The last argument names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Records, PackLayout,
    ::testing::Values(PackCase{"one_record", {300}},
                      PackCase{"record_of_exactly_one_block", {1024}},
                      PackCase{"record_of_one_block_and_one_byte", {1025}},
                      PackCase{"empty_mask_file", {0}},
                      PackCase{"two_records_spanning_blocks", {10, 2050}},
                      PackCase{"three_records", {5, 3000, 7}},
                      PackCase{"hole_two_empty_keeps_hole_three_in_place", {40, -1, 60}}),
    [](const ::testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

// Traced for 1024 bytes: the bytes 00 04 00 00 read little-endian are 0x400 = 1024. Then come 1024
// data bytes, then the count byte at index 4 + 1024 = 1028, for 1029 bytes in all.
TEST_F(ContainerFiles, RecordOfExactly1024BytesIsLengthThenOneBlockThenCount)
{
    const QByteArray data = patternBytes(1024);
    ASSERT_TRUE(writeFile(mask(1), data));
    ASSERT_EQ(PackMaskContainer(container(), mask(1), QString(), QString()), MaskContainerStatus::Ok);

    const QByteArray bytes = readFile(container());
    ASSERT_EQ(bytes.size(), 4 + 1024 + 1);
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("00040000"));  // 1024, little-endian
    EXPECT_TRUE(bytes.mid(4, 1024) == data);
    EXPECT_EQ(bytes.at(1028), char(1));
}

struct PackFailureCase {
    const char* name;
    // Which of the three mask paths to use: "ok" (a real file), "missing",
    // "folder", "" (no mask).
    std::array<const char*, 3> masks;
    MaskContainerStatus expected;
};

class PackFailure : public ContainerFiles, public ::testing::WithParamInterface<PackFailureCase> {};

// Before packing, each case puts a valid one-record container in place (77 bytes of data). The
// test then demands that the file is unchanged after the failed pack.
TEST_P(PackFailure, KeepsTheOldContainer)
{
    const PackFailureCase& c = GetParam();
    const QByteArray old = containerBytes({patternBytes(77)});
    ASSERT_TRUE(writeFile(container(), old));

    std::array<QString, 3> paths;
    for (size_t k = 0; k < 3; ++k) {
        // A "missing" entry gets a path, but no file is written there; only "ok" and "folder"
        // create something on disk.
        const QString kind = QString::fromLatin1(c.masks[k]);
        if (kind.isEmpty())
            continue;
        paths[k] = mask(int(k) + 1);
        if (kind == QLatin1String("ok")) {
            ASSERT_TRUE(writeFile(paths[k], patternBytes(500)));
        } else if (kind == QLatin1String("folder")) {
            // mkdir takes a name relative to the test folder, so the folder is created under the
            // mask's own name, for example cake.msk2.
            ASSERT_TRUE(QDir(dir_.path()).mkdir(QFileInfo(paths[k]).fileName()));
        }
    }

    // In mask_three_missing_after_good_ones, holes 1 and 2 are readable and hole 3 is missing. The
    // pack must still fail as MaskMissing and keep the old container, so a fault found late leaves
    // no partial output.
    EXPECT_EQ(PackMaskContainer(container(), paths[0], paths[1], paths[2]), c.expected);
    EXPECT_TRUE(readFile(container()) == old) << "the old container was changed";
    // No temporary file is left beside it.
    for (const QString& name : test::filesIn(dir_.path()))
        EXPECT_TRUE(name == QLatin1String("cake.pjt") || name.startsWith(QLatin1String("cake.msk")))
            << "stray file " << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PackFailure,
    ::testing::Values(
        PackFailureCase{"no_mask_one_path", {"", "ok", ""}, MaskContainerStatus::InvalidArgument},
        PackFailureCase{"mask_one_missing", {"missing", "", ""}, MaskContainerStatus::MaskMissing},
        PackFailureCase{"mask_three_missing_after_good_ones", {"ok", "ok", "missing"}, MaskContainerStatus::MaskMissing},
        PackFailureCase{"mask_two_is_a_folder", {"ok", "folder", ""}, MaskContainerStatus::MaskMissing}),
    [](const ::testing::TestParamInfo<PackFailureCase>& info) { return std::string(info.param.name); });

TEST_F(ContainerFiles, MaskLongerThanASigned32BitLengthIsRefused)
{
    const QByteArray old = containerBytes({patternBytes(9)});
    ASSERT_TRUE(writeFile(container(), old));
    // resize extends the file to 2^31 bytes, one more than a signed 32-bit length can hold.
    QFile big(mask(1));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Sparse: costs no disk space, but its length does not fit the format.
    if (!big.resize(qint64(std::numeric_limits<qint32>::max()) + 1))
        GTEST_SKIP() << "the temporary folder cannot hold a 2 GB sparse file";
    big.close();

    // The length check must refuse the mask as MaskTooLarge and leave the previous
    // nine-byte-record container in place.
    EXPECT_EQ(PackMaskContainer(container(), mask(1), QString(), QString()), MaskContainerStatus::MaskTooLarge);
    EXPECT_TRUE(readFile(container()) == old);
}

TEST_F(ContainerFiles, UnreadableMaskFailsThePack)
{
    const QByteArray old = containerBytes({patternBytes(9)});
    ASSERT_TRUE(writeFile(container(), old));
    ASSERT_TRUE(writeFile(mask(1), patternBytes(100)));
    // An empty Permissions value clears every read and write bit on the mask file.
    ASSERT_TRUE(QFile::setPermissions(mask(1), QFileDevice::Permissions()));
    QFile probe(mask(1));
    // If the file still opens, the current user or file system ignores these bits, so no
    // unreadable mask can be made and the test is skipped.
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "file permissions do not stop this user from reading";

    EXPECT_EQ(PackMaskContainer(container(), mask(1), QString(), QString()), MaskContainerStatus::MaskUnreadable);
    EXPECT_TRUE(readFile(container()) == old);
}

// CopyMaskRecord copies length bytes starting at offset from source to target. With a 50-byte
// source, {10, 40} ends exactly at byte 50 and succeeds; {10, 41} would need byte 51 and fails.
TEST(MaskRecordCopy, RecordPastTheEndOfTheDeviceFails)
{
    QByteArray bytes = patternBytes(50);
    QBuffer source(&bytes);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray copied;
    QBuffer target(&copied);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));

    EXPECT_TRUE(CopyMaskRecord(source, MaskRecord{10, 40}, target));
    EXPECT_TRUE(copied == bytes.mid(10, 40));
    EXPECT_FALSE(CopyMaskRecord(source, MaskRecord{10, 41}, target));
    // A negative length is refused as well, even at offset 0.
    EXPECT_FALSE(CopyMaskRecord(source, MaskRecord{0, -1}, target));
}

TEST_F(ContainerFiles, ContainerThatCannotBeCreatedIsReported)
{
    ASSERT_TRUE(writeFile(mask(1), patternBytes(10)));
    // The parent folders are never created, so opening the container fails. The test then checks
    // that no file appears at that path.
    const QString inMissingFolder = path(QStringLiteral("no/such/folder/cake.pjt"));
    EXPECT_EQ(PackMaskContainer(inMissingFolder, mask(1), QString(), QString()), MaskContainerStatus::WriteFailed);
    EXPECT_FALSE(QFileInfo::exists(inMissingFolder));
}

// --- Unpacking -----------------------------------------------------------

struct UnpackCase {
    const char* name;
    QByteArray container;
    std::array<QByteArray, 3> expectedMasks;
};

class UnpackRecords : public ContainerFiles, public ::testing::WithParamInterface<UnpackCase> {};

// Each case first fills all three mask files with stale bytes. It then requires every mask file to
// exist afterwards with exactly the expected contents, which may be empty.
TEST_P(UnpackRecords, WritesEachRecordAndEmptiesTheOtherMaskFiles)
{
    const UnpackCase& c = GetParam();
    ASSERT_TRUE(writeFile(container(), c.container));
    // Stale mask files from an earlier run are overwritten.
    for (int hole = 1; hole <= 3; ++hole)
        ASSERT_TRUE(writeFile(mask(hole), QByteArray("stale mask bytes")));

    EXPECT_EQ(unpack(), MaskContainerStatus::Ok);
    for (int hole = 1; hole <= 3; ++hole) {
        ASSERT_TRUE(QFileInfo::exists(mask(hole))) << "mask file " << hole << " was not created";
        const QByteArray got = readFile(mask(hole));
        EXPECT_EQ(got.size(), c.expectedMasks[size_t(hole - 1)].size()) << "hole " << hole;
        EXPECT_TRUE(got == c.expectedMasks[size_t(hole - 1)]) << "hole " << hole;
    }
}

// The record sizes are 300, 1024 and 2049. kB is exactly 1024 bytes and kC is just past 2048.
const QByteArray kA = patternBytes(300, 1);
const QByteArray kB = patternBytes(1024, 2);
const QByteArray kC = patternBytes(2049, 3);

// The count-byte cases show how unpack uses that byte: a count of 200 over three records still
// writes all three, a count of 1 writes only the first, and a count of 0 leaves every mask empty.
INSTANTIATE_TEST_SUITE_P(
    Containers, UnpackRecords,
    ::testing::Values(
        UnpackCase{"one_record_leaves_masks_two_and_three_empty", containerBytes({kA}), {kA, "", ""}},
        UnpackCase{"record_of_exactly_one_block", containerBytes({kB}), {kB, "", ""}},
        UnpackCase{"zero_length_record_gives_empty_file", containerBytes({QByteArray()}), {"", "", ""}},
        UnpackCase{"three_records", containerBytes({kA, kB, kC}), {kA, kB, kC}},
        UnpackCase{"empty_hole_two_record_keeps_hole_three", containerBytes({kA, QByteArray(), kC}), {kA, "", kC}},
        UnpackCase{"count_byte_200_reads_three_records", containerBytes({kA, kB, kC}, 200), {kA, kB, kC}},
        UnpackCase{"count_byte_1_ignores_later_records", containerBytes({kA, kB}, 1), {kA, "", ""}},
        UnpackCase{"count_byte_0_means_no_records", containerBytes({kA}, 0), {"", "", ""}}),
    [](const ::testing::TestParamInfo<UnpackCase>& info) { return std::string(info.param.name); });

// Damaged containers: only records lying wholly inside the file reach a mask
// file; the others stay empty so that their holes keep their masks.
struct DamagedCase {
    const char* name;
    QByteArray container;
    std::array<QByteArray, 3> expectedMasks;
};

class DamagedContainer : public ContainerFiles, public ::testing::WithParamInterface<DamagedCase> {};

// In every damaged case, unpack must report ContainerDamaged yet still create all three mask
// files.
TEST_P(DamagedContainer, WritesOnlyIntactRecords)
{
    const DamagedCase& c = GetParam();
    ASSERT_TRUE(writeFile(container(), c.container));

    EXPECT_EQ(unpack(), MaskContainerStatus::ContainerDamaged);
    for (int hole = 1; hole <= 3; ++hole) {
        const QByteArray got = readFile(mask(hole));
        ASSERT_FALSE(got.isNull()) << "mask file " << hole << " was not created";
        // A mask written from a container can never be larger than the container itself, so a
        // larger file would mean bytes came from outside it.
        EXPECT_LE(got.size(), c.container.size()) << "hole " << hole;
        EXPECT_TRUE(got == c.expectedMasks[size_t(hole - 1)]) << "hole " << hole << ": " << got.size() << " bytes";
    }
}

// Traces of the cases: cut_inside_the_first_length holds only two of the four length bytes.
// length_runs_into_the_count_byte claims 301 bytes where only 300 plus the count byte follow, so
// the record would swallow the count. In third_length_cut, chopped(1) drops the count byte of a
// valid two-record container, and two stray length bytes and a count of 3 follow.
INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedContainer,
    ::testing::Values(
        DamagedCase{"empty_file", QByteArray(), {"", "", ""}},
        DamagedCase{"cut_inside_the_first_length", QByteArray::fromHex("2c01") + char(1), {"", "", ""}},
        DamagedCase{"cut_inside_the_first_record", le32(300) + kA.left(120) + char(1), {"", "", ""}},
        DamagedCase{"huge_length", le32(std::numeric_limits<qint32>::max()) + kA + char(1), {"", "", ""}},
        DamagedCase{"negative_length", le32(-5) + kA + char(1), {"", "", ""}},
        DamagedCase{"length_runs_into_the_count_byte", le32(301) + kA + char(1), {"", "", ""}},
        DamagedCase{"count_claims_more_records_than_exist", containerBytes({kA}, 3), {kA, "", ""}},
        DamagedCase{"second_record_cut_short", le32(300) + kA + le32(1024) + kB.left(1000) + char(2), {kA, "", ""}},
        DamagedCase{"third_length_cut", containerBytes({kA, kB}).chopped(1) + QByteArray::fromHex("0102") + char(3),
                    {kA, kB, ""}}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// The masks here are real PNG files, so the cuts hit realistic record sizes rather than patterned
// bytes.
TEST_F(ContainerFiles, TruncatedRealContainerNeverYieldsAPartialRecord)
{
    const std::array<QByteArray, 3> masks{test::maskPng(64, 48, QRect(5, 5, 20, 10)),
                                          test::maskPng(64, 48, QRect(30, 20, 10, 25)),
                                          test::maskPng(64, 48, QRect(0, 40, 64, 8))};
    const QByteArray whole = containerBytes({masks[0], masks[1], masks[2]});
    // With l1 and l2 as the first two record sizes, 4 + l1 is where the second length starts and 8
    // + l1 + l2 is where the third starts. The last two cuts drop the final record byte, and then
    // only the count byte.
    const int l1 = int(masks[0].size()), l2 = int(masks[1].size());
    // Cuts inside each length, inside each record and just before the count.
    const std::vector<int> cuts{1, 3, 4 + l1 / 2, 4 + l1 + 2, 8 + l1 + l2 / 3, 8 + l1 + l2 + 1,
                                int(whole.size()) - 2, int(whole.size()) - 1};
    // Each cut overwrites the same container and mask files, so every round's results replace the
    // previous round's.
    for (int cut : cuts) {
        SCOPED_TRACE(cut);
        const QByteArray truncated = whole.left(cut);
        ASSERT_TRUE(writeFile(container(), truncated));
        const MaskContainerStatus status = unpack();
        // Some cuts, such as one that drops only the count byte, may still unpack cleanly, so both
        // statuses are accepted. The mask contents are checked either way.
        EXPECT_TRUE(status == MaskContainerStatus::ContainerDamaged || status == MaskContainerStatus::Ok);
        for (int hole = 1; hole <= 3; ++hole) {
            const QByteArray got = readFile(mask(hole));
            ASSERT_FALSE(got.isNull()) << "hole " << hole;
            EXPECT_LE(got.size(), truncated.size()) << "hole " << hole;
            // Each mask must be empty or exactly its own whole record; any prefix or mix of
            // records fails.
            EXPECT_TRUE(got.isEmpty() || got == masks[size_t(hole - 1)])
                << "hole " << hole << " got " << got.size() << " bytes that are not its whole record";
        }
    }
}

TEST_F(ContainerFiles, MissingContainerLeavesMaskFilesAlone)
{
    ASSERT_TRUE(writeFile(mask(1), QByteArray("earlier")));
    EXPECT_EQ(unpack(), MaskContainerStatus::ContainerMissing);
    EXPECT_EQ(readFile(mask(1)), QByteArray("earlier"));
    // A missing container stops the unpack before any mask file is written or created.
    EXPECT_FALSE(QFileInfo::exists(mask(2)));
}

TEST_F(ContainerFiles, MaskPathNamingTheContainerIsRefused)
{
    const QByteArray bytes = containerBytes({kA});
    ASSERT_TRUE(writeFile(container(), bytes));
    // The hole 2 target names the container itself, which would overwrite the source. The call is
    // refused before anything is written: the container is unchanged and mask 1 is not created.
    EXPECT_EQ(UnpackMaskContainer(container(), mask(1), container(), mask(3)), MaskContainerStatus::InvalidArgument);
    EXPECT_TRUE(readFile(container()) == bytes);
    EXPECT_FALSE(QFileInfo::exists(mask(1)));
}

TEST_F(ContainerFiles, LinkUnderAMaskNameIsReplacedNotWrittenThrough)
{
    ASSERT_TRUE(writeFile(container(), containerBytes({kA})));
    const QString precious = path(QStringLiteral("precious.txt"));
    ASSERT_TRUE(writeFile(precious, QByteArray("keep me")));
    // mask(2) becomes a link to precious.txt. A plain write through that name would overwrite
    // precious.txt.
    ASSERT_TRUE(QFile::link(precious, mask(2)));

    EXPECT_EQ(unpack(), MaskContainerStatus::Ok);
    EXPECT_EQ(readFile(precious), QByteArray("keep me"));
    // The one-record container leaves hole 2 without a record. Its name must end up as an ordinary
    // empty file, with the link removed and its target untouched.
    EXPECT_FALSE(QFileInfo(mask(2)).isSymLink());
    EXPECT_EQ(readFile(mask(2)).size(), 0);
}

// A round trip with hole 2 left out: the empty path packs as an empty record, so hole 3's mask
// still comes back in hole 3.
TEST_F(ContainerFiles, PackedMasksUnpackToTheSameBytes)
{
    const std::array<QByteArray, 3> masks{test::maskPng(40, 30, QRect(1, 1, 5, 5)), QByteArray(),
                                          test::maskPng(40, 30, QRect(20, 10, 8, 8))};
    const QString source1 = path(QStringLiteral("in1.png")), source3 = path(QStringLiteral("in3.png"));
    ASSERT_TRUE(writeFile(source1, masks[0]));
    ASSERT_TRUE(writeFile(source3, masks[2]));

    ASSERT_EQ(PackMaskContainer(container(), source1, QString(), source3), MaskContainerStatus::Ok);
    ASSERT_EQ(unpack(), MaskContainerStatus::Ok);
    for (int hole = 1; hole <= 3; ++hole)
        EXPECT_TRUE(readFile(mask(hole)) == masks[size_t(hole - 1)]) << "hole " << hole;
}

// --- Layout --------------------------------------------------------------

TEST_F(ContainerFiles, LayoutNamesTheDamage)
{
    // The second length claims 5000 bytes, but only kB's 1024 bytes and the count byte follow. So
    // only record 1 is intact.
    ASSERT_TRUE(writeFile(container(), le32(300) + kA + le32(5000) + kB + char(2)));
    const MaskContainerLayout layout = ReadMaskContainerLayout(container());
    EXPECT_EQ(layout.status, MaskContainerStatus::ContainerDamaged);
    EXPECT_EQ(layout.countByte, 2);
    ASSERT_EQ(layout.records.size(), 1u);
    // Record 1's data starts at offset 4, just past its length field.
    EXPECT_EQ(layout.records[0].offset, 4);
    EXPECT_EQ(layout.records[0].length, 300);
    // The problem text names the record that failed, counting from 1.
    EXPECT_TRUE(layout.problem.contains(QLatin1String("record 2"))) << layout.problem.toStdString();
}

TEST_F(ContainerFiles, LayoutOfMissingContainer)
{
    EXPECT_EQ(ReadMaskContainerLayout(container()).status, MaskContainerStatus::ContainerMissing);
}

}  // namespace
}  // namespace pj

namespace pj {
namespace {

// A record is judged from its PNG header: sides up to 2^31 each must not
// overflow the bound on its length (found by fuzzing).
TEST(MaskRecordCheck, HeaderSidesOfAnySizeAreJudgedWithoutOverflow)
{
    // Each case builds a PNG with the given IHDR sides and optional trailing bytes, packs it as
    // the only record, and checks it against a 64x48 template.
    struct Case {
        quint32 width, height;
        int extraBytes;
        MaskRecordCheck check;
    };
    for (const Case& c : {Case{0x7FFFFFFF, 0x7FFFFFFF, 0, MaskRecordCheck::LargerThanTemplate},
                          Case{1549556828, 0x7FFFFFFF, 0, MaskRecordCheck::LargerThanTemplate},
                          Case{20, 10, 0, MaskRecordCheck::Ok},
                          Case{20, 10, 3 * 1024 * 1024, MaskRecordCheck::TooLong}}) {
        SCOPED_TRACE(c.width);
        // A minimal PNG: the signature, then an IHDR chunk with length 13, its type, eight bytes
        // for width and height, a bit depth of 8, four zero bytes for colour type and methods, and
        // four zero bytes in the CRC place.
        QByteArray png = QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR") + QByteArray(8, '\0') +
                         QByteArrayLiteral("\x08\x00\x00\x00\x00") + QByteArray(4, '\0');
        // Width sits at bytes 16 to 19 and height at 20 to 23, big-endian as PNG stores them.
        qToBigEndian(c.width, png.data() + 16);
        qToBigEndian(c.height, png.data() + 20);
        png += QByteArray(c.extraBytes, 'x');
        QBuffer container;
        container.setData(test::containerBytes({png}));
        container.open(QIODevice::ReadOnly);
        // This is the QIODevice overload of ReadMaskContainerLayout, reading the in-memory
        // container rather than a file path.
        const MaskContainerLayout layout = ReadMaskContainerLayout(container);
        ASSERT_EQ(layout.records.size(), 1u);
        MaskRecordHeader header;
        // Traced against the 64x48 template: 20x10 fits and gives Ok. The same picture with 3 MB
        // of extra bytes gives TooLong. Sides far above 64x48 give LargerThanTemplate, and
        // computing that must not overflow.
        EXPECT_EQ(CheckMaskRecord(container, layout.records[0], QSize(64, 48), &header), c.check);
        // The header's size is filled from IHDR even when the record is refused. Every test width
        // and height fits an int, so the conversion keeps the values.
        EXPECT_EQ(header.size, QSize(int(c.width), int(c.height)));
    }
}

}  // namespace
}  // namespace pj
