/*
 * Exercises PruneMaskContainers, which deletes .pjt files in the program folder's Mask folder
 * unless a [SmallIndex] value names them. Each test creates files with touch, optionally writes
 * config.ini through the fixture, prunes, and compares a sorted listing of Mask against the
 * expected survivors; hidden and system entries are included in the listing. The cases show that
 * names must match in exact letter case and that keys File1 to File998 are read even with gaps.
 * They also show that only visible, ordinary files ending in .pjt (in any case) are candidates,
 * that path-like values neither protect nor reach outside, that links are removed without their
 * targets, and that a missing Mask folder is left alone.
 */
#include "SettingsFixture.h"

#include "settings/MaskPruning.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace pj::test {
namespace {

class MaskPruning : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Every test starts with an empty Mask folder; the one test that needs it gone removes it
        // itself.
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Mask")));
    }

    QString maskPath(const QString& name) const { return folder.path() + QStringLiteral("/Mask/") + name; }

    // Creates a file below the program folder with a little content.
    void touch(const QString& relative) const
    {
        QFile file(folder.path() + u'/' + relative);
        // The path is printed on failure, for example when a parent folder was never created.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write("container");
    }

    QStringList maskContents() const
    {
        // Hidden and system entries are listed too, and sorting makes the comparison with a fixed
        // QStringList independent of directory order.
        QStringList names = QDir(folder.path() + QStringLiteral("/Mask"))
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(MaskPruning, OnlyNamedContainersStay)
{
    for (const char* name : {"Mask/1.pjt", "Mask/2.pjt", "Mask/5.pjt"})
        touch(QString::fromUtf8(name));
    // Only the [SmallIndex] value 2.pjt protects a container; the [TemplateFiles] path plays no
    // part, so 1.pjt and 5.pjt are deleted.
    const QByteArray config = "[TemplateFiles]\nCount=1\nFile1=/x/a.jpg\n[SmallIndex]\nFile1=2.pjt\n";
    writeConfig(config);

    PruneMaskContainers(settings);

    EXPECT_EQ(maskContents(), QStringList({QStringLiteral("2.pjt")}));
    // Pruning only reads config.ini.
    EXPECT_EQ(readConfig(), config) << "pruning must not touch config.ini";
}

TEST_F(MaskPruning, ANameDifferingOnlyInLetterCaseDoesNotProtect)
{
    touch(QStringLiteral("Mask/Party.pjt"));
    touch(QStringLiteral("Mask/cake.pjt"));
    // Both values differ from the file names only in letter case, so both containers go.
    writeConfig("[smallindex]\nfile1=party.pjt\nFILE2=Cake.PJT\n");

    PruneMaskContainers(settings);

    EXPECT_TRUE(maskContents().isEmpty()) << maskContents().join(u' ').toStdString();
}

TEST_F(MaskPruning, ContainersOfAnyLetterCaseAreListedButNamesCompareExactly)
{
    for (const char* name : {"Mask/X.PJT", "Mask/Kept.Pjt", "Mask/y.pJt", "Mask/lower.pjt"})
        touch(QString::fromUtf8(name));
    // Kept.Pjt is named exactly; y.pJt only by another spelling.
    writeConfig("[SmallIndex]\nFile1=Kept.Pjt\nFile2=y.pjt\nFile3=lower.pjt\n");

    PruneMaskContainers(settings);

    // X.PJT is not named and y.pJt is named only as y.pjt, so both go; Kept.Pjt and lower.pjt
    // match exactly and stay.
    EXPECT_EQ(maskContents(), QStringList({QStringLiteral("Kept.Pjt"), QStringLiteral("lower.pjt")}));
}

TEST_F(MaskPruning, EveryKeyUpToFile998IsLookedAt)
{
    touch(QStringLiteral("Mask/gap.pjt"));
    touch(QStringLiteral("Mask/last.pjt"));
    touch(QStringLiteral("Mask/beyond.pjt"));
    // Keys need not be contiguous: a gap does not end the search.
    writeConfig("[SmallIndex]\nFile7=gap.pjt\nFile998=last.pjt\nFile999=beyond.pjt\n");

    PruneMaskContainers(settings);

    // File999 lies past the last key read, so beyond.pjt is deleted even though it is named.
    EXPECT_EQ(maskContents(), QStringList({QStringLiteral("gap.pjt"), QStringLiteral("last.pjt")}));
}

TEST_F(MaskPruning, OnlyVisibleOrdinaryPjtFilesAreCandidates)
{
    touch(QStringLiteral("Mask/drop.pjt"));
    touch(QStringLiteral("Mask/.hidden.pjt"));
    touch(QStringLiteral("Mask/notes.txt"));
    touch(QStringLiteral("Mask/UPPER.PJT"));  // the pattern ignores letter case, as the template lists do
    touch(QStringLiteral("Mask/a.pjt.bak"));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Mask/folder.pjt")));
    touch(QStringLiteral("Mask/folder.pjt/inner.pjt"));

    PruneMaskContainers(settings);  // no config.ini: every key reads "0"

    // The survivors are exactly the non-candidates: a hidden file, two files whose names do not
    // end in .pjt, and a folder whose name does.
    EXPECT_EQ(maskContents(), QStringList({QStringLiteral(".hidden.pjt"),
                                           QStringLiteral("a.pjt.bak"), QStringLiteral("folder.pjt"),
                                           QStringLiteral("notes.txt")}));
    // Pruning does not descend into a folder named like a container.
    EXPECT_TRUE(QFileInfo::exists(maskPath(QStringLiteral("folder.pjt/inner.pjt"))));
}

TEST_F(MaskPruning, ValuesReachingOutsideMaskNeitherDeleteNorProtect)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Other")));
    touch(QStringLiteral("outside.pjt"));
    touch(QStringLiteral("Other/elsewhere.pjt"));
    touch(QStringLiteral("Mask/outside.pjt"));
    touch(QStringLiteral("Mask/elsewhere.pjt"));
    touch(QStringLiteral("Mask/abs.pjt"));
    // None of these values (relative paths with .., a full path to a file inside Mask, ".." and
    // "/") equals a plain file name. So all three Mask files go, and the two files outside Mask
    // stay.
    const QByteArray config = "[SmallIndex]\n"
                              "File1=../outside.pjt\n"
                              "File2=../Other/elsewhere.pjt\n"
                              "File3="
                              + maskPath(QStringLiteral("abs.pjt")).toUtf8()
                              + "\n"
                                "File4=..\n"
                                "File5=/\n";
    writeConfig(config);

    PruneMaskContainers(settings);

    // A value is compared with the container's plain file name; a path is never one.
    EXPECT_TRUE(maskContents().isEmpty()) << maskContents().join(u' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.path() + QStringLiteral("/outside.pjt")));
    EXPECT_TRUE(QFileInfo::exists(folder.path() + QStringLiteral("/Other/elsewhere.pjt")));
    EXPECT_EQ(readConfig(), config);
}

TEST_F(MaskPruning, ASymbolicLinkIsRemovedButNotWhatItPointsTo)
{
    touch(QStringLiteral("precious.pjt"));
    // The link sits inside Mask and points at a file one level up.
    ASSERT_TRUE(QFile::link(folder.path() + QStringLiteral("/precious.pjt"), maskPath(QStringLiteral("link.pjt"))));

    PruneMaskContainers(settings);

    EXPECT_TRUE(maskContents().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder.path() + QStringLiteral("/precious.pjt")));
}

TEST_F(MaskPruning, WithoutAMaskFolderNothingHappens)
{
    // Without a Mask folder, a .pjt file at the program folder's top level must survive the prune.
    ASSERT_TRUE(QDir(folder.path() + QStringLiteral("/Mask")).removeRecursively());
    touch(QStringLiteral("loose.pjt"));

    PruneMaskContainers(settings);

    EXPECT_TRUE(QFileInfo::exists(folder.path() + QStringLiteral("/loose.pjt")));
}

}  // namespace
}  // namespace pj::test
