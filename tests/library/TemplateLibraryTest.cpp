/*
 * Tests the template and photo lists against settings files written through the fixture. For
 * folder item 0, BuildTemplateList gives the listed [TemplateFiles] entries newest first, dropping
 * those whose file is missing, and then the MyTemplate pictures grouped by extension; other folder
 * items list only their own pictures. Find, Resolve and Remove work on 1-based entry numbers
 * shared by [TemplateFiles] and [SmallIndex]. Container names from SmallIndex count only as plain
 * file names inside Mask, and a container is deleted only when no other entry names it. Photo
 * lists follow the same newest-first and remove-first-match rules in their own section.
 */
#include "library/TemplateLibrary.h"

#include "ProgramFolderFixture.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace pj {
namespace {

using test::ProgramFolderFixture;

class TemplateLists : public ProgramFolderFixture {};

// The expected order is File4 then File1, reversed. gone.jpg is dropped because it has no file,
// and relative.jpg is dropped even though a file of that name exists at the root. After them come
// the folder pictures by pattern, jpg then bmp then png then gif, with A.JPG before z.jpg inside
// the jpg group. m.jpeg, notes.txt, the hidden .hidden.jpg and the folder named folder.jpg are not
// listed.
TEST_F(TemplateLists, ListedTemplatesNewestFirstThenFolderPicturesByPattern)
{
    const QString my = path(QStringLiteral("/PhotoTemplates/MyTemplate"));
    // Created in an order that is neither the pattern order nor the name order.
    for (const char* name : {"/b.gif", "/a.png", "/c.BMP", "/z.jpg", "/A.JPG", "/m.jpeg", "/notes.txt"})
        touch(my + QLatin1String(name));
    touch(my + QStringLiteral("/.hidden.jpg"));
    ASSERT_TRUE(QDir().mkpath(my + QStringLiteral("/folder.jpg")));

    const QString elsewhere = path(QStringLiteral("/elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    touch(elsewhere + QStringLiteral("/first.png"));
    touch(elsewhere + QStringLiteral("/second.jpg"));
    writeConfig(QStringLiteral("[Template]\nCount=2\nTemplate1=MyTemplate\nTemplate2=Fun\n"
                               "[TemplateFiles]\nCount=4\nFile1=%1/first.png\nFile2=%1/gone.jpg\n"
                               "File3=relative.jpg\nFile4=%1/second.jpg\n")
                    .arg(elsewhere)
                    .toUtf8());
    touch(path(QStringLiteral("/relative.jpg")));

    const SettingsResult<QStringList> list = BuildTemplateList(settings, 0);
    ASSERT_TRUE(list.ok()) << list.status.message().toStdString();
    EXPECT_EQ(list.value, QStringList({elsewhere + "/second.jpg", elsewhere + "/first.png", my + "/A.JPG",
                                       my + "/z.jpg", my + "/c.BMP", my + "/a.png", my + "/b.gif"}));
}

// Folder item 1 is Template2, Fun, which lists cake.png once from the folder, not a second time as
// a listed file; item 2 is past Count=2.
TEST_F(TemplateLists, OtherFoldersListOnlyTheirOwnPictures)
{
    touch(path(QStringLiteral("/PhotoTemplates/Fun/cake.png")));
    writeConfig(QStringLiteral("[Template]\nCount=2\nTemplate1=MyTemplate\nTemplate2=Fun\n"
                               "[TemplateFiles]\nCount=1\nFile1=%1\n")
                    .arg(path(QStringLiteral("/PhotoTemplates/Fun/cake.png")))
                    .toUtf8());
    EXPECT_EQ(BuildTemplateList(settings, 1).value, QStringList({path(QStringLiteral("/PhotoTemplates/Fun/cake.png"))}));
    EXPECT_TRUE(BuildTemplateList(settings, 2).value.isEmpty());  // no third folder
}

// A Count that does not parse stops the whole list, and the status carries the settings reader's
// own message naming the value.
TEST_F(TemplateLists, ACountThatIsNotANumberStopsWithTheSettingsMessage)
{
    writeConfig("[Template]\nCount=2\nTemplate1=MyTemplate\nTemplate2=Fun\n[TemplateFiles]\nCount=many\n");
    const SettingsResult<QStringList> list = BuildTemplateList(settings, 0);
    EXPECT_FALSE(list.ok());
    EXPECT_TRUE(list.status.message().contains(QStringLiteral("'many' is not a valid integer value")));
}

// The number is the 1-based position of the first exact, case-sensitive match, so the duplicate in
// File3 is never returned, and 0 means no match.
TEST_F(TemplateLists, FindListedTemplateTellsPathsApartByLetterCase)
{
    writeConfig("[TemplateFiles]\nCount=3\nFile1=/pics/Cake.jpg\nFile2=/pics/cake.jpg\nFile3=/pics/cake.jpg\n");
    EXPECT_EQ(FindListedTemplate(settings, QStringLiteral("/pics/Cake.jpg")).value, 1);
    EXPECT_EQ(FindListedTemplate(settings, QStringLiteral("/pics/cake.jpg")).value, 2);
    EXPECT_EQ(FindListedTemplate(settings, QStringLiteral("/pics/CAKE.jpg")).value, 0);
    EXPECT_EQ(FindListedTemplate(settings, QStringLiteral("/pics/cake.JPG")).value, 0);
}

// Three routes: a folder picture is its own base; entry 1 has no SmallIndex value and gets base
// Mask/0 and container Mask/0.pjt; entry 2's "7.pjt" gives Mask/7.pjt. ContainerOfMaskBase swaps
// the extension for .pjt.
TEST_F(TemplateLists, MaskBasePaths)
{
    writeConfig("[TemplateFiles]\nCount=2\nFile1=/pics/one.jpg\nFile2=/pics/two.jpg\n[SmallIndex]\nFile2=7.pjt\n");
    const QString mask = path(QStringLiteral("/Mask/"));
    // A folder template keeps its masks beside it.
    EXPECT_EQ(ResolveMaskBasePath(settings, QStringLiteral("/t/cake.jpg")).value, QStringLiteral("/t/cake.jpg"));
    EXPECT_EQ(ContainerOfMaskBase(QStringLiteral("/t/cake.jpg")), QStringLiteral("/t/cake.pjt"));
    // A listed template without a SmallIndex entry looks for Mask/0.pjt.
    const QString one = ResolveMaskBasePath(settings, QStringLiteral("/pics/one.jpg")).value;
    EXPECT_EQ(one, mask + "0");
    EXPECT_EQ(ContainerOfMaskBase(one), mask + "0.pjt");
    const QString two = ResolveMaskBasePath(settings, QStringLiteral("/pics/two.jpg")).value;
    EXPECT_EQ(ContainerOfMaskBase(two), mask + "7.pjt");
}

// A parent step, an absolute path, a subfolder path with either separator, and "." each resolve to
// an empty base without an error, and an empty base gives an empty container path.
TEST_F(TemplateLists, ASmallIndexValueOutsideTheMaskFolderMeansNoContainer)
{
    for (const char* value : {"../config.pjt", "..", "/etc/passwd", "sub/7.pjt", "sub\\7.pjt", "."}) {
        writeConfig(QStringLiteral("[TemplateFiles]\nCount=1\nFile1=/pics/one.jpg\n[SmallIndex]\nFile1=%1\n")
                        .arg(QLatin1String(value))
                        .toUtf8());
        const SettingsResult<QString> base = ResolveMaskBasePath(settings, QStringLiteral("/pics/one.jpg"));
        EXPECT_TRUE(base.ok()) << value;
        EXPECT_TRUE(base.value.isEmpty()) << value << " gave " << base.value.toStdString();
        EXPECT_TRUE(ContainerOfMaskBase(base.value).isEmpty()) << value;
    }
}

// Del is offered only on folder item 0 and only for a picture not lying directly in MyTemplate; a
// picture in a subfolder of MyTemplate counts as user-added.
TEST_F(TemplateLists, DelIsOfferedOnlyForUserAddedTemplatesOnFolderItemZero)
{
    struct Case {
        const char* name;
        int folderIndex;
        QString picture;
        bool offered;
    };
    const Case cases[] = {
        {"added from elsewhere", 0, QStringLiteral("/home/me/cake.jpg"), true},
        {"picture of MyTemplate", 0, path(QStringLiteral("/PhotoTemplates/MyTemplate/cake.jpg")), false},
        {"picture of another folder item", 1, path(QStringLiteral("/PhotoTemplates/Fun/cake.jpg")), false},
        {"added picture while another folder is shown", 1, QStringLiteral("/home/me/cake.jpg"), false},
        {"sub-folder of MyTemplate", 0, path(QStringLiteral("/PhotoTemplates/MyTemplate/x/cake.jpg")), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OffersTemplateDel(settings, c.folderIndex, c.picture), c.offered) << c.name;
}

class TemplateDel : public ProgramFolderFixture {
protected:
    // Three entries, each with its own SmallIndex value and an existing container file in Mask.
    void listThree()
    {
        writeConfig("[TemplateFiles]\nCount=3\nFile1=/p/a.jpg\nFile2=/p/b.jpg\nFile3=/p/c.jpg\n"
                    "[SmallIndex]\nFile1=1.pjt\nFile2=2.pjt\nFile3=3.pjt\n");
        for (const char* name : {"/Mask/1.pjt", "/Mask/2.pjt", "/Mask/3.pjt"})
            touch(path(QLatin1String(name)));
    }
    QString value(const char* section, const char* key) const
    {
        return settings.ReadSetting(QString::fromLatin1(section), QString::fromLatin1(key));
    }
};

// Removing entry 2 moves entry 3 down to 2 in both sections and lowers Count to 2, so no File3 key
// is left. RemovedTemplate reports the old number, the old SmallIndex value and the container that
// was deleted, and only that container is deleted.
TEST_F(TemplateDel, RemovingEntryTwoOfThreeRenumbersThePairsAndDeletesItsContainer)
{
    listThree();
    const SettingsResult<RemovedTemplate> removed = RemoveListedTemplate(settings, QStringLiteral("/p/b.jpg"));
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(removed.value.number, 2);
    EXPECT_EQ(removed.value.smallIndex, QStringLiteral("2.pjt"));
    EXPECT_EQ(removed.value.container, path(QStringLiteral("/Mask/2.pjt")));

    EXPECT_EQ(value("TemplateFiles", "Count"), QStringLiteral("2"));
    EXPECT_EQ(value("TemplateFiles", "File1"), QStringLiteral("/p/a.jpg"));
    EXPECT_EQ(value("TemplateFiles", "File2"), QStringLiteral("/p/c.jpg"));
    EXPECT_EQ(value("SmallIndex", "File1"), QStringLiteral("1.pjt"));
    EXPECT_EQ(value("SmallIndex", "File2"), QStringLiteral("3.pjt"));
    EXPECT_FALSE(readConfig().contains("File3="));

    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("/Mask/2.pjt"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("/Mask/1.pjt"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("/Mask/3.pjt"))));
}

// The first of the two equal entries, number 2, is removed, and entry 3 moves down to 2 with its
// "9.pjt". Entry 1 had no SmallIndex value and now has an explicit "0", the same container
// Mask/0.pjt it resolved to before.
TEST_F(TemplateDel, TheFirstOfTwoEqualEntriesGoesAndTheRestKeepAnExplicitSmallIndex)
{
    writeConfig("[TemplateFiles]\nCount=3\nFile1=/p/a.jpg\nFile2=/p/x.jpg\nFile3=/p/x.jpg\n[SmallIndex]\nFile3=9.pjt\n");
    ASSERT_EQ(RemoveListedTemplate(settings, QStringLiteral("/p/x.jpg")).value.number, 2);
    EXPECT_EQ(value("TemplateFiles", "File2"), QStringLiteral("/p/x.jpg"));
    EXPECT_EQ(value("SmallIndex", "File2"), QStringLiteral("9.pjt"));
    EXPECT_TRUE(readConfig().contains("[SmallIndex]\nFile1=0\n")) << readConfig().toStdString();
}

// The path differs from File2 only in letter case, so nothing matches: the result is still ok,
// with number 0, the settings file stays byte for byte the same, and the containers stay.
TEST_F(TemplateDel, APathThatIsNotListedChangesNothing)
{
    listThree();
    const QByteArray before = readConfig();
    const SettingsResult<RemovedTemplate> removed = RemoveListedTemplate(settings, QStringLiteral("/p/B.jpg"));
    EXPECT_TRUE(removed.ok());
    EXPECT_EQ(removed.value.number, 0);
    EXPECT_EQ(readConfig(), before);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("/Mask/2.pjt"))));
}

TEST_F(TemplateDel, NothingOutsideTheMaskFolderIsEverDeleted)
{
    // Files a hostile SmallIndex value could name.
    touch(path(QStringLiteral("/victim.pjt")));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("/Mask/sub"))));
    touch(path(QStringLiteral("/Mask/sub/inner.pjt")));
    const QString absolute = path(QStringLiteral("/victim.pjt"));
    const QString values[] = {QStringLiteral("../victim.pjt"), absolute, QStringLiteral("sub/inner.pjt"),
                              QStringLiteral("sub\\..\\..\\victim.pjt"), QStringLiteral(".."), QStringLiteral("sub")};
    // The settings file is rewritten on each pass, so every value is tried on a single entry. The
    // entry is always removed and Count drops to 0, but no container is reported, and neither the
    // file above Mask nor Mask/sub and its content are deleted.
    for (const QString& v : values) {
        writeConfig(QStringLiteral("[TemplateFiles]\nCount=1\nFile1=/p/a.jpg\n[SmallIndex]\nFile1=%1\n").arg(v).toUtf8());
        const SettingsResult<RemovedTemplate> removed = RemoveListedTemplate(settings, QStringLiteral("/p/a.jpg"));
        EXPECT_EQ(removed.value.number, 1) << v.toStdString();  // the entry itself goes
        EXPECT_TRUE(removed.value.container.isEmpty()) << v.toStdString();
        EXPECT_EQ(value("TemplateFiles", "Count"), QStringLiteral("0"));
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("/victim.pjt")))) << v.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("/Mask/sub/inner.pjt")))) << v.toStdString();
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("/Mask/sub"))).isDir()) << v.toStdString();
    }
}

// While entry 2 still names 5.pjt, removing entry 1 keeps the file and reports no container.
TEST_F(TemplateDel, AContainerStillNamedByAnotherEntryStays)
{
    writeConfig("[TemplateFiles]\nCount=2\nFile1=/p/a.jpg\nFile2=/p/b.jpg\n[SmallIndex]\nFile1=5.pjt\nFile2=5.pjt\n");
    touch(path(QStringLiteral("/Mask/5.pjt")));
    const SettingsResult<RemovedTemplate> removed = RemoveListedTemplate(settings, QStringLiteral("/p/a.jpg"));
    EXPECT_EQ(removed.value.number, 1);
    EXPECT_TRUE(removed.value.container.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("/Mask/5.pjt"))));
    // The last one that names it takes it along.
    EXPECT_EQ(RemoveListedTemplate(settings, QStringLiteral("/p/b.jpg")).value.container,
              path(QStringLiteral("/Mask/5.pjt")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("/Mask/5.pjt"))));
}

class PhotoLists : public ProgramFolderFixture {};

TEST_F(PhotoLists, AddedPhotosNewestFirstThenThePhotoFolder)
{
    const QString folder = path(QStringLiteral("/PhotoTemplates/MyPhoto"));
    for (const char* name : {"/dog.PNG", "/cat.jpg"})
        touch(folder + QLatin1String(name));
    touch(path(QStringLiteral("/mine.gif")));
    writeConfig(QStringLiteral("[PhotoFiles]\nCount=3\nFile1=%1\nFile2=/nowhere/lost.jpg\nFile3=%1\n")
                    .arg(path(QStringLiteral("/mine.gif")))
                    .toUtf8());
    EXPECT_EQ(BuildPhotoList(settings, 0).value,
              QStringList({path("/mine.gif"), path("/mine.gif"), folder + "/cat.jpg", folder + "/dog.PNG"}));
}

// Phone photos and JPEG XL are listed after the classic four, whatever the
// letter case; other files stay out.
TEST_F(PhotoLists, PhoneFormatsAreListedAfterTheClassicFour)
{
    const QString folder = path(QStringLiteral("/PhotoTemplates/MyPhoto"));
    // t.mov and s.heic.txt stay out because only the final extension is matched.
    for (const char* name : {"/z.jxl", "/y.AVIF", "/x.heif", "/w.HEIC", "/v.gif", "/u.jpg", "/t.mov", "/s.heic.txt"})
        touch(folder + QLatin1String(name));
    EXPECT_EQ(BuildPhotoList(settings, 0).value,
              QStringList({folder + "/u.jpg", folder + "/v.gif", folder + "/w.HEIC", folder + "/x.heif",
                           folder + "/y.AVIF", folder + "/z.jxl"}));
}

// RemoveListedPhoto returns the number it removed: 1 here, with the later entries moved down one.
// An unlisted path returns 0. A listed photo on folder item 0 is offered Del, and a picture of the
// MyPhoto folder is not.
TEST_F(PhotoLists, DelRemovesOnlyTheFirstEqualEntryAndIsNeverOfferedForThePhotoFolder)
{
    writeConfig("[PhotoFiles]\nCount=3\nFile1=/p/a.jpg\nFile2=/p/b.jpg\nFile3=/p/a.jpg\n");
    EXPECT_EQ(RemoveListedPhoto(settings, QStringLiteral("/p/a.jpg")).value, 1);
    EXPECT_EQ(settings.ReadSetting(u"PhotoFiles", u"Count"), QStringLiteral("2"));
    EXPECT_EQ(settings.ReadSetting(u"PhotoFiles", u"File1"), QStringLiteral("/p/b.jpg"));
    EXPECT_EQ(settings.ReadSetting(u"PhotoFiles", u"File2"), QStringLiteral("/p/a.jpg"));
    EXPECT_EQ(RemoveListedPhoto(settings, QStringLiteral("/p/zzz.jpg")).value, 0);

    EXPECT_TRUE(OffersPhotoDel(settings, 0, QStringLiteral("/p/a.jpg")));
    EXPECT_FALSE(OffersPhotoDel(settings, 0, path(QStringLiteral("/PhotoTemplates/MyPhoto/cat.jpg"))));
}

// Adding appends without checking for duplicates, and photos and templates go to separate
// sections, so the template entry is File1 of its own list.
TEST_F(PhotoLists, OpenAppendsEvenAPathAlreadyListed)
{
    ASSERT_TRUE(AddListedPhoto(settings, QStringLiteral("/p/a.jpg")).ok());
    ASSERT_TRUE(AddListedPhoto(settings, QStringLiteral("/p/a.jpg")).ok());
    ASSERT_TRUE(AddListedTemplate(settings, QStringLiteral("/p/t.jpg")).ok());
    EXPECT_EQ(settings.ReadSetting(u"PhotoFiles", u"Count"), QStringLiteral("2"));
    EXPECT_EQ(settings.ReadSetting(u"PhotoFiles", u"File2"), QStringLiteral("/p/a.jpg"));
    EXPECT_EQ(settings.ReadSetting(u"TemplateFiles", u"File1"), QStringLiteral("/p/t.jpg"));
}

}  // namespace
}  // namespace pj
